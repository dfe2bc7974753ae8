// What the browser tests of every engine compare the page with: the designs they
// choose, and what the native and the Windows command-line programs make of them.
import { execFileSync } from "node:child_process";
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { join, relative } from "node:path";

// Every file below `root`, by its path relative to `base`, with "/" between folders.
export function filesBelow(root, base = root) {
    const files = [];
    for (const entry of readdirSync(root, { withFileTypes: true })) {
        const path = join(root, entry.name);
        if (entry.isDirectory()) files.push(...filesBelow(path, base));
        else files.push(relative(base, path).split("\\").join("/"));
    }
    return files.sort();
}

export function foldersWithDesigns(files) {
    return [...new Set(files.filter((file) => /\.hmp$/i.test(file)).map((file) => file.slice(0, file.lastIndexOf("/"))))];
}

// designs/examples (the three bundled ones), designs/generated/... (`generated` designs
// of the test maker) and designs/odd, in `options.work`/input; returns that folder.
export function makeDesigns(options, generated) {
    const root = join(options.work, "input");
    rmSync(options.work, { recursive: true, force: true });
    mkdirSync(join(root, "designs", "examples"), { recursive: true });
    for (const name of ["WARDEN.HMP", "KESTREL.HMP", "BULWARK.HMP"])
        cpSync(join(options.examples, name), join(root, "designs", "examples", name));
    execFileSync(options["designs-maker"], [join(root, "designs"), String(generated)]);
    return root;
}

function runWindowsProgram(options, args, cwd) {
    return execFileSync("sh", [options["wine-runner"], options.wine, options.wineserver, options["wine-prefix"],
        options["vorlis-exe"], ...args], { cwd, stdio: ["ignore", "pipe", "inherit"] });
}

// A copy of the designs in `input`, converted folder by folder by the native or the
// Windows program: { outputs: Map(path -> bytes), consoles: Map(folder -> bytes) }.
export function referenceRun(options, input, name, { fluff, windows }) {
    const root = join(options.work, name);
    cpSync(input, root, { recursive: true });
    const before = new Set(filesBelow(root));
    const consoles = new Map();
    for (const folder of foldersWithDesigns([...before])) {
        const fileSpec = windows ? `${folder.split("/").join("\\")}\\*.HMP` : `${folder}/*.HMP`;
        const args = fluff ? ["/t", fileSpec] : [fileSpec];
        consoles.set(folder, windows ? runWindowsProgram(options, args, root)
            : execFileSync(options.vorlis, args, { cwd: root, stdio: ["ignore", "pipe", "inherit"] }));
    }
    const outputs = new Map();
    for (const file of filesBelow(root)) if (!before.has(file)) outputs.set(file, readFileSync(join(root, file)));
    return { outputs, consoles };
}
