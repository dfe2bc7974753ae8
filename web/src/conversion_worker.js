// The engine: runs the program itself, one fresh instance per folder, as a user would
// run it in that folder's parent: vorlis [/t] "FOLDER/*.HMP". The page's main thread
// only shows what comes back.
//
// In:  { type: "files", folder, files: [{ name, bytes }] }, as many as the page sends,
//      a folder's in a row; then { type: "convert", fluff, crlf }
// Out: { type: "progress", done, total }, repeatedly while the batch runs;
//      { type: "designs", folderNumber, first, designs: [{ name, console, mtf, txt }] },
//      the results of the designs from `first` on of the folder sent as number
//      `folderNumber` (0 for the first), in the order sent;
//      { type: "done", errors } with the bytes of standard error, or
//      { type: "failed", message }.
// And the zip of a batch's outputs, in a worker of its own:
// In:  { type: "zip-files", files: [{ path, bytes }] }, as many as the page sends; then
//      { type: "zip" }
// Out: { type: "zipped", bytes }, or { type: "failed", message }.
import { zipSync } from "fflate";
import createVorlis from "vorlis:module";
import { loadWasm } from "vorlis:wasm";
import { withCrLf, splitConsole, ByteSink } from "./batch.js";

const kWorkDirectory = "/work"; // the folders are written below it, as the user's are
const kDesignsPerMessage = 200;

let compiled = null; // the WebAssembly module, compiled once, instantiated per folder

// A new instance of the program whose standard output and standard error land in
// `output` and `errors`, byte for byte.
async function NewProgram(output, errors) {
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

// Counts designs as the program closes their inputs, so that the progress bar moves
// while one long run is going on.
function CountClosedInputs(FS, inputPaths, onClosed) {
    const close = FS.close;
    FS.close = (stream) => {
        const path = stream.path;
        const result = close(stream);
        if (inputPaths.has(path)) onClosed();
        return result;
    };
}

function ReadIfThere(FS, path) {
    try {
        return FS.readFile(path);
    } catch {
        return null;
    }
}

async function ConvertFolder({ folder, files }, fluff, crlf, errors, onDesignDone) {
    const output = new ByteSink();
    const program = await NewProgram(output, errors);
    const FS = program.FS;
    const folderPath = folder === "" ? kWorkDirectory : `${kWorkDirectory}/${folder}`;
    FS.mkdirTree(folderPath);
    const inputPaths = new Set();
    for (const file of files) {
        const path = `${folderPath}/${file.name}`;
        FS.writeFile(path, new Uint8Array(file.bytes));
        file.bytes = null; // the module's file system has its own copy
        inputPaths.add(path);
    }
    CountClosedInputs(FS, inputPaths, onDesignDone);
    FS.chdir(kWorkDirectory);
    const args = fluff ? ["/t"] : [];
    args.push(folder === "" ? "*.HMP" : `${folder}/*.HMP`);
    program.callMain(args);

    const prefix = folder === "" ? "" : `${folder}/`;
    const sections = splitConsole(output.bytes(), files.map((file) => prefix + file.name));
    return files.map((file, index) => {
        const stem = `${folderPath}/${file.name.slice(0, -4)}`; // the last four characters go
        const mtf = ReadIfThere(FS, `${stem}.MTF`);
        const txt = fluff ? ReadIfThere(FS, `${stem}.TXT`) : null;
        return {
            name: file.name,
            console: sections[index],
            mtf: mtf && crlf ? withCrLf(mtf) : mtf,
            txt: txt && crlf ? withCrLf(txt) : txt,
        };
    });
}

function Failed(error) {
    return { type: "failed", message: String(error && error.message || error) };
}

function Transferables(designs) {
    const buffers = [];
    for (const design of designs)
        for (const bytes of [design.console, design.mtf, design.txt])
            if (bytes) buffers.push(bytes.buffer);
    return buffers;
}

const folders = []; // what the page has sent: [{ folder, files: [{ name, bytes }] }]
const zipFiles = {}; // the outputs to zip, by their paths in the zip

self.onmessage = async ({ data }) => {
    if (data.type === "zip-files") {
        for (const file of data.files) zipFiles[file.path] = file.bytes;
        return;
    }
    if (data.type === "zip") {
        try {
            const bytes = zipSync(zipFiles, { level: 6 });
            self.postMessage({ type: "zipped", bytes }, [bytes.buffer]);
        } catch (error) {
            self.postMessage(Failed(error));
        }
        return;
    }
    if (data.type === "files") {
        if (folders.at(-1)?.folder !== data.folder) folders.push({ folder: data.folder, files: [] });
        folders.at(-1).files.push(...data.files);
        return;
    }
    if (data.type !== "convert") return;
    try {
        const total = folders.reduce((sum, folder) => sum + folder.files.length, 0);
        const errors = new ByteSink(); // standard error of every run: nothing, normally
        let done = 0;
        let reported = 0;
        const report = () => {
            self.postMessage({ type: "progress", done, total });
            reported = performance.now();
        };
        report();
        for (const [folderNumber, folder] of folders.entries()) {
            const before = done;
            const designs = await ConvertFolder(folder, data.fluff, data.crlf, errors, () => {
                ++done;
                if (performance.now() - reported > 50) report();
            });
            done = before + folder.files.length;
            report();
            // A bunch at a time, so that the page shows each bunch without a pause.
            for (let first = 0; first < designs.length; first += kDesignsPerMessage) {
                const bunch = designs.slice(first, first + kDesignsPerMessage);
                self.postMessage({ type: "designs", folderNumber, first, designs: bunch }, Transferables(bunch));
            }
        }
        self.postMessage({ type: "done", errors: errors.bytes().slice() });
    } catch (error) {
        self.postMessage(Failed(error));
    }
};
