// The page: choosing designs, the options, the results. The conversion runs in a worker
// of its own (conversion_worker.js) and so does the zip (zip_worker.js), so the page
// stays responsive however big the batch is. What became of each chosen file is what
// the program did with it: the page knows no rule of its own about names.
import { createConversionWorker, createZipWorker } from "vorlis:workers";
import { consoleText, groupByFolder, splitStandardError } from "./batch.js";

const $ = (id) => document.getElementById(id);

// What is chosen: every file, with its path relative to what was chosen
// ("designs/left/X.HMP", or "X.HMP" for a lone file), in the order of the paths.
let chosen = [];
// One entry per chosen file once its folder is converted: { skipped: reason } for a
// file that the program did not convert; else the design's { path, console, outputs,
// outcome }, with its console bytes and its outputs in the line ends chosen when it
// was converted.
let results = [];
let busy = false;
// Which designs the list shows: those whose path holds `find` (in any letter case),
// only those with a failure if asked, a page of them at a time.
const view = { find: "", onlyFailures: false, page: 0 };
const kRowsPerPage = 100;
const kSkippedShown = 200;

function defaultLineEnds() {
    const platform = navigator.userAgentData?.platform ?? navigator.platform ?? "";
    return /^win/i.test(platform) ? "crlf" : "lf";
}

function fileName(path) {
    return path.slice(path.lastIndexOf("/") + 1);
}

function plural(count, word) {
    return `${count} ${word}${count === 1 ? "" : "s"}`;
}

// --- Choosing ----------------------------------------------------------------------

function choose(entries) {
    if (busy) return;
    chosen = [...entries].sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    results = [];
    view.page = 0;
    const count = chosen.length;
    $("chosen").textContent = count ? `${plural(count, "file")} chosen.` : "No files chosen.";
    setProgress(0, count);
    $("status").textContent = count ? "Ready to convert." : "Nothing to convert.";
    $("convert").disabled = count === 0;
    updateOutputButtons();
    renderPage();
    renderSkipped();
}

function entriesOfFileList(files) {
    return [...files].map((file) => ({ path: file.webkitRelativePath || file.name, file }));
}

function fileOfEntry(entry) {
    return new Promise((resolve, reject) => entry.file(resolve, reject));
}

// Every file below the dropped entries, with its path from the dropped level down.
async function entriesOfDrop(roots) {
    const entries = [];
    const visit = async (entry) => {
        if (entry.isFile) {
            entries.push({ path: entry.fullPath.replace(/^\//, ""), file: await fileOfEntry(entry) });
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

function listenForDrops() {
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
        if (busy) return;
        // The items can be read only while the event is handled.
        const roots = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
        const files = entriesOfFileList(event.dataTransfer.files);
        try {
            choose(roots.length ? await entriesOfDrop(roots) : files);
        } catch (error) {
            $("chosen").textContent = `The dropped files could not be listed: ${error.message}`;
        }
    });
}

// --- Results -----------------------------------------------------------------------

function setProgress(done, total) {
    const bar = $("progress");
    bar.max = Math.max(total, 1);
    bar.value = done;
    bar.setAttribute("aria-valuemax", String(bar.max));
    bar.setAttribute("aria-valuenow", String(done));
    bar.setAttribute("aria-valuetext", `${done} of ${plural(total, "file")}`);
}

function newButton(text, label, index, output) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "small";
    button.textContent = text;
    button.setAttribute("aria-label", label);
    button.dataset.index = String(index);
    button.dataset.output = String(output);
    return button;
}

function newRow(path, outcome, className) {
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

function isSkipped(index) {
    return results[index]?.skipped !== undefined;
}

// The chosen files that the list shows, by their numbers: all but the skipped ones.
function shownFiles() {
    const find = view.find.toLowerCase();
    const shown = [];
    chosen.forEach((entry, index) => {
        if (isSkipped(index)) return;
        if (find && !entry.path.toLowerCase().includes(find)) return;
        if (view.onlyFailures && !results[index]?.outcome.failed) return;
        shown.push(index);
    });
    return shown;
}

// One page of the list: a big batch never puts more rows than that into the page.
function renderPage() {
    const shown = shownFiles();
    const pages = Math.max(1, Math.ceil(shown.length / kRowsPerPage));
    view.page = Math.min(view.page, pages - 1);
    const first = view.page * kRowsPerPage;
    const rows = shown.slice(first, first + kRowsPerPage).map((index) => {
        const row = newRow(chosen[index].path, "waiting", "waiting");
        row.id = `design-${index}`;
        if (results[index]) fillRow(row, index);
        return row;
    });
    $("results").replaceChildren(...rows);
    // Before its folder is converted, nobody knows whether a file is a design.
    const what = results.length ? "Designs" : "Files";
    $("page-text").textContent = shown.length === 0 ? `No ${what.toLowerCase()} to show.`
        : `${what} ${first + 1} to ${first + rows.length} of ${shown.length}, page ${view.page + 1} of ${pages}.`;
    $("previous-page").disabled = view.page === 0;
    $("next-page").disabled = view.page >= pages - 1;
    // One page needs no buttons to leave it.
    $("previous-page").hidden = $("next-page").hidden = pages === 1;
}

function renderSkipped() {
    const skipped = chosen.flatMap((entry, index) => (isSkipped(index) ? [{ path: entry.path, reason: results[index].skipped }] : []));
    const rows = skipped.slice(0, kSkippedShown).map((file) => newRow(file.path, `skipped: ${file.reason}`, "skipped"));
    if (skipped.length > kSkippedShown) {
        const more = document.createElement("li");
        more.textContent = `and ${skipped.length - kSkippedShown} more.`;
        rows.push(more);
    }
    $("skipped").replaceChildren(...rows);
    $("skipped-section").hidden = skipped.length === 0;
}

// What became of one design, in a few words: its failures as the program put them on
// standard error, with the browser's reason where it could not read the file.
function outcomeOf(console, failures, unreadable) {
    const warning = '": warning: ';
    const lines = failures.filter((line) => !line.includes(warning));
    if (unreadable) lines.push(`the browser could not read the file: ${unreadable}`);
    if (lines.length) return { failed: true, text: lines.join("; ") };
    const warnings = failures.map((line) => line.slice(line.indexOf(warning) + warning.length));
    if (warnings.length) return { failed: false, text: `converted with warnings: ${warnings.join("; ")}` };
    return { failed: false, text: "converted" };
}

// An output's button says what kind of file it is: its name's extension.
function kindOf(path) {
    const name = fileName(path);
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(dot + 1) : name;
}

function fillRow(row, index) {
    const result = results[index];
    row.className = `result ${result.outcome.failed ? "failed" : "converted"}`;
    row.querySelector(".outcome").textContent = result.outcome.text;
    const files = row.querySelector(".files");
    result.outputs.forEach(({ path }, output) =>
        files.append(newButton(kindOf(path), `Download ${fileName(path)}`, index, output)));
    const details = document.createElement("details");
    const summary = document.createElement("summary");
    summary.textContent = "Console";
    summary.setAttribute("aria-label", `Console of ${result.path}`);
    details.append(summary, document.createElement("pre"));
    details.dataset.index = String(index);
    row.append(details);
}

function download(name, data) {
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

// Every output once, at its path: two designs that wrote one file hold the same bytes,
// what the file held at the end of the run.
function allOutputs() {
    const outputs = new Map();
    for (const result of results) for (const output of result?.outputs ?? []) outputs.set(output.path, output);
    return [...outputs.values()];
}

// Waits for the one answer of `worker` that `onAnswer` takes (returning true), and
// rejects when the worker stops or its message cannot be read. The worker ends either way.
function answerOf(worker, onAnswer) {
    return new Promise((resolve, reject) => {
        const stop = (error) => {
            worker.terminate();
            reject(error);
        };
        worker.onmessage = ({ data }) => {
            try {
                if (!onAnswer(data, resolve, stop)) return;
            } catch (error) {
                stop(error);
                return;
            }
            worker.terminate();
        };
        worker.onerror = (event) => stop(new Error(event.message || "the worker stopped"));
        worker.onmessageerror = () => stop(new Error("a message from the worker could not be read"));
    });
}

// Every output in one zip, packed by a worker of its own: the outputs go to it a
// bunch at a time (copied, since the page keeps them), the zip comes back.
const kFilesPerBunch = 500;
function zipOf(outputs) {
    const worker = createZipWorker();
    const zipped = answerOf(worker, (data, resolve, stop) => {
        if (data.type === "zipped") resolve(new Blob([data.bytes], { type: "application/zip" }));
        else stop(new Error(data.message));
        return true;
    });
    for (let start = 0; start < outputs.length; start += kFilesPerBunch)
        worker.postMessage({ type: "zip-files", files: outputs.slice(start, start + kFilesPerBunch) });
    worker.postMessage({ type: "zip" });
    return zipped;
}

async function downloadAll() {
    $("download-all").disabled = true;
    $("status").textContent = "Packing the zip…";
    try {
        download("vorlis-outputs.zip", await zipOf(allOutputs()));
        $("status").textContent = "The zip is ready.";
    } catch (error) {
        $("status").textContent = `The zip could not be made: ${error.message}`;
    } finally {
        updateOutputButtons();
    }
}

// Writes the outputs into a folder that the visitor picks (and allows the page to
// write to): beside the designs, when it is the folder that they came from.
async function saveBeside() {
    let root;
    try {
        root = await window.showDirectoryPicker({ id: "vorlis-designs", mode: "readwrite" });
    } catch {
        return; // the visitor changed their mind
    }
    const outputs = allOutputs();
    let saved = 0;
    $("save-beside").disabled = true;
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
    } finally {
        updateOutputButtons();
    }
}

function updateOutputButtons() {
    const any = !busy && results.some((result) => result?.outputs?.length);
    $("download-all").disabled = !any;
    $("save-beside").disabled = !any;
}

// --- Converting ----------------------------------------------------------------------

// Hands the chosen files to the worker a folder at a time, a bunch per message: the
// browser's File objects, which the worker reads only when the program opens them.
// Returns the folders in the order sent, each with its files' numbers by path.
const kFilesPerMessage = 1000;
function sendFiles(worker) {
    const groups = groupByFolder(chosen.map((entry) => entry.path));
    for (const group of groups) {
        for (let start = 0; start < group.files.length; start += kFilesPerMessage) {
            const files = group.files.slice(start, start + kFilesPerMessage)
                .map(({ name, index }) => ({ name, file: chosen[index].file }));
            worker.postMessage({ type: "files", folder: group.folder, files });
        }
        group.indexOfPath = new Map(group.files.map(({ name, index }) => [chosen[index].path, index]));
    }
    return groups;
}

// A converted folder: its designs in the order converted, their failures, and the
// files that the program did not convert, skipped with what the program said, if
// anything. Returns the lines of standard error that belong to no design.
function takeFolder(group, paths, errors, errorStarts) {
    const { failures, others } = splitStandardError(errors, errorStarts);
    group.designs = paths;
    group.failures = new Map(paths.map((path, i) => [path, failures[i]]));
    const converted = new Set(paths);
    const fileSpec = group.folder === "" ? "*.HMP" : `${group.folder}/*.HMP`;
    const reason = others.length ? `not converted; the program said: ${others.join(" ")}` : `not matched by ${fileSpec}`;
    for (const { index } of group.files) if (!converted.has(chosen[index].path)) results[index] = { skipped: reason };
    return others;
}

function takeDesigns(group, first, designs) {
    designs.forEach((design, i) => {
        const path = group.designs[first + i];
        const index = group.indexOfPath.get(path);
        results[index] = {
            path,
            console: design.console,
            outputs: design.outputs,
            outcome: outcomeOf(design.console, group.failures.get(path) ?? [], design.unreadable),
        };
        const row = $(`design-${index}`); // on the page shown
        if (row) fillRow(row, index);
    });
}

// Runs the whole batch in a new worker; resolves with the lines of standard error that
// belong to no design once every folder is converted.
function runBatch(fluff, crlf) {
    const worker = createConversionWorker();
    const said = [];
    let groups = [];
    const done = answerOf(worker, (data, resolve, stop) => {
        if (data.type === "progress") {
            setProgress(data.done, data.total);
            $("status").textContent = `Converting… ${data.done} of ${plural(data.total, "file")}.`;
        } else if (data.type === "folder") {
            said.push(...takeFolder(groups[data.folderNumber], data.designs, data.errors, data.errorStarts));
            renderPage();
            renderSkipped();
        } else if (data.type === "designs") {
            takeDesigns(groups[data.folderNumber], data.first, data.designs);
        } else if (data.type === "done") {
            resolve(said);
            return true;
        } else if (data.type === "failed") {
            stop(new Error(data.message));
            return true;
        }
        return false;
    });
    groups = sendFiles(worker);
    worker.postMessage({ type: "convert", fluff, crlf });
    return done;
}

// No other designs can be chosen while a batch converts.
function setPickersEnabled(enabled) {
    for (const id of ["files", "folder", "fluff", "crlf", "lf"]) $(id).disabled = !enabled;
}

function summary(said) {
    const designs = results.filter((result) => result && result.skipped === undefined);
    const failed = designs.filter((result) => result.outcome.failed).length;
    const skipped = chosen.length - designs.length;
    $("chosen").textContent = `${plural(chosen.length, "file")} chosen: ${plural(designs.length, "design")}, ${skipped} skipped.`;
    return `Converted ${plural(designs.length, "design")}` + (failed ? `; ${failed} with a failure.` : ".") +
        (said.length ? ` The program also said: ${said.join(" ")}` : "");
}

async function convert() {
    if (busy || chosen.length === 0) return;
    busy = true;
    $("convert").disabled = true;
    setPickersEnabled(false);
    updateOutputButtons();
    results = [];
    renderPage();
    renderSkipped();
    setProgress(0, chosen.length);
    $("status").textContent = "Converting…";
    try {
        const said = await runBatch($("fluff").checked, $("crlf").checked);
        setProgress(chosen.length, chosen.length);
        $("status").textContent = summary(said);
    } catch (error) {
        $("status").textContent = `The conversion stopped: ${error.message}`;
    } finally {
        busy = false;
        $("convert").disabled = false;
        setPickersEnabled(true);
        updateOutputButtons();
        renderPage();
        renderSkipped();
    }
}

// The console of a design is decoded only when it is opened.
function showConsoleWhenOpened(event) {
    const details = event.target;
    if (!(details instanceof HTMLDetailsElement) || !details.open) return;
    const pre = details.querySelector("pre");
    if (pre.textContent === "") pre.textContent = consoleText(results[Number(details.dataset.index)].console);
}

function onResultClick(event) {
    const button = event.target.closest("button[data-output]");
    if (!button) return;
    const output = results[Number(button.dataset.index)].outputs[Number(button.dataset.output)];
    download(fileName(output.path), output.bytes);
}

function start() {
    $(defaultLineEnds()).checked = true;
    for (const id of ["files", "folder"])
        $(id).addEventListener("change", (event) => choose(entriesOfFileList(event.target.files)));
    $("convert").addEventListener("click", convert);
    $("download-all").addEventListener("click", downloadAll);
    if ("showDirectoryPicker" in window) {
        $("save-beside").hidden = false;
        $("save-beside").addEventListener("click", saveBeside);
    }
    $("results").addEventListener("click", onResultClick);
    $("find").addEventListener("input", (event) => {
        view.find = event.target.value;
        view.page = 0;
        renderPage();
    });
    $("only-failures").addEventListener("change", (event) => {
        view.onlyFailures = event.target.checked;
        view.page = 0;
        renderPage();
    });
    $("previous-page").addEventListener("click", () => {
        --view.page;
        renderPage();
    });
    $("next-page").addEventListener("click", () => {
        ++view.page;
        renderPage();
    });
    renderPage();
    $("results").addEventListener("toggle", showConsoleWhenOpened, true);
    listenForDrops();
}

start();
