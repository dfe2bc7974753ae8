// Builds the page from src/ and the program's module (vorlis.mjs and vorlis.wasm):
//   OUT/index.html, app.js, worker.js, style.css, vorlis.wasm   the page to serve
//   OUT/csp.txt                          its Content-Security-Policy, for the server
//   OUT/vorlis.html                                           the same in one file
// node build.mjs --node-modules DIR --module vorlis.mjs --version X.Y.Z --out OUT
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync, copyFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const { values: options } = parseArgs({
    options: {
        "node-modules": { type: "string" },
        module: { type: "string" },
        version: { type: "string" },
        out: { type: "string" },
    },
});
const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, "src");
const require = createRequire(join(resolve(options["node-modules"]), "noop.js"));
const esbuild = require("esbuild");
const wasmPath = options.module.replace(/\.mjs$/, ".wasm");

// The two ways of loading the program and the worker: from the page's own files, or
// from text embedded in the one file.
function VirtualModules(single, workerSource) {
    const wasm = single
        ? `const base64 = ${JSON.stringify(readFileSync(wasmPath).toString("base64"))};
           export function loadWasm() {
               const text = atob(base64);
               const bytes = new Uint8Array(text.length);
               for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
               return WebAssembly.compile(bytes);
           }`
        : `export async function loadWasm() {
               const response = await fetch(new URL("vorlis.wasm", self.location.href));
               if (!response.ok) throw new Error("vorlis.wasm could not be loaded");
               return WebAssembly.compile(await response.arrayBuffer());
           }`;
    const worker = single
        ? `const source = ${JSON.stringify(workerSource ?? "")};
           export function createWorker() {
               return new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
           }`
        : `export function createWorker() { return new Worker("worker.js"); }`;
    return {
        name: "vorlis",
        setup(build) {
            build.onResolve({ filter: /^vorlis:/ }, (args) => ({ path: args.path, namespace: "vorlis" }));
            build.onLoad({ filter: /.*/, namespace: "vorlis" }, (args) => {
                if (args.path === "vorlis:module") return { contents: readFileSync(options.module, "utf8"), loader: "js", resolveDir: dirname(options.module) };
                if (args.path === "vorlis:wasm") return { contents: wasm, loader: "js" };
                if (args.path === "vorlis:worker") return { contents: worker, loader: "js" };
                return null;
            });
        },
    };
}

async function Bundle(entry, format, single, workerSource) {
    const result = await esbuild.build({
        entryPoints: [join(source, entry)],
        bundle: true,
        format,
        write: false,
        minify: true,
        legalComments: "inline", // the zip library's licence notice stays in the page
        target: ["es2022"],
        nodePaths: [options["node-modules"]],
        plugins: [VirtualModules(single, workerSource)],
        logOverride: { "empty-import-meta": "silent" }, // the module's own URL is never used
    });
    return result.outputFiles[0].text;
}

function Hash(text) {
    return `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
}

function Page(replacements) {
    let html = readFileSync(join(source, "index.html"), "utf8");
    for (const [key, value] of Object.entries(replacements)) html = html.replace(`@${key}@`, () => value);
    return html;
}

const css = readFileSync(join(source, "style.css"), "utf8");
const out = options.out;
mkdirSync(out, { recursive: true });

// The page to serve: its own files only, and a connection only to its own server (for
// vorlis.wasm).
const servedWorker = await Bundle("worker.js", "iife", false);
const servedApp = await Bundle("app.js", "esm", false);
writeFileSync(join(out, "worker.js"), servedWorker);
writeFileSync(join(out, "app.js"), servedApp);
writeFileSync(join(out, "style.css"), css);
copyFileSync(wasmPath, join(out, "vorlis.wasm"));
const servedPolicy = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; " +
    "style-src 'self'; connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'";
writeFileSync(join(out, "index.html"), Page({
    CSP: servedPolicy,
    VERSION: options.version,
    STYLE: '<link rel="stylesheet" href="style.css">',
    SCRIPT: '<script type="module" src="app.js"></script>',
}));
writeFileSync(join(out, "csp.txt"), servedPolicy + "\n"); // for a server that sends it as a header

// The one file: the module and the worker inside, no connection at all. A script or a
// style is allowed by its hash alone, the worker as the Blob the page makes of it.
const singleWorker = await Bundle("worker.js", "iife", true);
const singleApp = (await Bundle("app.js", "esm", true, singleWorker)).replaceAll("</script", "<\\/script");
const singlePolicy = `default-src 'none'; script-src ${Hash(singleApp)} 'wasm-unsafe-eval'; ` +
    `worker-src blob:; style-src ${Hash(css)}; connect-src 'none'; img-src 'none'; base-uri 'none'; form-action 'none'`;
writeFileSync(join(out, "vorlis.html"), Page({
    CSP: singlePolicy,
    VERSION: options.version,
    STYLE: `<style>${css}</style>`,
    SCRIPT: `<script type="module">${singleApp}</script>`,
}));
