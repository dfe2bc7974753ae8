// The engine: runs the program itself, one fresh instance per folder, as a user would
// run it in that folder's parent: vorlis [/t] "FOLDER/*.HMP", over every file chosen
// in that folder. What became of each file is read from what the program did: it
// prints a design's path line and then opens the design to read, so the files that it
// opened to read are the designs, in the order converted; the files that it opened to
// write while on a design are that design's outputs; its failures are the lines that
// the program put on standard error from then on, up to the next design's open (the
// page splits those). The page's main thread only shows it all.
//
// In:  { type: "files", folder, files: [{ name, file }] } (the browser's File objects:
//      a file is read only when the program opens it), as many as the page sends, a
//      folder's in a row; then { type: "convert", fluff, crlf }
// Out: { type: "progress", done, total }, in files, repeatedly while the batch runs;
//      for each folder in the order sent, once its run is over:
//        { type: "folder", folderNumber, designs: [path], errors, errorStarts }: the
//        paths of its designs (as the path lines show them) in the order converted, the
//        bytes of standard error, and for each design where its part of them begins;
//        { type: "designs", folderNumber, first, designs: [{ console, outputs, unreadable }] }
//        for the designs from `first` on, a bunch at a time: the design's part of the
//        console, its outputs [{ path, bytes }] (paths as the design's), and the
//        browser's reason when it could not read the chosen file (else null);
//      then { type: "done" }, or { type: "failed", message }.
import createVorlis from "vorlis:module";
import { loadWasm } from "vorlis:wasm";
import { withCrLf, splitConsole, ByteSink } from "./batch.js";

const kWorkDirectory = "/work"; // the folders are written below it, as the user's are
const kDesignsPerMessage = 200;
const kAccessMode = 3; // the bits of an open's flags that say read (0), write or both
const kIoError = 29; // EIO of the module's C library, "I/O error"

let compiled = null; // the WebAssembly module, compiled once, instantiated per folder

// A new instance of the program whose standard output and standard error land in
// `output` and `errors`, byte for byte.
async function newProgram(output, errors) {
    compiled ??= await loadWasm();
    return createVorlis({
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
}

function nodeAt(FS, path) {
    try {
        return FS.lookupPath(path, { follow: true }).node;
    } catch {
        return null; // nothing there (yet)
    }
}

// Watches every open that the program makes while `run` runs. A chosen file gets its
// bytes from the browser when it is first opened; one that the browser cannot read
// fails that open, and every later one, as a file that cannot be read does.
// `chosen` maps the file system's node of each chosen file to { path, file } (path as
// the page has it). Returns the designs in the order opened:
// [{ chosen, outputs: Set(path in the file system), kept, errorsFrom }], where errorsFrom
// is how many bytes of standard error (`errors`) came before the design's open. A file
// that a later design opens to write over keeps, in the earlier design's `kept`
// (Map(path -> bytes)), what that design wrote: the page gives each its own bytes.
function watchOpens(FS, chosen, errors, onDesign, run) {
    const designs = [];
    const writers = new Map(); // the node of each output written -> { design, path }
    const open = FS.open;
    let watching = true;
    const keepEarlier = (path) => {
        const earlier = writers.get(nodeAt(FS, path));
        if (!earlier || earlier.design === designs.at(-1)) return;
        watching = false; // the page's own open
        try {
            earlier.design.kept.set(earlier.path, FS.readFile(earlier.path));
        } finally {
            watching = true;
        }
    };
    const fill = (entry) => {
        if (entry.unreadable === undefined) {
            entry.unreadable = null;
            try {
                const bytes = new FileReaderSync().readAsArrayBuffer(entry.file);
                watching = false; // the page's own open
                FS.writeFile(entry.fsPath, new Uint8Array(bytes));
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
            designs.push({ chosen: entry, outputs: new Set(), kept: new Map(), errorsFrom: errors.length });
            onDesign();
        }
        if (entry) fill(entry);
        if (!reading && designs.length) keepEarlier(path);
        const stream = open(path, flags, ...rest);
        if (!reading && designs.length) {
            designs.at(-1).outputs.add(stream.path);
            writers.set(stream.node, { design: designs.at(-1), path: stream.path });
        }
        return stream;
    };
    try {
        run();
    } finally {
        watching = false;
        FS.open = open;
    }
    return designs;
}

function readIfThere(FS, path) {
    try {
        return FS.readFile(path);
    } catch {
        return null;
    }
}

async function convertFolder({ folder, files }, fluff, crlf, onDesign) {
    const output = new ByteSink();
    const errors = new ByteSink();
    const program = await newProgram(output, errors);
    const FS = program.FS;
    const folderPath = folder === "" ? kWorkDirectory : `${kWorkDirectory}/${folder}`;
    FS.mkdirTree(folderPath);
    const chosen = new Map();
    for (const { name, file } of files) {
        const fsPath = `${folderPath}/${name}`;
        FS.writeFile(fsPath, new Uint8Array(0)); // its bytes come when it is opened
        chosen.set(nodeAt(FS, fsPath), { path: folder === "" ? name : `${folder}/${name}`, fsPath, file });
    }
    FS.chdir(kWorkDirectory);
    const args = fluff ? ["/t"] : [];
    args.push(folder === "" ? "*.HMP" : `${folder}/*.HMP`);
    const opened = watchOpens(FS, chosen, errors, onDesign, () => program.callMain(args));

    const paths = opened.map((design) => design.chosen.path);
    const sections = splitConsole(output.bytes(), paths);
    const designs = opened.map((design, index) => ({
        console: sections[index],
        outputs: [...design.outputs].flatMap((fsPath) => {
            const bytes = design.kept.get(fsPath) ?? readIfThere(FS, fsPath);
            if (bytes === null) return [];
            return [{ path: fsPath.slice(kWorkDirectory.length + 1), bytes: crlf ? withCrLf(bytes) : bytes }];
        }),
        unreadable: design.chosen.unreadable ?? null,
    }));
    const errorStarts = opened.map((design) => design.errorsFrom);
    return { paths, designs, errors: errors.bytes().slice(), errorStarts };
}

function failed(error) {
    return { type: "failed", message: String(error && error.message || error) };
}

function transferables(designs) {
    const buffers = [];
    for (const design of designs) {
        buffers.push(design.console.buffer);
        for (const output of design.outputs) buffers.push(output.bytes.buffer);
    }
    return buffers;
}

const folders = []; // what the page has sent: [{ folder, files: [{ name, file }] }]

self.onmessage = async ({ data }) => {
    if (data.type === "files") {
        if (folders.at(-1)?.folder !== data.folder) folders.push({ folder: data.folder, files: [] });
        folders.at(-1).files.push(...data.files);
        return;
    }
    if (data.type !== "convert") return;
    try {
        const total = folders.reduce((sum, folder) => sum + folder.files.length, 0);
        let done = 0;
        let reported = 0;
        const report = () => {
            self.postMessage({ type: "progress", done, total });
            reported = performance.now();
        };
        report();
        for (const [folderNumber, folder] of folders.entries()) {
            const before = done;
            const { paths, designs, errors, errorStarts } = await convertFolder(folder, data.fluff, data.crlf, () => {
                ++done;
                if (performance.now() - reported > 50) report();
            });
            done = before + folder.files.length;
            report();
            self.postMessage({ type: "folder", folderNumber, designs: paths, errors, errorStarts }, [errors.buffer]);
            // A bunch at a time, so that the page shows each bunch without a pause.
            for (let first = 0; first < designs.length; first += kDesignsPerMessage) {
                const bunch = designs.slice(first, first + kDesignsPerMessage);
                self.postMessage({ type: "designs", folderNumber, first, designs: bunch }, transferables(bunch));
            }
        }
        self.postMessage({ type: "done" });
    } catch (error) {
        self.postMessage(failed(error));
    }
};
