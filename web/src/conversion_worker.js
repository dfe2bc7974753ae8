// One thread of the engine (conversion_pool.js hands it the runs): runs the program
// itself, one fresh instance per run, as a user would run it in the folder's parent:
// vorlis [/t] "FOLDER/*.HMP", over the files of the run, which all lie in that folder.
// What became of each file is read from what the program did: it prints a design's
// path line and then opens the design to read, so the files that it opened to read
// are the designs, in the order converted; the files that it opened to write while on
// a design are that design's outputs; its failures are the lines that the program put
// on standard error from then on, up to the next design's open (the page splits those).
//
// In:  { type: "run", run, folder, files: [{ name, file }], fluff, crlf } (the browser's
//      File objects: a file is read only when the program opens it; or, where the
//      page read them itself, { name, bytes } or { name, unreadable: reason }), one at
//      a time; { type: "can-read", file }: whether this worker can read a chosen file
// Out: { type: "readable", can } for "can-read";
//      { type: "progress", run, done }, in files, repeatedly while the run goes on;
//      then { type: "ran", run, paths, designs, errors, errorStarts }: the paths of its
//      designs (as the path lines show them) in the order converted; for each design
//      { console, outputs: [{ path, bytes }], unreadable, summary } (its part of the
//      console, its outputs, paths as the design's, the browser's reason when it could
//      not read the chosen file, else null, and the summary that the program wrote of
//      it, an object, or null where it wrote none); the bytes of standard error, and for
//      each design where its part of them begins. Or { type: "failed", message }.
import createVorlis from "vorlis:module";
import { loadWasm } from "vorlis:wasm";
import { emscriptenVersion } from "vorlis:emscripten";
import { withCrLf, splitConsole } from "./batch.js";

const kWorkDirectory = "/work"; // the folders are written below it, as the user's are
const kAccessMode = 3; // the bits of an open's flags that say read (0), write or both
const kIoError = 29; // EIO of the module's C library, "I/O error"
// Where the page's entry of the program (module_main.cpp) writes a line of JSON for
// each design that it converts, a line at a time.
const kSummaryFile = "/summaries.jsonl";
// The module's file system is used below its documented interface (the streams'
// operations, the path lookup) as it is in this version of emscripten, tested with it;
// with any other version the page takes the documented, slower way.
const kTestedEmscripten = "3.1.6";

let compiled = null; // the WebAssembly module, compiled once, instantiated per run

// Bytes written a chunk at a time, kept in one buffer that doubles when it is full.
class ChunkSink {
    constructor() {
        this.buffer = new Uint8Array(1 << 16);
        this.length = 0;
    }
    append(chunk) {
        if (this.length + chunk.length > this.buffer.length) {
            let size = this.buffer.length * 2;
            while (size < this.length + chunk.length) size *= 2;
            const bigger = new Uint8Array(size);
            bigger.set(this.bytes());
            this.buffer = bigger;
        }
        this.buffer.set(chunk, this.length);
        this.length += chunk.length;
    }
    push(byte) {
        this.append([byte]);
    }
    bytes() {
        return this.buffer.subarray(0, this.length);
    }
}

// The program's writes to a standard stream go to `sink` as the C library hands them
// over, a buffer at a time, instead of the module's device that calls back per byte.
function writeInChunks(stream, sink) {
    stream.stream_ops = {
        ...stream.stream_ops,
        write: (_stream, buffer, offset, length) => {
            sink.append(buffer.subarray(offset, offset + length));
            return length;
        },
    };
}

// The module's path lookup normalises every path through arrays of its parts; the
// paths that the program uses here are plain (absolute, or below the working folder,
// no ".", "..", empty part, link or mount point), and those are looked up name by
// name directly. Anything else takes the module's own way, which gives the same node
// or the same error.
function lookUpPlainPaths(FS) {
    const general = FS.lookupPath;
    FS.lookupPath = (path, opts = {}) => {
        if (typeof path !== "string" || path === "" || opts.parent || opts.follow_mount === false || opts.recurse_count)
            return general(path, opts);
        const absolute = path[0] === "/" ? path : `${FS.cwd()}/${path}`;
        const parts = absolute.split("/");
        let node = FS.root;
        for (let i = 1; i < parts.length; ++i) {
            const part = parts[i];
            if (part === "" || part === "." || part === "..") return general(path, opts);
            node = FS.lookupNode(node, part);
            if (FS.isMountpoint(node) || FS.isLink(node.mode)) return general(path, opts);
        }
        return { path: absolute, node };
    };
}

// A new instance of the program whose standard output and standard error land in
// `output` and `errors`, byte for byte.
async function newProgram(output, errors) {
    compiled ??= await loadWasm();
    const program = await createVorlis({
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance));
            return {};
        },
        // Else the module would look for its .wasm beside its own URL, which a worker
        // made from a Blob does not have; it comes in compiled anyway.
        locateFile: (name) => name,
        stdout: (byte) => output.push(byte),
        stderr: (byte) => errors.push(byte),
    });
    if (emscriptenVersion === kTestedEmscripten) {
        writeInChunks(program.FS.streams[1], output);
        writeInChunks(program.FS.streams[2], errors);
        lookUpPlainPaths(program.FS);
    }
    return program;
}

function nodeAt(FS, path) {
    try {
        return FS.lookupPath(path, { follow: true }).node;
    } catch {
        return null; // nothing there (yet)
    }
}

// Watches every open that the program makes while `run` runs, and every rename. A
// chosen file gets its bytes from the browser when it is first opened; one that the
// browser cannot read fails that open, and every later one, as a file that cannot be
// read does. `chosen` maps the file system's node of each chosen file to { path, file }
// (path as the page has it). Returns the designs in the order opened:
// [{ chosen, outputs: Set(node), kept, errorsFrom, summaryFrom }], where errorsFrom is
// how many bytes of standard error (`errors`) came before the design's open, and
// summaryFrom how many bytes of the summary file. An output is the node that a design
// opened to write: the program writes each into a new file beside its name and renames
// it over the name once whole, and the node keeps its bytes through the rename. A file
// that a later design writes over keeps, in the earlier design's `kept`
// (Map(node -> bytes)), what that design wrote: the page gives each its own.
function watchOpens(FS, chosen, errors, onDesign, run) {
    const designs = [];
    const writers = new Map(); // the node of each output written -> the design that wrote it
    const open = FS.open;
    const rename = FS.rename;
    let watching = true;
    const keepEarlier = (path) => {
        const node = nodeAt(FS, path);
        const earlier = writers.get(node);
        if (!earlier || earlier === designs.at(-1) || earlier.kept.has(node)) return;
        watching = false; // the page's own open
        try {
            earlier.kept.set(node, FS.readFile(path));
        } finally {
            watching = true;
        }
    };
    const fill = (entry) => {
        if (entry.unreadable === undefined || entry.bytes) {
            entry.unreadable ??= null;
            try {
                const bytes = entry.bytes ?? new FileReaderSync().readAsArrayBuffer(entry.file);
                entry.bytes = null;
                watching = false; // the page's own open
                FS.writeFile(entry.fsPath, new Uint8Array(bytes), { canOwn: true });
            } catch (error) {
                entry.unreadable = error?.message || String(error);
            } finally {
                watching = true;
            }
        }
        if (entry.unreadable !== null) throw new FS.ErrnoError(kIoError);
    };
    FS.open = (path, flags, ...rest) => {
        if (!watching || typeof flags !== "number") return open(path, flags, ...rest);
        const entry = chosen.get(nodeAt(FS, path));
        const reading = (flags & kAccessMode) === 0;
        if (entry && reading) {
            designs.push({ chosen: entry, outputs: new Set(), kept: new Map(), errorsFrom: errors.length,
                summaryFrom: sizeOf(FS, kSummaryFile) });
            onDesign();
        }
        if (entry) fill(entry);
        if (!reading && designs.length) keepEarlier(path);
        const stream = open(path, flags, ...rest);
        if (!reading && designs.length) {
            designs.at(-1).outputs.add(stream.node);
            writers.set(stream.node, designs.at(-1));
        }
        return stream;
    };
    FS.rename = (from, to) => {
        if (watching && designs.length) keepEarlier(to);
        return rename(from, to);
    };
    try {
        run();
    } finally {
        watching = false;
        FS.open = open;
        FS.rename = rename;
    }
    return designs;
}

// The bytes of an output and its path: where its node stands now, or, for one that a
// later design wrote over, where it stood; null for a new file that never took its name.
function outputOf(FS, design, node) {
    const path = FS.getPath(node);
    if (design.kept.has(node)) return { path, bytes: design.kept.get(node) };
    if (nodeAt(FS, path) !== node) return null;
    return { path, bytes: FS.readFile(path) };
}

function sizeOf(FS, path) {
    try {
        return FS.stat(path).size;
    } catch {
        return 0;
    }
}

// Each design's summary: the line that the program wrote of it between its open and the
// next design's, or null where it wrote none (a design that it could not open, or whose
// MTF file it could not open, is not converted).
function summariesOf(bytes, opened) {
    const ascii = new TextDecoder(); // the program escapes every byte above 127
    return opened.map((design, i) => {
        const end = i + 1 < opened.length ? opened[i + 1].summaryFrom : bytes.length;
        const line = ascii.decode(bytes.subarray(design.summaryFrom, end)).trim();
        if (line === "") return null;
        try {
            return JSON.parse(line);
        } catch {
            return null;
        }
    });
}

function readIfThere(FS, path) {
    try {
        return FS.readFile(path);
    } catch {
        return null;
    }
}

async function convertRun({ folder, files, fluff, crlf }, onDesign) {
    const output = new ChunkSink();
    const errors = new ChunkSink();
    const program = await newProgram(output, errors);
    const FS = program.FS;
    const folderPath = folder === "" ? kWorkDirectory : `${kWorkDirectory}/${folder}`;
    FS.mkdirTree(folderPath);
    const chosen = new Map();
    for (const { name, file, bytes, unreadable } of files) {
        const fsPath = `${folderPath}/${name}`;
        FS.writeFile(fsPath, new Uint8Array(0)); // its bytes come when it is opened
        chosen.set(nodeAt(FS, fsPath), { path: folder === "" ? name : `${folder}/${name}`, fsPath, file, bytes, unreadable });
    }
    FS.chdir(kWorkDirectory);
    const args = fluff ? ["/t"] : [];
    args.push(folder === "" ? "*.HMP" : `${folder}/*.HMP`);
    const opened = watchOpens(FS, chosen, errors, onDesign, () => program.callMain(args));

    const paths = opened.map((design) => design.chosen.path);
    const sections = splitConsole(output.bytes(), paths);
    const summaries = summariesOf(readIfThere(FS, kSummaryFile) ?? new Uint8Array(0), opened);
    const designs = opened.map((design, index) => ({
        console: sections[index],
        outputs: [...design.outputs].flatMap((node) => {
            const output = outputOf(FS, design, node);
            if (output === null) return [];
            return [{ path: output.path.slice(kWorkDirectory.length + 1), bytes: crlf ? withCrLf(output.bytes) : output.bytes }];
        }),
        unreadable: design.chosen.unreadable ?? null,
        summary: summaries[index],
    }));
    const errorStarts = opened.map((design) => design.errorsFrom);
    return { paths, designs, errors: errors.bytes().slice(), errorStarts };
}

function transferables(designs, errors) {
    const buffers = [errors.buffer];
    for (const design of designs) {
        buffers.push(design.console.buffer);
        for (const output of design.outputs) buffers.push(output.bytes.buffer);
    }
    return buffers;
}

self.onmessage = async ({ data }) => {
    if (data.type === "can-read") {
        let can = true;
        try {
            new FileReaderSync().readAsArrayBuffer(data.file.slice(0, 1));
        } catch {
            can = false;
        }
        self.postMessage({ type: "readable", can });
        return;
    }
    if (data.type !== "run") return;
    try {
        let done = 0;
        let reported = performance.now();
        const ran = await convertRun(data, () => {
            ++done;
            if (performance.now() - reported < 50) return;
            self.postMessage({ type: "progress", run: data.run, done });
            reported = performance.now();
        });
        self.postMessage({ type: "ran", run: data.run, ...ran }, transferables(ran.designs, ran.errors));
    } catch (error) {
        self.postMessage({ type: "failed", message: String(error && error.message || error) });
    }
};
