// The page: choosing designs, the options, the results. The conversion runs in a worker
// of its own (conversion_worker.js) and so does the zip (zip_worker.js), so the page
// stays responsive however big the batch is. What became of each chosen file is what
// the program did with it; the page adds only what the file systems of Windows and
// macOS would do to the outputs (fold letter case) and what the browser could not do.
import { createConversionWorker, createZipWorker, registerOffline } from "vorlis:workers";
import { consoleText, countText, foldedPath, groupByFolder, reportCsv, splitStandardError } from "./batch.js";
import { catalogueCsv, cellsOf, kColumns, kOutcomeWords, sortedRows } from "./catalogue.js";
import { sheetContent, sheetTitle } from "./sheet.js";

const $ = (id) => document.getElementById(id);

// What is chosen: every file, with its path relative to what was chosen
// ("designs/left/X.HMP", or "X.HMP" for a lone file), in the order of the paths.
let chosen = [];
// One entry per chosen file once its folder is converted: { skipped: reason } for a
// file that the program did not convert; else the design's { path, console, outputs,
// outcome, notes, summary }, with its console bytes and its outputs in the line ends
// chosen when it was converted, and the summary that the program wrote of it (or null).
let results = [];
// The last run: its options, the designs in the order converted (their numbers), the
// owner of each output name as Windows and macOS fold it, and how it ended.
let run = null;
// What the page is doing: null, "convert", "zip" or "save". While it does anything,
// nothing else can start and no other designs can be chosen.
let busy = null;
// Which designs the list shows: those whose path holds `find` (in any letter case),
// only those with a failure or a warning if asked, a page of them at a time.
const view = { find: "", onlyRemarked: false, page: 0 };
// The catalogue shows the designs that the list shows, sorted by one of its columns (a
// number of kColumns, or null for the list's order), a page at a time. `rows` holds
// every design's row of the last run, `sorted` them in the order asked, both made when
// first needed: [{ index, cells }].
const catalogue = { column: null, descending: false, page: 0, rows: null, sorted: null };
const kRowsPerPage = 100;
const kSkippedShown = 200;
const kAnnounceEvery = 1000; // ms between two words of the status during a run

function defaultLineEnds() {
    const platform = navigator.userAgentData?.platform ?? navigator.platform ?? "";
    return /^win/i.test(platform) ? "crlf" : "lf";
}

function fileName(path) {
    return path.slice(path.lastIndexOf("/") + 1);
}

function plural(count, word) {
    return `${countText(count)} ${word}${count === 1 ? "" : "s"}`;
}

// --- The status: the page's one live region ----------------------------------------

// A screen reader reads every change of the status, so during a run it changes at most
// once a second; the word at a run's end, or of anything the visitor did, at once.
const status = { written: -Infinity, timer: null };
function announce(text, { throttled = false } = {}) {
    clearTimeout(status.timer);
    status.timer = null;
    const wait = status.written + kAnnounceEvery - performance.now();
    if (throttled && wait > 0) {
        status.timer = setTimeout(() => announce(text), wait);
        return;
    }
    $("status").textContent = text;
    status.written = performance.now();
}

// --- Choosing ----------------------------------------------------------------------

function choose(entries, note = "") {
    if (busy) return;
    const sorted = [...entries].sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    // Two files of one path (from two dropped folders of one name) cannot both be
    // converted there: the first stays.
    chosen = sorted.filter((entry, i) => i === 0 || entry.path !== sorted[i - 1].path);
    const leftOut = sorted.length - chosen.length;
    results = [];
    run = null;
    forgetCatalogue();
    view.page = 0;
    const count = chosen.length;
    const said = [count ? `${plural(count, "file")} chosen.` : "No files chosen.", note,
        leftOut ? `${plural(leftOut, "file")} left out: another chosen file has the same path.` : ""].filter(Boolean).join(" ");
    $("chosen").textContent = said;
    setProgress(0, count);
    announce(`${said} ${count ? "Ready to convert." : "Nothing to convert."}`);
    updateControls();
    renderAll();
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

// Dropped folders of one name become one folder of the page, as their paths are the same.
function sameNamedFolders(roots) {
    const names = roots.filter((root) => root.isDirectory).map((root) => root.name);
    const twice = [...new Set(names.filter((name, i) => names.indexOf(name) !== i))];
    return twice.length ? `The dropped folders named ${twice.join(", ")} are taken as one folder each.` : "";
}

const carriesFiles = (event) => [...(event.dataTransfer?.types ?? [])].includes("Files");
const isTextField = (target) => target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;

// Only a drag that carries files is the page's: a text dragged into "Find a design"
// lands there, and anywhere else nothing happens.
function listenForDrops() {
    document.addEventListener("dragover", (event) => {
        if (!carriesFiles(event) && isTextField(event.target)) return;
        event.preventDefault();
        if (carriesFiles(event)) document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", (event) => {
        if (event.relatedTarget === null) document.body.classList.remove("dragging");
    });
    document.addEventListener("drop", async (event) => {
        document.body.classList.remove("dragging");
        if (!carriesFiles(event)) {
            if (!isTextField(event.target)) event.preventDefault();
            return;
        }
        event.preventDefault();
        if (busy) {
            refusedDrop = "The files dropped during the run were not taken: drop them again once it is over.";
            announce(busyText(), { throttled: true });
            return;
        }
        // The items can be read only while the event is handled.
        const roots = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
        const files = entriesOfFileList(event.dataTransfer.files);
        try {
            const entries = roots.length ? await entriesOfDrop(roots) : files;
            if (entries.length === 0) announce("The drop held no files: what was chosen stays.");
            else choose(entries, sameNamedFolders(roots));
        } catch (error) {
            announce(`The dropped files could not be listed: ${error.message}`);
        }
    });
}

// --- Results -----------------------------------------------------------------------

function setProgress(done, total, what = "Designs converted", unit = "file") {
    const bar = $("progress");
    bar.max = Math.max(total, 1);
    bar.value = done;
    bar.setAttribute("aria-valuemax", String(bar.max));
    bar.setAttribute("aria-valuenow", String(done));
    $("progress-what").textContent = what;
    $("progress-text").textContent = `${countText(done)} of ${plural(total, unit)}`;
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

function newRow(path, word, lines, className) {
    const row = document.createElement("li");
    row.className = `result ${className}`;
    const name = document.createElement("div");
    name.className = "path";
    name.textContent = path;
    const text = document.createElement("div");
    text.className = "outcome";
    const strong = document.createElement("strong");
    strong.textContent = word;
    text.append(strong, lines.length ? `: ${lines.join("; ")}` : "");
    const files = document.createElement("div");
    files.className = "files";
    row.append(name, text, files);
    return row;
}

function isSkipped(index) {
    return results[index]?.skipped !== undefined;
}

// Whether a design's row asks for a look: a failure, a warning, or an output name
// shared with another design.
function isRemarked(result) {
    return result !== undefined && (result.outcome.kind !== "converted" || result.notes.length > 0);
}

// The chosen files that the list shows, by their numbers: all but the skipped ones.
function shownFiles() {
    const find = view.find.toLowerCase();
    const shown = [];
    chosen.forEach((entry, index) => {
        if (isSkipped(index)) return;
        if (find && !entry.path.toLowerCase().includes(find)) return;
        if (view.onlyRemarked && !isRemarked(results[index])) return;
        shown.push(index);
    });
    return shown;
}

// What a chosen file's row says before its design is back: it waits, or the run
// ended without it.
function pendingWord() {
    if (run?.ended === "cancelled") return "not converted: the run was cancelled";
    if (run?.ended === "stopped") return "not converted: the run stopped";
    return "waiting";
}

// One page of the list: a big batch never puts more rows than that into the page.
function renderPage() {
    const shown = shownFiles();
    const pages = Math.max(1, Math.ceil(shown.length / kRowsPerPage));
    view.page = Math.min(view.page, pages - 1);
    const first = view.page * kRowsPerPage;
    const rows = shown.slice(first, first + kRowsPerPage).map((index) => {
        const row = newRow(chosen[index].path, pendingWord(), [], "waiting");
        row.id = `design-${index}`;
        if (results[index]) fillRow(row, index);
        return row;
    });
    $("results").replaceChildren(...rows);
    // Before its folder is converted, nobody knows whether a file is a design.
    const what = results.length ? "Designs" : "Files";
    $("page-text").textContent = shown.length === 0 ? `No ${what.toLowerCase()} to show.`
        : `${what} ${countText(first + 1)} to ${countText(first + rows.length)} of ${countText(shown.length)}, page ${countText(view.page + 1)} of ${countText(pages)}.`;
    $("previous-page").disabled = view.page === 0;
    $("next-page").disabled = view.page >= pages - 1;
    // One page needs no buttons to leave it.
    $("previous-page").hidden = $("next-page").hidden = pages === 1;
}

function skippedFiles() {
    return chosen.flatMap((entry, index) => (isSkipped(index) ? [{ path: entry.path, reason: results[index].skipped }] : []));
}

function renderSkipped() {
    const skipped = skippedFiles();
    const rows = skipped.slice(0, kSkippedShown).map((file) => newRow(file.path, "skipped", [file.reason], "skipped"));
    if (skipped.length > kSkippedShown) {
        const more = document.createElement("li");
        more.textContent = `and ${countText(skipped.length - kSkippedShown)} more.`;
        rows.push(more);
    }
    $("skipped").replaceChildren(...rows);
    $("skipped-section").hidden = skipped.length === 0;
}

function renderAll() {
    renderPage();
    renderSkipped();
    renderStale();
    renderCatalogue();
}

const kWords = kOutcomeWords;

// --- The catalogue ---------------------------------------------------------------------

function forgetCatalogue() {
    catalogue.rows = null;
    catalogue.sorted = null;
}

function sortedCatalogue() {
    catalogue.rows ??= chosen.flatMap((_entry, index) => {
        const result = results[index];
        if (!result || isSkipped(index)) return [];
        return [{ index, cells: cellsOf(result.summary, result.outcome.kind) }];
    });
    catalogue.sorted ??= sortedRows(catalogue.rows, catalogue.column, catalogue.descending);
    return catalogue.sorted;
}

// The catalogue's rows that the list's filter lets through, all pages.
function catalogueShown() {
    const shown = new Set(shownFiles());
    return sortedCatalogue().filter((row) => shown.has(row.index));
}

function cellText(cell, column) {
    if (cell === null) return "";
    return kColumns[column].name === "Cost" ? countText(cell) : String(cell);
}

function renderCatalogueHead() {
    const cells = kColumns.map(({ name }, column) => {
        const th = document.createElement("th");
        th.scope = "col";
        if (kColumns[column].numeric) th.className = "number";
        const button = document.createElement("button");
        button.type = "button";
        button.className = "sort";
        button.dataset.column = String(column);
        const label = document.createElement("span");
        label.className = "name";
        label.textContent = name;
        const arrow = document.createElement("span");
        arrow.className = "arrow";
        arrow.setAttribute("aria-hidden", "true");
        button.append(label, arrow);
        th.append(button);
        return th;
    });
    $("catalogue-head").replaceChildren(...cells);
}

function renderCatalogue() {
    const section = $("catalogue-section");
    section.hidden = !run || busy === "convert" || run.order.length === 0;
    if (section.hidden) return;
    // How long the catalogue of a run takes to show, the rows made: for the benchmark.
    const shownFirst = catalogue.rows === null ? performance.now() : null;
    [...$("catalogue-head").children].forEach((th, column) => {
        const sorted = catalogue.column === column;
        if (sorted) th.setAttribute("aria-sort", catalogue.descending ? "descending" : "ascending");
        else th.removeAttribute("aria-sort");
        th.querySelector(".arrow").textContent = sorted ? (catalogue.descending ? " \u25BC" : " \u25B2") : "";
    });
    const shown = catalogueShown();
    const pages = Math.max(1, Math.ceil(shown.length / kRowsPerPage));
    catalogue.page = Math.min(catalogue.page, pages - 1);
    const first = catalogue.page * kRowsPerPage;
    const rows = shown.slice(first, first + kRowsPerPage).map(({ index, cells }) => {
        const tr = document.createElement("tr");
        tr.className = results[index].outcome.kind;
        tr.dataset.index = String(index);
        tr.title = results[index].path;
        tr.append(...cells.map((cell, column) => {
            const td = document.createElement("td");
            td.textContent = cellText(cell, column);
            if (kColumns[column].numeric) td.className = "number";
            return td;
        }));
        return tr;
    });
    $("catalogue-body").replaceChildren(...rows);
    $("catalogue-page-text").textContent = shown.length === 0 ? "No designs to show."
        : `Designs ${countText(first + 1)} to ${countText(first + rows.length)} of ${countText(shown.length)}, page ${countText(catalogue.page + 1)} of ${countText(pages)}.`;
    $("catalogue-previous").disabled = catalogue.page === 0;
    $("catalogue-next").disabled = catalogue.page >= pages - 1;
    $("catalogue-previous").hidden = $("catalogue-next").hidden = pages === 1;
    if (shownFirst !== null) performance.measure("vorlis-catalogue-shown", { start: shownFirst });
}

// A header's button sorts by its column, ascending first, then the other way round.
function onCatalogueSort(event) {
    const button = event.target.closest("button[data-column]");
    if (!button) return;
    const column = Number(button.dataset.column);
    catalogue.descending = catalogue.column === column ? !catalogue.descending : false;
    catalogue.column = column;
    catalogue.sorted = null;
    catalogue.page = 0;
    renderCatalogue();
    const order = catalogue.descending ? "descending" : "ascending";
    announce(`The catalogue is sorted by ${kColumns[column].name}, ${order}.`);
}

function downloadCatalogue() {
    download("vorlis-catalogue.csv", catalogueCsv(catalogueShown()), "text/csv;charset=utf-8");
}

// --- The sheet -------------------------------------------------------------------------

let sheetOf = null; // the number of the design whose sheet is open

function openSheet(index) {
    const result = results[index];
    const dialog = $("sheet");
    sheetOf = index;
    $("sheet-heading").textContent = sheetTitle(result);
    $("sheet-body").replaceChildren(...sheetContent(result, kWords[result.outcome.kind]));
    document.body.classList.add("sheet-open");
    dialog.showModal();
    $("sheet-close").focus();
}

// Closed by its button or Escape, the sheet gives the focus back to its design's button.
function onSheetClosed() {
    document.body.classList.remove("sheet-open");
    const button = sheetOf === null ? null : document.querySelector(`button[data-sheet="${sheetOf}"]`);
    sheetOf = null;
    button?.focus();
}

// What became of one design: failed with its failures as the program put them on
// standard error (and the browser's reason where it could not read the file) and its
// warnings, else converted with the program's warnings, else converted.
function outcomeOf(failures, warnings, unreadable) {
    const lines = [...failures];
    if (unreadable) lines.push(`the browser could not read the file: ${unreadable}`);
    if (lines.length) return { kind: "failed", lines: [...lines, ...warnings] };
    if (warnings.length) return { kind: "warned", lines: [...warnings] };
    return { kind: "converted", lines: [] };
}

// An output's button says what kind of file it is: its name's extension.
function kindOf(path) {
    const name = fileName(path);
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(dot + 1) : name;
}

// A design that the program converted has a sheet; one that it could not open has
// nothing to show on one.
function sheetButton(index) {
    const result = results[index];
    if (!result.summary) return [];
    const sheet = document.createElement("button");
    sheet.type = "button";
    sheet.className = "small";
    sheet.textContent = "Sheet";
    sheet.setAttribute("aria-label", `Sheet of ${result.path}`);
    sheet.dataset.sheet = String(index);
    return [sheet];
}

function fillRow(row, index) {
    const result = results[index];
    const { kind, lines } = result.outcome;
    row.className = `result ${kind}`;
    const outcome = newRow("", kWords[kind], lines, kind).querySelector(".outcome");
    row.querySelector(".outcome").replaceWith(outcome);
    row.querySelector(".note")?.remove();
    if (result.notes.length) {
        const note = document.createElement("div");
        note.className = "note";
        note.textContent = result.notes.join(" ");
        outcome.after(note);
    }
    const files = row.querySelector(".files");
    files.replaceChildren(...sheetButton(index), ...result.outputs.map(({ path }, output) =>
        newButton(kindOf(path), `Download ${path}`, index, output)));
    if (row.querySelector("details")) return;
    const details = document.createElement("details");
    const summary = document.createElement("summary");
    summary.textContent = "Console";
    summary.setAttribute("aria-label", `Console of ${result.path}`);
    const pre = document.createElement("pre");
    pre.tabIndex = 0; // it scrolls: the keyboard must reach it
    details.append(summary, pre);
    details.dataset.index = String(index);
    row.append(details);
}

function rerenderRow(index) {
    const row = $(`design-${index}`); // on the page shown
    if (row) fillRow(row, index);
}

function download(name, data, type = "application/octet-stream") {
    const blob = data instanceof Blob ? data : new Blob([data], { type });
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

// Every output once: the output names are the designs' own, one design each.
function allOutputs() {
    const outputs = [];
    for (const index of run?.order ?? []) outputs.push(...(results[index]?.outputs ?? []));
    return outputs;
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
    if (busy || !hasOutputs()) return;
    busy = "zip";
    updateControls();
    announce("Packing the zip…");
    try {
        download("vorlis-outputs.zip", await zipOf(allOutputs()));
        announce(`The zip of ${plural(allOutputs().length, "file")} is ready.`);
    } catch (error) {
        announce(`The zip could not be made: ${error.message}`);
    } finally {
        busy = null;
        updateControls();
    }
}

// The folder that every chosen path begins with, if any: the one the designs were
// chosen from, where "Save beside the designs" must write.
function chosenFolder() {
    const first = chosen[0]?.path.split("/")[0];
    const all = chosen.length > 0 && chosen.every((entry) => entry.path.includes("/") && entry.path.split("/")[0] === first);
    return all ? first : null;
}

function saveHint() {
    const folder = chosenFolder();
    return folder ? `Save beside the designs asks for a folder: pick ${folder}, the folder that you chose the designs from.`
        : "Save beside the designs asks for a folder: pick the one that holds the designs that you chose.";
}

// Writes the outputs into a folder that the visitor picks (and allows the page to
// write to): beside the designs, when it is the folder that they came from.
async function saveBeside() {
    if (busy || !hasOutputs()) return;
    announce(saveHint());
    let root;
    try {
        root = await window.showDirectoryPicker({ id: "vorlis-designs", mode: "readwrite" });
    } catch {
        announce("Nothing saved: no folder was picked.");
        return;
    }
    if (busy) return;
    busy = "save";
    updateControls();
    const outputs = allOutputs();
    let saved = 0;
    const progress = () => setProgress(saved, outputs.length, "Files saved", "file");
    progress();
    announce(`Saving ${plural(outputs.length, "file")} into ${root.name}…`);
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
            progress();
            announce(`Saving… ${countText(saved)} of ${plural(outputs.length, "file")}.${refusedText()}`, { throttled: true });
        }
        announce(`Saved ${plural(saved, "file")} into the folder ${root.name}.${refusedText()}`);
    } catch (error) {
        announce(`Saved ${countText(saved)} of ${plural(outputs.length, "file")} into ${root.name}; then: ${error.message}`);
    } finally {
        busy = null;
        refusedDrop = "";
        updateControls();
    }
}

function hasOutputs() {
    return results.some((result) => result?.outputs?.length);
}

// Every output of the last run as one console, in the order converted: each design's
// part as the program wrote it.
function wholeConsole() {
    return new Blob((run?.order ?? []).map((index) => results[index].console), { type: "text/plain" });
}

// Every design that asks for a look, and every skipped file, with its lines.
function report() {
    const rows = [];
    chosen.forEach((entry, index) => {
        const result = results[index];
        if (isSkipped(index)) rows.push({ path: entry.path, outcome: "skipped", lines: [result.skipped] });
        else if (isRemarked(result))
            rows.push({ path: entry.path, outcome: kWords[result.outcome.kind], lines: [...result.outcome.lines, ...result.notes] });
    });
    return reportCsv(rows);
}

// The buttons follow what the page is doing. A button that the visitor pressed keeps
// the focus while its work runs: it says so with aria-disabled instead of disabled.
function updateControls() {
    const any = !busy && hasOutputs();
    $("convert").disabled = busy !== null || chosen.length === 0;
    for (const [id, off] of [["download-all", !any && busy !== "zip"], ["save-beside", !any && busy !== "save"]]) {
        $(id).disabled = off;
        $(id).setAttribute("aria-disabled", String(busy !== null));
    }
    $("download-console").disabled = busy !== null || !(run?.order.length);
    $("download-report").disabled = busy !== null || !run;
    for (const id of ["files", "folder", "fluff", "crlf", "lf"]) $(id).disabled = busy !== null;
    $("save-hint").hidden = $("save-beside").hidden || !hasOutputs();
    $("save-hint").textContent = saveHint();
}

// --- Stale results -------------------------------------------------------------------

function optionsText({ fluff, crlf }) {
    return `${fluff ? "with" : "without"} /t, ${crlf ? "CR LF" : "LF"}`;
}

function chosenOptions() {
    return { fluff: $("fluff").checked, crlf: $("crlf").checked };
}

// The results follow the options of their run: once an option is changed, they say so.
function renderStale() {
    const now = chosenOptions();
    const stale = run !== null && (run.options.fluff !== now.fluff || run.options.crlf !== now.crlf);
    $("stale").hidden = !stale;
    $("stale").textContent = stale ? `These results are of the options of their run (${optionsText(run.options)}), not of those ticked now (${optionsText(now)}): press Convert for those.` : "";
    $("results").classList.toggle("stale", stale);
    return stale;
}

function onOptionChange() {
    if (renderStale()) announce($("stale").textContent);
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

// A converted folder: its designs in the order converted, their failures and warnings,
// and the files that the program did not convert, skipped with what the program said,
// if anything. Returns the lines of standard error that belong to no design.
function takeFolder(group, paths, errors, errorStarts) {
    const { failures, warnings, others } = splitStandardError(errors, errorStarts);
    group.designs = paths;
    group.failures = new Map(paths.map((path, i) => [path, failures[i]]));
    group.warnings = new Map(paths.map((path, i) => [path, warnings[i]]));
    const converted = new Set(paths);
    const fileSpec = group.folder === "" ? "*.HMP" : `${group.folder}/*.HMP`;
    const reason = others.length ? `not converted; the program said: ${others.join(" ")}` : `not matched by ${fileSpec}`;
    for (const { index } of group.files) if (!converted.has(chosen[index].path)) results[index] = { skipped: reason };
    return others;
}

// An output name that an earlier design of the run has already, as Windows and macOS
// fold letter case, stays that design's: the later one fails on it, as the command line
// refuses to write a name twice in a batch, and both rows say so.
function keepFirstOutputNames(index) {
    const result = results[index];
    const refused = [];
    result.outputs = result.outputs.filter((output) => {
        const owner = run.owners.get(foldedPath(output.path));
        if (owner === undefined) {
            run.owners.set(foldedPath(output.path), { index, path: output.path });
            return true;
        }
        const first = results[owner.index];
        const line = kindOf(output.path).toUpperCase() === "TXT" ? "Text File Open Fail" : "Output File Open Fail";
        refused.push(`"${output.path}": ${line}: written already for "${first.path}"`);
        const how = owner.path === output.path ? "" : " (the same name to Windows and macOS, which fold letter case)";
        first.notes.push(`Its ${owner.path} is kept; ${result.path} would write ${output.path} too${how}.`);
        rerenderRow(owner.index);
        return false;
    });
    if (refused.length === 0) return;
    result.outcome = { kind: "failed", lines: [...refused, ...result.outcome.lines] };
}

function takeDesigns(group, first, designs) {
    designs.forEach((design, i) => {
        const path = group.designs[first + i];
        const index = group.indexOfPath.get(path);
        results[index] = {
            path,
            console: design.console,
            outputs: design.outputs,
            outcome: outcomeOf(group.failures.get(path) ?? [], group.warnings.get(path) ?? [], design.unreadable),
            notes: [],
            summary: design.summary ?? null,
        };
        run.order.push(index);
        keepFirstOutputNames(index);
        rerenderRow(index);
    });
}

let refusedDrop = ""; // what the page says of files dropped while it was busy

function refusedText() {
    return refusedDrop ? ` ${refusedDrop}` : "";
}

function busyText() {
    const progress = $("progress");
    const what = busy === "save" ? "Saving…" : busy === "zip" ? "Packing the zip…" : "Converting…";
    return `${what} ${countText(progress.value)} of ${plural(Number(progress.getAttribute("aria-valuemax")), "file")}.${refusedText()}`;
}

// Runs the whole batch in a new worker; resolves with the lines of standard error that
// belong to no design once every folder is converted, or with null once cancelled.
function runBatch(fluff, crlf) {
    const worker = createConversionWorker();
    const said = [];
    let groups = [];
    const done = answerOf(worker, (data, resolve, stop) => {
        if (data.type === "progress") {
            setProgress(data.done, data.total);
            announce(busyText(), { throttled: true });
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
    const cancelled = new Promise((resolve) => {
        run.cancel = () => {
            worker.terminate();
            resolve(null);
        };
    });
    groups = sendFiles(worker);
    worker.postMessage({ type: "convert", fluff, crlf });
    return Promise.race([done, cancelled]);
}

// How the designs of the run fared, in counts.
function tally() {
    const designs = results.filter((result) => result && result.skipped === undefined);
    const count = (kind) => designs.filter((result) => result.outcome.kind === kind).length;
    const shared = designs.reduce((sum, result) =>
        sum + result.outcome.lines.filter((line) => line.includes(': written already for "')).length, 0);
    return { designs: designs.length, converted: count("converted"), warned: count("warned"), failed: count("failed"),
        skipped: skippedFiles().length, shared };
}

function summary(said) {
    const t = tally();
    $("chosen").textContent = `${plural(chosen.length, "file")} chosen: ${plural(t.designs, "design")}, ${countText(t.skipped)} skipped.`;
    const parts = [`${countText(t.converted)} converted, ${countText(t.warned)} converted with warnings, ${countText(t.failed)} failed`];
    if (t.skipped) parts.push(`${plural(t.skipped, "file")} skipped`);
    if (t.shared) parts.push(`${plural(t.shared, "output name")} written already for another design`);
    return `${plural(t.designs, "design")}: ${parts.join("; ")}.` + (said?.length ? ` The program also said: ${said.join(" ")}` : "");
}

async function convert() {
    if (busy || chosen.length === 0) return;
    const options = chosenOptions();
    const hadFocus = document.activeElement === $("convert");
    busy = "convert";
    refusedDrop = "";
    results = [];
    forgetCatalogue();
    catalogue.page = 0;
    run = { options, order: [], owners: new Map(), ended: null, cancel: () => {} };
    updateControls();
    $("cancel").hidden = false;
    if (hadFocus) $("cancel").focus(); // Convert is off now
    renderAll();
    setProgress(0, chosen.length);
    let ending;
    try {
        const running = runBatch(options.fluff, options.crlf);
        announce("Converting…"); // once the files are handed over, which takes a while for many
        const said = await running;
        if (said === null) {
            run.ended = "cancelled";
            ending = `Cancelled after ${countText($("progress").value)} of ${plural(chosen.length, "file")}: ${summary(null)}`;
        } else {
            run.ended = "done";
            setProgress(chosen.length, chosen.length);
            ending = `Converted ${summary(said)}`;
        }
    } catch (error) {
        run.ended = "stopped";
        ending = `The conversion stopped: ${error.message}`;
    } finally {
        busy = null;
        updateControls();
        const focusBack = document.activeElement === $("cancel") || document.activeElement === document.body;
        if (focusBack) $("convert").focus();
        $("cancel").hidden = true;
        renderAll();
    }
    announce(ending + refusedText());
    refusedDrop = "";
}

// The console of a design is decoded only when it is opened.
function showConsoleWhenOpened(event) {
    const details = event.target;
    if (!(details instanceof HTMLDetailsElement) || !details.open || details.dataset.index === undefined) return;
    const pre = details.querySelector("pre");
    if (pre.textContent === "") pre.textContent = consoleText(results[Number(details.dataset.index)].console);
}

function onResultClick(event) {
    const sheet = event.target.closest("button[data-sheet]");
    if (sheet) {
        openSheet(Number(sheet.dataset.sheet));
        return;
    }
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
    $("cancel").addEventListener("click", () => run?.cancel());
    $("download-all").addEventListener("click", downloadAll);
    if ("showDirectoryPicker" in window) {
        $("save-beside").hidden = false;
        $("save-beside").addEventListener("click", saveBeside);
    }
    $("download-console").addEventListener("click", () => download("vorlis-console.txt", wholeConsole()));
    $("download-report").addEventListener("click", () => download("vorlis-report.csv", report(), "text/csv"));
    for (const id of ["fluff", "crlf", "lf"]) $(id).addEventListener("change", onOptionChange);
    $("results").addEventListener("click", onResultClick);
    $("find").addEventListener("input", (event) => {
        view.find = event.target.value;
        view.page = catalogue.page = 0;
        renderPage();
        renderCatalogue();
    });
    $("only-failures").addEventListener("change", (event) => {
        view.onlyRemarked = event.target.checked;
        view.page = catalogue.page = 0;
        renderPage();
        renderCatalogue();
    });
    renderCatalogueHead();
    $("catalogue-head").addEventListener("click", onCatalogueSort);
    $("download-catalogue").addEventListener("click", downloadCatalogue);
    $("catalogue-previous").addEventListener("click", () => {
        --catalogue.page;
        renderCatalogue();
    });
    $("catalogue-next").addEventListener("click", () => {
        ++catalogue.page;
        renderCatalogue();
    });
    $("sheet-close").addEventListener("click", () => $("sheet").close());
    $("sheet-print").addEventListener("click", () => window.print());
    $("sheet").addEventListener("close", onSheetClosed);
    $("previous-page").addEventListener("click", () => {
        --view.page;
        renderPage();
    });
    $("next-page").addEventListener("click", () => {
        ++view.page;
        renderPage();
    });
    updateControls();
    renderPage();
    $("results").addEventListener("toggle", showConsoleWhenOpened, true);
    listenForDrops();
    registerOffline();
}

start();
