// The page: choosing designs, the options, the results. The conversion itself runs in
// a worker (worker.js), so the page stays responsive however big the batch is.
import { zipSync } from "fflate";
import { createWorker } from "vorlis:worker";
import { consoleText, failureLines, groupByFolder, outputPath, whySkipped } from "./batch.js";

const $ = (id) => document.getElementById(id);

// What is chosen: the designs to convert and the files that are skipped, each with its
// path relative to what was chosen ("designs/left/X.HMP", or "X.HMP" for a lone file).
let chosen = { designs: [], skipped: [] };
// One entry per chosen design once converted: its console bytes and its outputs, in
// the line ends chosen when it was converted.
let results = [];
let busy = false;

function DefaultLineEnds() {
    const platform = navigator.userAgentData?.platform ?? navigator.platform ?? "";
    return /^win/i.test(platform) ? "crlf" : "lf";
}

function FileName(path) {
    return path.slice(path.lastIndexOf("/") + 1);
}

// --- Choosing ----------------------------------------------------------------------

function Choose(entries) {
    if (busy) return;
    chosen = { designs: [], skipped: [] };
    for (const entry of entries) {
        const reason = whySkipped(FileName(entry.path));
        if (reason) chosen.skipped.push({ path: entry.path, reason });
        else chosen.designs.push(entry);
    }
    results = [];
    const count = chosen.designs.length;
    const skipped = chosen.skipped.length;
    $("chosen").textContent =
        `${count} design${count === 1 ? "" : "s"} chosen` + (skipped ? `, ${skipped} skipped.` : ".");
    SetProgress(0, count);
    $("status").textContent = count ? "Ready to convert." : "Nothing to convert.";
    $("convert").disabled = count === 0;
    UpdateOutputButtons();
    RenderRows();
}

function EntriesOfFileList(files) {
    return [...files].map((file) => ({ path: file.webkitRelativePath || file.name, file }));
}

function FileOfEntry(entry) {
    return new Promise((resolve, reject) => entry.file(resolve, reject));
}

// Every file below the dropped entries, with its path from the dropped level down.
async function EntriesOfDrop(roots) {
    const entries = [];
    const visit = async (entry) => {
        if (entry.isFile) {
            entries.push({ path: entry.fullPath.replace(/^\//, ""), file: await FileOfEntry(entry) });
            return;
        }
        const reader = entry.createReader();
        for (;;) { // a directory gives its entries a bunch at a time
            const bunch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
            if (bunch.length === 0) break;
            for (const child of bunch) await visit(child);
        }
    };
    for (const root of roots) await visit(root);
    return entries;
}

function ListenForDrops() {
    document.addEventListener("dragover", (event) => {
        event.preventDefault();
        document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", (event) => {
        if (event.relatedTarget === null) document.body.classList.remove("dragging");
    });
    document.addEventListener("drop", async (event) => {
        event.preventDefault();
        document.body.classList.remove("dragging");
        // The items can be read only while the event is handled.
        const roots = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
        const files = EntriesOfFileList(event.dataTransfer.files);
        Choose(roots.length ? await EntriesOfDrop(roots) : files);
    });
}

// --- Results -----------------------------------------------------------------------

function SetProgress(done, total) {
    const bar = $("progress");
    bar.max = Math.max(total, 1);
    bar.value = done;
    bar.setAttribute("aria-valuemax", String(Math.max(total, 1)));
    bar.setAttribute("aria-valuenow", String(done));
    bar.setAttribute("aria-valuetext", `${done} of ${total} designs`);
}

function Button(text, label, action, index) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "small";
    button.textContent = text;
    button.setAttribute("aria-label", label);
    button.dataset.action = action;
    button.dataset.index = String(index);
    return button;
}

function NewRow(path, outcome, className) {
    const row = document.createElement("li");
    row.className = `result ${className}`;
    const name = document.createElement("div");
    name.className = "path";
    name.textContent = path;
    const text = document.createElement("div");
    text.className = "outcome";
    text.textContent = outcome;
    const files = document.createElement("div");
    files.className = "files";
    row.append(name, text, files);
    return row;
}

function RenderRows() {
    const list = $("results");
    const rows = document.createDocumentFragment();
    chosen.designs.forEach((design, index) => {
        const row = NewRow(design.path, "waiting", "waiting");
        row.id = `design-${index}`;
        rows.append(row);
    });
    for (const file of chosen.skipped) rows.append(NewRow(file.path, `skipped: ${file.reason}`, "skipped"));
    list.replaceChildren(rows);
}

// What the program said about one design, in a few words.
function Outcome(result) {
    if (result.console.length === 0) return { failed: true, text: "not converted: the program did not reach it" };
    const text = consoleText(result.console);
    const failures = failureLines(text);
    if (failures.length) return { failed: true, text: failures.join("; ") };
    if (text.includes("Unknown")) return { failed: false, text: "converted, with codes that have no name (see its console)" };
    return { failed: false, text: "converted" };
}

function ShowResult(index) {
    const result = results[index];
    const row = $(`design-${index}`);
    const outcome = Outcome(result);
    row.className = `result ${outcome.failed ? "failed" : "converted"}`;
    row.querySelector(".outcome").textContent = outcome.text;
    const files = row.querySelector(".files");
    for (const [extension, bytes] of [[".MTF", result.mtf], [".TXT", result.txt]]) {
        if (!bytes) continue;
        const name = FileName(outputPath(result.path, extension));
        files.append(Button(extension.slice(1), `Download ${name}`, extension, index));
    }
    const details = document.createElement("details");
    const summary = document.createElement("summary");
    summary.textContent = "Console";
    summary.setAttribute("aria-label", `Console of ${result.path}`);
    details.append(summary, document.createElement("pre"));
    details.dataset.index = String(index);
    row.append(details);
}

function Download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// Every output at its design's relative path.
function Outputs() {
    const outputs = [];
    for (const result of results) {
        if (!result) continue;
        if (result.mtf) outputs.push({ path: outputPath(result.path, ".MTF"), bytes: result.mtf });
        if (result.txt) outputs.push({ path: outputPath(result.path, ".TXT"), bytes: result.txt });
    }
    return outputs;
}

function DownloadAll() {
    const files = {};
    for (const output of Outputs()) files[output.path] = output.bytes;
    Download("vorlis-outputs.zip", zipSync(files, { level: 6 }));
}

// Writes the outputs into a folder that the visitor picks (and allows the page to
// write to): beside the designs, when it is the folder that they came from.
async function SaveBeside() {
    let root;
    try {
        root = await window.showDirectoryPicker({ id: "vorlis-designs", mode: "readwrite" });
    } catch {
        return; // the visitor changed their mind
    }
    const outputs = Outputs();
    let saved = 0;
    try {
        for (const output of outputs) {
            let parts = output.path.split("/");
            // A chosen folder's own name starts every path: the outputs go inside it.
            if (parts.length > 1 && parts[0] === root.name) parts = parts.slice(1);
            let directory = root;
            for (const part of parts.slice(0, -1)) directory = await directory.getDirectoryHandle(part, { create: true });
            const file = await directory.getFileHandle(parts.at(-1), { create: true });
            const writable = await file.createWritable();
            await writable.write(output.bytes);
            await writable.close();
            ++saved;
        }
        $("status").textContent = `Saved ${saved} files into the folder ${root.name}.`;
    } catch (error) {
        $("status").textContent = `Saved ${saved} of ${outputs.length} files into ${root.name}; then: ${error.message}`;
    }
}

function UpdateOutputButtons() {
    const any = !busy && results.some((result) => result && (result.mtf || result.txt));
    $("download-all").disabled = !any;
    $("save-beside").disabled = !any;
}

// --- Converting ----------------------------------------------------------------------

async function ReadFolders() {
    const groups = groupByFolder(chosen.designs.map((design) => design.path));
    const buffers = [];
    const folders = await Promise.all(groups.map(async (group) => ({
        folder: group.folder,
        files: await Promise.all(group.files.map(async ({ name, index }) => {
            const bytes = await chosen.designs[index].file.arrayBuffer();
            buffers.push(bytes);
            return { name, bytes };
        })),
    })));
    return { groups, folders, buffers };
}

async function Convert() {
    if (busy || chosen.designs.length === 0) return;
    busy = true;
    $("convert").disabled = true;
    UpdateOutputButtons();
    RenderRows();
    const total = chosen.designs.length;
    results = new Array(total);
    SetProgress(0, total);
    $("status").textContent = "Converting…";
    const { groups, folders, buffers } = await ReadFolders();
    const worker = createWorker();
    let nextGroup = 0;
    const finish = (message) => {
        worker.terminate();
        busy = false;
        $("convert").disabled = false;
        UpdateOutputButtons();
        $("status").textContent = message;
    };
    worker.onmessage = ({ data }) => {
        if (data.type === "progress") {
            SetProgress(data.done, data.total);
            $("status").textContent = `Converting… ${data.done} of ${data.total} designs.`;
        } else if (data.type === "folder") {
            const group = groups[nextGroup++];
            data.designs.forEach((design, i) => {
                const index = group.files[i].index;
                results[index] = { path: chosen.designs[index].path, console: design.console, mtf: design.mtf, txt: design.txt };
                ShowResult(index);
            });
        } else if (data.type === "done") {
            const failed = document.querySelectorAll("#results .result.failed").length;
            SetProgress(total, total);
            finish(`Converted ${total} design${total === 1 ? "" : "s"}` + (failed ? `; ${failed} with a failure.` : "."));
        } else if (data.type === "failed") {
            finish(`The conversion stopped: ${data.message}`);
        }
    };
    worker.onerror = (event) => finish(`The conversion stopped: ${event.message}`);
    worker.postMessage({ type: "convert", fluff: $("fluff").checked, crlf: $("crlf").checked, folders }, buffers);
}

// The console of a design is decoded only when it is opened.
function ShowConsoleWhenOpened(event) {
    const details = event.target;
    if (!(details instanceof HTMLDetailsElement) || !details.open) return;
    const pre = details.querySelector("pre");
    if (pre.textContent === "") pre.textContent = consoleText(results[Number(details.dataset.index)].console);
}

function OnResultClick(event) {
    const button = event.target.closest("button[data-action]");
    if (!button) return;
    const result = results[Number(button.dataset.index)];
    const extension = button.dataset.action;
    Download(FileName(outputPath(result.path, extension)), extension === ".MTF" ? result.mtf : result.txt);
}

function Start() {
    $(DefaultLineEnds()).checked = true;
    $("files").addEventListener("change", (event) => Choose(EntriesOfFileList(event.target.files)));
    $("folder").addEventListener("change", (event) => Choose(EntriesOfFileList(event.target.files)));
    $("convert").addEventListener("click", Convert);
    $("download-all").addEventListener("click", DownloadAll);
    if ("showDirectoryPicker" in window) {
        $("save-beside").hidden = false;
        $("save-beside").addEventListener("click", SaveBeside);
    }
    $("results").addEventListener("click", OnResultClick);
    $("results").addEventListener("toggle", ShowConsoleWhenOpened, true);
    ListenForDrops();
}

Start();
