// The engine: runs the program itself, one fresh instance per folder, as a user would
// run it in that folder's parent: vorlis [/t] "FOLDER/*.HMP". The page's main thread
// only shows what comes back.
//
// In:  { type: "convert", fluff, crlf, folders: [{ folder, files: [{ name, bytes }] }] }
// Out: { type: "progress", done, total }, repeatedly while the batch runs;
//      { type: "folder", folder, designs: [{ name, console, mtf, txt }], errors } per folder;
//      { type: "done" }, or { type: "failed", message }.
import createVorlis from "vorlis:module";
import { loadWasm } from "vorlis:wasm";
import { withCrLf, splitConsole, ByteSink } from "./batch.js";

const kWorkDirectory = "/work"; // the folders are written below it, as the user's are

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
        locateFile: (name) => name, // never used: the module comes in compiled
        stdout: (byte) => output.push(byte),
        stderr: (byte) => errors.push(byte),
        print: () => {},
        printErr: () => {},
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

async function ConvertFolder({ folder, files }, fluff, crlf, onDesignDone) {
    const output = new ByteSink();
    const errors = new ByteSink();
    const program = await NewProgram(output, errors);
    const FS = program.FS;
    const folderPath = folder === "" ? kWorkDirectory : `${kWorkDirectory}/${folder}`;
    FS.mkdirTree(folderPath);
    const inputPaths = new Set();
    for (const file of files) {
        const path = `${folderPath}/${file.name}`;
        FS.writeFile(path, new Uint8Array(file.bytes));
        inputPaths.add(path);
    }
    CountClosedInputs(FS, inputPaths, onDesignDone);
    FS.chdir(kWorkDirectory);
    const args = fluff ? ["/t"] : [];
    args.push(folder === "" ? "*.HMP" : `${folder}/*.HMP`);
    program.callMain(args);

    const prefix = folder === "" ? "" : `${folder}/`;
    const sections = splitConsole(output.bytes(), files.map((file) => prefix + file.name));
    const designs = files.map((file, index) => {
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
    return { designs, errors: errors.bytes().slice() };
}

function Transferables(designs) {
    const buffers = [];
    for (const design of designs)
        for (const bytes of [design.console, design.mtf, design.txt])
            if (bytes) buffers.push(bytes.buffer);
    return buffers;
}

self.onmessage = async ({ data }) => {
    if (data.type !== "convert") return;
    try {
        const total = data.folders.reduce((sum, folder) => sum + folder.files.length, 0);
        let done = 0;
        let reported = 0;
        const report = () => {
            self.postMessage({ type: "progress", done, total });
            reported = performance.now();
        };
        report();
        for (const folder of data.folders) {
            const before = done;
            const result = await ConvertFolder(folder, data.fluff, data.crlf, () => {
                ++done;
                if (performance.now() - reported > 50) report();
            });
            done = before + folder.files.length;
            self.postMessage({ type: "folder", folder: folder.folder, ...result },
                [...Transferables(result.designs), result.errors.buffer]);
            report();
        }
        self.postMessage({ type: "done" });
    } catch (error) {
        self.postMessage({ type: "failed", message: String(error && error.message || error) });
    }
};
