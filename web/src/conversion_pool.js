// The engine as the page sees it: one object that takes messages and answers as a
// worker does, behind which up to four workers (conversion_worker.js) convert the
// batch in runs. Each run is the program run once over some of a folder's files, in
// a fresh instance; the runs start as soon as Convert is pressed, each worker reading
// the files of its run as the program opens them, so the browser reads and the
// program converts at the same time, on several threads.
//
// Which design writes an output that two designs would write, the program decides
// within one run ("a batch never writes one output twice"): so files whose outputs
// could be the same file stay in one run. The program names a design's outputs by its name without the last four
// bytes, in the design's folder; a file system that ignores letter case takes two
// such names as one, so the files of a folder whose names, without their last four
// characters, are the same in ASCII letters of either case go into the same run (a
// chosen file that has an output's name goes with its design, too).
//
// In:  { type: "files", folder, files: [{ name, file }] }, as many as the page sends, a
//      folder's in a row; then { type: "convert", fluff, crlf }
// Out: { type: "progress", done, total }, in files, repeatedly while the batch runs;
//      for each folder in the order sent, once all its runs are over:
//        { type: "folder", folderNumber, designs: [path], errors, errorStarts }: the
//        paths of its designs (as the path lines show them) in the order that the
//        program converts them, the bytes of standard error, and for each design where
//        its part of them begins;
//        { type: "designs", folderNumber, first, designs: [{ console, outputs, unreadable, summary }] }
//        for the designs from `first` on, a bunch at a time: the design's part of the
//        console, its outputs [{ path, bytes }], the browser's reason when it could
//        not read the chosen file (else null) and its summary (conversion_worker.js);
//      then { type: "done" }, or { type: "failed", message }.
// Where a worker cannot read the chosen files at all (WebKit, for a page opened from
// disk), but the page can, the page reads each run's files as it hands the run over.
// Like a worker it has onmessage, onerror, onmessageerror and terminate(); each message
// comes in a task of its own, so that the page shows a bunch without a pause.
import { createConversionThread } from "vorlis:threads";

const kMostThreads = 4;
const kMostFilesPerRun = 250;
// Small batches are cut finer, so that every thread gets work and the first outputs
// come soon; a run costs a fresh instance of the program, about a millisecond.
const kRunsPerThread = 4;
const kFewestFilesPerRun = 25;
const kDesignsPerMessage = 200;
const utf8 = new TextEncoder();

function threadCount() {
    const cores = Number(globalThis.navigator?.hardwareConcurrency) || kMostThreads;
    return Math.max(1, Math.min(kMostThreads, cores));
}

// The key that two files of one folder share when their outputs could be one file.
function outputKey(name) {
    return name.slice(0, Math.max(0, name.length - 4)).replace(/[A-Z]/g, (letter) => letter.toLowerCase());
}

// A folder's files in runs of about `size`, the files of one key in one run.
function runsOfFolder(files, size) {
    const byKey = new Map();
    for (const file of files) {
        const key = outputKey(file.name);
        if (!byKey.has(key)) byKey.set(key, []);
        byKey.get(key).push(file);
    }
    const runs = [];
    let run = [];
    for (const group of byKey.values()) {
        if (run.length && run.length + group.length > size) {
            runs.push(run);
            run = [];
        }
        run.push(...group);
    }
    if (run.length) runs.push(run);
    return runs;
}

function compareBytes(a, b) {
    const length = Math.min(a.length, b.length);
    for (let i = 0; i < length; ++i) if (a[i] !== b[i]) return a[i] - b[i];
    return a.length - b.length;
}

function concatenated(parts) {
    const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
        out.set(part, at);
        at += part.length;
    }
    return out;
}

// One folder's runs as the one run of the program over the whole folder would have
// gone: its designs in the byte order of their names (the order in which the program
// converts them), each with its part of standard error; before them the lines of the
// program's search, from a run that converted a design (a run over files of which
// none is a design says that nothing matched, which of the whole folder is not true).
function mergeRuns(ranRuns) {
    const designs = [];
    let search = null;
    for (const ran of ranRuns) {
        const starts = ran.errorStarts;
        if (search === null && starts.length) search = ran.errors.subarray(0, starts[0]);
        ran.paths.forEach((path, i) => designs.push({
            path,
            key: utf8.encode(path),
            design: ran.designs[i],
            errors: ran.errors.subarray(starts[i], i + 1 < starts.length ? starts[i + 1] : ran.errors.length),
        }));
    }
    search ??= ranRuns[0].errors;
    designs.sort((a, b) => compareBytes(a.key, b.key));
    const errorStarts = [];
    let at = search.length;
    for (const design of designs) {
        errorStarts.push(at);
        at += design.errors.length;
    }
    return {
        paths: designs.map((design) => design.path),
        designs: designs.map((design) => design.design),
        errors: concatenated([search, ...designs.map((design) => design.errors)]),
        errorStarts,
    };
}

export class ConversionPool {
    constructor() {
        this.onmessage = null;
        this.onerror = null;
        this.onmessageerror = null;
        this.folders = []; // [{ folder, files: [{ name, file }] }], as the page sent them
        this.threads = [];
        this.outbox = [];
        this.stopped = false;
        this.failed = false; // a worker failed: the page hears of it and ends the pool
        // One message to the page per task: a port's message is a task of its own.
        this.channel = new MessageChannel();
        this.channel.port1.onmessage = () => this.deliverOne();
    }

    postMessage(data) {
        if (this.stopped) return;
        if (data.type === "files") {
            if (this.folders.at(-1)?.folder !== data.folder) this.folders.push({ folder: data.folder, files: [] });
            this.folders.at(-1).files.push(...data.files);
        } else if (data.type === "convert") {
            this.start(data.fluff, data.crlf);
        }
    }

    terminate() {
        this.stopped = true;
        for (const thread of this.threads) thread.terminate();
        this.threads = [];
        this.outbox = [];
        this.channel.port1.close();
    }

    send(data) {
        this.outbox.push(data);
        if (this.outbox.length === 1) this.channel.port2.postMessage(null);
    }

    deliverOne() {
        if (this.stopped || this.outbox.length === 0) return;
        const data = this.outbox.shift();
        if (this.outbox.length) this.channel.port2.postMessage(null);
        this.onmessage?.({ data });
    }

    fail(handler, event) {
        if (this.stopped) return;
        this.terminate();
        this[handler]?.(event);
    }

    start(fluff, crlf) {
        this.total = this.folders.reduce((sum, folder) => sum + folder.files.length, 0);
        const threads = threadCount();
        const size = Math.max(kFewestFilesPerRun, Math.min(kMostFilesPerRun, Math.ceil(this.total / (threads * kRunsPerThread))));
        this.runs = [];
        this.folderRuns = this.folders.map(({ folder, files }, folderNumber) =>
            runsOfFolder(files, size).map((runFiles) => {
                const run = { number: this.runs.length, folderNumber, folder, files: runFiles, fluff, crlf, done: 0, ran: null };
                this.runs.push(run);
                return run;
            }));
        this.nextRun = 0;
        this.nextFolder = 0;
        this.reported = 0;
        this.report();
        if (this.runs.length === 0) {
            this.send({ type: "done" });
            return;
        }
        this.pageReads = false;
        const first = this.newThread();
        first.postMessage({ type: "can-read", file: this.runs[0].files[0].file });
        this.startFirst = async (workerCan) => {
            if (!workerCan) {
                try {
                    await this.runs[0].files[0].file.slice(0, 1).arrayBuffer();
                    this.pageReads = true;
                } catch {
                    // Neither can: the file itself is unreadable, and fails as such.
                }
            }
            if (this.stopped) return;
            this.giveRun(first);
            for (let i = 1; i < Math.min(threads, this.runs.length); ++i) this.giveRun(this.newThread());
        };
    }

    newThread() {
        const thread = createConversionThread();
        this.threads.push(thread);
        thread.onmessage = ({ data }) => this.fromThread(thread, data);
        thread.onerror = (event) => this.fail("onerror", { message: event.message || "a worker of the conversion stopped" });
        thread.onmessageerror = (event) => this.fail("onmessageerror", event);
        return thread;
    }

    async giveRun(thread) {
        if (this.nextRun === this.runs.length) return;
        const { number, folder, files, fluff, crlf } = this.runs[this.nextRun++];
        if (!this.pageReads) {
            thread.postMessage({ type: "run", run: number, folder, files, fluff, crlf });
            return;
        }
        const read = await Promise.all(files.map(({ name, file }) => file.arrayBuffer().then(
            (bytes) => ({ name, bytes }), (error) => ({ name, unreadable: error?.message || String(error) }))));
        if (this.stopped) return;
        thread.postMessage({ type: "run", run: number, folder, files: read, fluff, crlf },
            read.flatMap((file) => (file.bytes ? [file.bytes] : [])));
    }

    report() {
        const done = this.runs.reduce((sum, run) => sum + run.done, 0);
        this.send({ type: "progress", done, total: this.total });
        this.reported = performance.now();
    }

    fromThread(thread, data) {
        if (this.stopped || this.failed) return;
        if (data.type === "readable") {
            this.startFirst(data.can);
        } else if (data.type === "progress") {
            this.runs[data.run].done = data.done;
            if (performance.now() - this.reported > 50) this.report();
        } else if (data.type === "ran") {
            const run = this.runs[data.run];
            run.ran = data;
            run.done = run.files.length;
            this.giveRun(thread);
            this.report();
            this.sendFoldersDone();
        } else if (data.type === "failed") {
            this.failed = true;
            this.send(data);
        }
    }

    // The folders whose runs are all over, in the order sent.
    sendFoldersDone() {
        while (this.nextFolder < this.folderRuns.length && this.folderRuns[this.nextFolder].every((run) => run.ran)) {
            const folderNumber = this.nextFolder++;
            const runs = this.folderRuns[folderNumber];
            const { paths, designs, errors, errorStarts } = mergeRuns(runs.map((run) => run.ran));
            for (const run of runs) run.ran = true; // its results are the folder's now
            this.send({ type: "folder", folderNumber, designs: paths, errors, errorStarts });
            for (let first = 0; first < designs.length; first += kDesignsPerMessage)
                this.send({ type: "designs", folderNumber, first, designs: designs.slice(first, first + kDesignsPerMessage) });
        }
        if (this.nextFolder === this.folderRuns.length) this.send({ type: "done" });
    }
}

export function createConversionWorker() {
    return new ConversionPool();
}
