// The page: choosing designs, the options, the results. The conversion itself runs in
// a worker (worker.js), so the page stays responsive however big the batch is.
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
// Which designs the list shows: those whose path holds `find` (in any letter case),
// only those with a failure if asked, a page of them at a time.
const view = { find: "", onlyFailures: false, page: 0 };
const kRowsPerPage = 100;
const kSkippedShown = 200;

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
    chosen.designs.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    results = [];
    view.page = 0;
    const count = chosen.designs.length;
    const skipped = chosen.skipped.length;
    $("chosen").textContent =
        `${count} design${count === 1 ? "" : "s"} chosen` + (skipped ? `, ${skipped} skipped.` : ".");
    SetProgress(0, count);
    $("status").textContent = count ? "Ready to convert." : "Nothing to convert.";
    $("convert").disabled = count === 0;
    UpdateOutputButtons();
    RenderPage();
    RenderSkipped();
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
    bar.setAttribute("aria-valuemax", String(bar.max));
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

// The designs that the list shows, by their numbers.
function ShownDesigns() {
    const find = view.find.toLowerCase();
    const shown = [];
    chosen.designs.forEach((design, index) => {
        if (find && !design.path.toLowerCase().includes(find)) return;
        if (view.onlyFailures && !results[index]?.outcome.failed) return;
        shown.push(index);
    });
    return shown;
}

// One page of the list: a big batch never puts more rows than that into the page.
function RenderPage() {
    const shown = ShownDesigns();
    const pages = Math.max(1, Math.ceil(shown.length / kRowsPerPage));
    view.page = Math.min(view.page, pages - 1);
    const first = view.page * kRowsPerPage;
    const rows = shown.slice(first, first + kRowsPerPage).map((index) => {
        const row = NewRow(chosen.designs[index].path, "waiting", "waiting");
        row.id = `design-${index}`;
        if (results[index]) FillRow(row, index);
        return row;
    });
    $("results").replaceChildren(...rows);
    $("page-text").textContent = shown.length === 0 ? "No designs to show."
        : `Designs ${first + 1} to ${first + rows.length} of ${shown.length}, page ${view.page + 1} of ${pages}.`;
    $("previous-page").disabled = view.page === 0;
    $("next-page").disabled = view.page >= pages - 1;
    // One page needs no buttons to leave it.
    $("previous-page").hidden = $("next-page").hidden = pages === 1;
}

function RenderSkipped() {
    const skipped = chosen.skipped;
    const rows = skipped.slice(0, kSkippedShown).map((file) => NewRow(file.path, `skipped: ${file.reason}`, "skipped"));
    if (skipped.length > kSkippedShown) {
        const more = document.createElement("li");
        more.textContent = `and ${skipped.length - kSkippedShown} more.`;
        rows.push(more);
    }
    $("skipped").replaceChildren(...rows);
    $("skipped-section").hidden = skipped.length === 0;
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

// The outputs that a design got, each with its path beside the design's.
function OutputsOf(result) {
    const outputs = [];
    if (result.mtf) outputs.push({ extension: ".MTF", path: outputPath(result.path, ".MTF"), bytes: result.mtf });
    if (result.txt) outputs.push({ extension: ".TXT", path: outputPath(result.path, ".TXT"), bytes: result.txt });
    return outputs;
}

function FillRow(row, index) {
    const result = results[index];
    row.className = `result ${result.outcome.failed ? "failed" : "converted"}`;
    row.querySelector(".outcome").textContent = result.outcome.text;
    const files = row.querySelector(".files");
    for (const { extension, path } of OutputsOf(result))
        files.append(Button(extension.slice(1), `Download ${FileName(path)}`, extension, index));
    const details = document.createElement("details");
    const summary = document.createElement("summary");
    summary.textContent = "Console";
    summary.setAttribute("aria-label", `Console of ${result.path}`);
    details.append(summary, document.createElement("pre"));
    details.dataset.index = String(index);
    row.append(details);
}

function Download(name, data) {
    const blob = data instanceof Blob ? data : new Blob([data], { type: "application/octet-stream" });
    const url = URL.createObjectURL(blob);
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
    return results.flatMap((result) => (result ? OutputsOf(result) : []));
}

// Every output in one zip, packed by a worker of its own: the outputs go to it a
// bunch at a time (copied, since the page keeps them), the zip comes back.
const kFilesPerBunch = 500;
function ZipOf(outputs) {
    return new Promise((resolve, reject) => {
        const worker = createWorker();
        worker.onmessage = ({ data }) => {
            worker.terminate();
            if (data.type === "zipped") resolve(new Blob([data.bytes], { type: "application/zip" }));
            else reject(new Error(data.message));
        };
        worker.onerror = (event) => {
            worker.terminate();
            reject(new Error(event.message));
        };
        for (let start = 0; start < outputs.length; start += kFilesPerBunch)
            worker.postMessage({ type: "zip-files", files: outputs.slice(start, start + kFilesPerBunch) });
        worker.postMessage({ type: "zip" });
    });
}

async function DownloadAll() {
    $("download-all").disabled = true;
    $("status").textContent = "Packing the zip…";
    try {
        Download("vorlis-outputs.zip", await ZipOf(Outputs()));
        $("status").textContent = "The zip is ready.";
    } catch (error) {
        $("status").textContent = `The zip could not be made: ${error.message}`;
    } finally {
        UpdateOutputButtons();
    }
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

// Reads the chosen files a bunch at a time and hands each bunch to the worker (the
// buffers move, they are not copied), so that no step keeps the page busy for long:
// { type: "files", folder, files: [{ name, bytes }] } for each bunch, a folder's
// bunches in a row. Returns the folders in the order sent.
const kFilesPerMessage = 100;
async function SendFiles(worker) {
    const groups = groupByFolder(chosen.designs.map((design) => design.path));
    for (const group of groups) {
        for (let start = 0; start < group.files.length; start += kFilesPerMessage) {
            const bunch = group.files.slice(start, start + kFilesPerMessage);
            const files = await Promise.all(bunch.map(async ({ name, index }) =>
                ({ name, bytes: await chosen.designs[index].file.arrayBuffer() })));
            worker.postMessage({ type: "files", folder: group.folder, files }, files.map((file) => file.bytes));
        }
    }
    return groups;
}

// No other designs can be chosen while a batch converts.
function SetPickersEnabled(enabled) {
    for (const id of ["files", "folder", "fluff", "crlf", "lf"]) $(id).disabled = !enabled;
}

async function Convert() {
    if (busy || chosen.designs.length === 0) return;
    busy = true;
    $("convert").disabled = true;
    SetPickersEnabled(false);
    UpdateOutputButtons();
    const total = chosen.designs.length;
    results = new Array(total);
    RenderPage();
    SetProgress(0, total);
    $("status").textContent = "Converting…";
    const worker = createWorker();
    const finish = (message) => {
        worker.terminate();
        busy = false;
        $("convert").disabled = false;
        SetPickersEnabled(true);
        UpdateOutputButtons();
        $("status").textContent = message;
    };
    worker.onmessage = ({ data }) => {
        if (data.type === "progress") {
            SetProgress(data.done, data.total);
            $("status").textContent = `Converting… ${data.done} of ${data.total} designs.`;
        } else if (data.type === "designs") {
            const group = groups[data.folderNumber];
            data.designs.forEach((design, i) => {
                const index = group.files[data.first + i].index;
                const result = { path: chosen.designs[index].path, console: design.console, mtf: design.mtf, txt: design.txt };
                result.outcome = Outcome(result);
                results[index] = result;
                const row = $(`design-${index}`); // on the page shown
                if (row) FillRow(row, index);
            });
        } else if (data.type === "done") {
            const failed = results.filter((result) => result.outcome.failed).length;
            RenderPage();
            SetProgress(total, total);
            const errors = consoleText(data.errors).trim();
            finish(`Converted ${total} design${total === 1 ? "" : "s"}` + (failed ? `; ${failed} with a failure.` : ".") +
                (errors ? ` The program also said: ${errors}` : ""));
        } else if (data.type === "failed") {
            finish(`The conversion stopped: ${data.message}`);
        }
    };
    worker.onerror = (event) => finish(`The conversion stopped: ${event.message}`);
    const groups = await SendFiles(worker);
    worker.postMessage({ type: "convert", fluff: $("fluff").checked, crlf: $("crlf").checked });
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
    const output = OutputsOf(results[Number(button.dataset.index)]).find(({ extension }) => extension === button.dataset.action);
    Download(FileName(output.path), output.bytes);
}

function Start() {
    $(DefaultLineEnds()).checked = true;
    for (const id of ["files", "folder"])
        $(id).addEventListener("change", (event) => Choose(EntriesOfFileList(event.target.files)));
    $("convert").addEventListener("click", Convert);
    $("download-all").addEventListener("click", DownloadAll);
    if ("showDirectoryPicker" in window) {
        $("save-beside").hidden = false;
        $("save-beside").addEventListener("click", SaveBeside);
    }
    $("results").addEventListener("click", OnResultClick);
    $("find").addEventListener("input", (event) => {
        view.find = event.target.value;
        view.page = 0;
        RenderPage();
    });
    $("only-failures").addEventListener("change", (event) => {
        view.onlyFailures = event.target.checked;
        view.page = 0;
        RenderPage();
    });
    $("previous-page").addEventListener("click", () => {
        --view.page;
        RenderPage();
    });
    $("next-page").addEventListener("click", () => {
        ++view.page;
        RenderPage();
    });
    RenderPage();
    $("results").addEventListener("toggle", ShowConsoleWhenOpened, true);
    ListenForDrops();
}

Start();
