// Builds the page from src/ and the program's module (vorlis.mjs and vorlis.wasm):
//   OUT/index.html, app.js, conversion_worker.js, zip_worker.js, style.css,
//       vorlis.wasm                                               the page to serve,
//       manifest.webmanifest, icon-192.png, icon-512.png,
//       service_worker.js         which installs and works offline after one visit
//   OUT/csp.txt                          its Content-Security-Policy, for the server
//   OUT/vorlis.html                                           the same in one file
// Both pages end with the licences of what they hold besides the program: the zip
// library's (its package's LICENSE) and emscripten's runtime's (FILE: its LICENSE, or
// the copyright file of Debian's package).
// node build.mjs --node-modules DIR --module vorlis.mjs --version X.Y.Z
//                --emscripten-licence FILE --emscripten-version X.Y.Z --out OUT
import { createHash } from "node:crypto";
import { deflateSync } from "node:zlib";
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
        "emscripten-licence": { type: "string" },
        "emscripten-version": { type: "string" },
        out: { type: "string" },
    },
});
const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, "src");
const require = createRequire(join(resolve(options["node-modules"]), "noop.js"));
const esbuild = require("esbuild");
const wasmPath = options.module.replace(/\.mjs$/, ".wasm");

// The two ways of loading the program and the workers: from the page's own files, or
// from text embedded in the one file. `workerSources` holds the workers' bundles for
// the one file, by name.
function virtualModules(single, workerSources = {}) {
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
    const workerOf = (name) => single
        ? `new Worker(URL.createObjectURL(new Blob([${JSON.stringify(workerSources[name] ?? "")}], { type: "text/javascript" })))`
        : `new Worker(${JSON.stringify(`${name}.js`)})`;
    // A page opened from a file registers no service worker: it is there already. The
    // page's conversion worker is the pool of conversion_pool.js, whose threads are the
    // workers of conversion_worker.js.
    const offline = single ? "" : `if ("serviceWorker" in navigator) navigator.serviceWorker.register("service_worker.js").catch(() => {});`;
    const workers = `export { createConversionWorker } from "./conversion_pool.js";
                     export function createZipWorker() { return ${workerOf("zip_worker")}; }
                     export function registerOffline() { ${offline} }`;
    const threads = `export function createConversionThread() { return ${workerOf("conversion_worker")}; }`;
    return {
        name: "vorlis",
        setup(build) {
            build.onResolve({ filter: /^vorlis:/ }, (args) => ({ path: args.path, namespace: "vorlis" }));
            build.onLoad({ filter: /.*/, namespace: "vorlis" }, (args) => {
                if (args.path === "vorlis:module") return { contents: readFileSync(options.module, "utf8"), loader: "js", resolveDir: dirname(options.module) };
                if (args.path === "vorlis:wasm") return { contents: wasm, loader: "js" };
                if (args.path === "vorlis:workers") return { contents: workers, loader: "js", resolveDir: source };
                if (args.path === "vorlis:threads") return { contents: threads, loader: "js" };
                if (args.path === "vorlis:emscripten")
                    return { contents: `export const emscriptenVersion = ${JSON.stringify(options["emscripten-version"] ?? "")};`, loader: "js" };
                return null;
            });
        },
    };
}

async function bundle(entry, format, single, workerSources) {
    const result = await esbuild.build({
        entryPoints: [join(source, entry)],
        bundle: true,
        format,
        write: false,
        minify: true,
        legalComments: "inline", // the zip library's licence notice stays in the page
        target: ["es2022"],
        nodePaths: [options["node-modules"]],
        plugins: [virtualModules(single, workerSources)],
        logOverride: { "empty-import-meta": "silent" }, // the module's own URL is never used
    });
    return result.outputFiles[0].text;
}

function hash(text) {
    return `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
}

function page(replacements) {
    let html = readFileSync(join(source, "index.html"), "utf8");
    for (const [key, value] of Object.entries(replacements)) html = html.replace(`@${key}@`, () => value);
    return html;
}

function escapeHtml(text) {
    return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}

// The paragraphs of a Debian copyright file, each a Map of its fields' values, with
// the continuation lines as lines (a lone "." is an empty line).
function copyrightParagraphs(text) {
    return text.split(/\n[ \t]*\n/).map((paragraph) => {
        const fields = new Map();
        let name = null;
        for (const line of paragraph.split("\n")) {
            if (/^[ \t]/.test(line) && name !== null) {
                const rest = line.trim();
                fields.get(name).push(rest === "." ? "" : rest);
                continue;
            }
            const colon = line.indexOf(":");
            if (colon < 0) continue;
            name = line.slice(0, colon);
            fields.set(name, [line.slice(colon + 1).trim()].filter(Boolean));
        }
        return fields;
    });
}

// What the copyright file of Debian's package says of the files `files`: their
// copyright, the grant, and the text of each licence that it names.
function paragraphNotice(paragraphs, files, path) {
    const own = paragraphs.find((fields) => fields.get("Files")?.join(" ").trim() === files);
    if (!own) throw new Error(`${path}: no paragraph for the files ${files}`);
    const licence = own.get("License")[0];
    const parts = [`Copyright ${own.get("Copyright").join("\n")}`, ...(own.has("License-Grant") ? [own.get("License-Grant").join("\n")] : [])];
    for (const name of licence.split(/\s+(?:or|and)\s+/)) {
        const body = paragraphs.find((fields) => !fields.has("Files") && fields.get("License")?.[0] === name);
        if (!body) throw new Error(`${path}: no text of the licence ${name}`);
        parts.push(`${name}:\n${body.get("License").slice(1).join("\n")}`);
    }
    return parts.join("\n\n") + "\n";
}

// Emscripten's notice: its LICENSE as it is, or, from the copyright file of Debian's
// package, what it says of emscripten's own files ("Files: *") and of the C library
// (musl) that it compiles into the program, with the text of each licence named.
function emscriptenNotice(path) {
    const text = readFileSync(path, "utf8");
    if (!text.startsWith("Format:")) return text;
    const paragraphs = copyrightParagraphs(text);
    return `${paragraphNotice(paragraphs, "*", path)}\nIts C library, musl:\n\n${paragraphNotice(paragraphs, "system/lib/libc/musl/*", path)}`;
}

function licences() {
    const fflate = readFileSync(join(options["node-modules"], "fflate", "LICENSE"), "utf8");
    const emscripten = emscriptenNotice(options["emscripten-licence"]);
    return `<h3>fflate, which packs the zip</h3>
<pre>${escapeHtml(fflate)}</pre>
<h3>Emscripten, whose runtime runs the program in the browser</h3>
<pre>${escapeHtml(emscripten)}</pre>`;
}

// The page's icon as a PNG of `size` pixels square: a white V on the page's blue.
function iconPng(size) {
    const crcTable = Array.from({ length: 256 }, (_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        return c >>> 0;
    });
    const crc = (bytes) => {
        let c = 0xffffffff;
        for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
        return (c ^ 0xffffffff) >>> 0;
    };
    const chunk = (type, data) => {
        const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
        const length = Buffer.alloc(4);
        length.writeUInt32BE(data.length);
        const check = Buffer.alloc(4);
        check.writeUInt32BE(crc(body));
        return Buffer.concat([length, body, check]);
    };
    // How far the point (x, y) is from the segment from a to b.
    const distance = (x, y, [ax, ay], [bx, by]) => {
        const t = Math.max(0, Math.min(1, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)));
        return Math.hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay));
    };
    const rows = Buffer.alloc(size * (1 + size * 3));
    for (let y = 0; y < size; ++y) {
        rows[y * (1 + size * 3)] = 0; // no filter
        for (let x = 0; x < size; ++x) {
            const u = (x + 0.5) / size;
            const v = (y + 0.5) / size;
            const onV = Math.min(distance(u, v, [0.3, 0.3], [0.5, 0.72]), distance(u, v, [0.5, 0.72], [0.7, 0.3])) < 0.05;
            const at = y * (1 + size * 3) + 1 + x * 3;
            rows.set(onV ? [255, 255, 255] : [0x1f, 0x5f, 0xa8], at);
        }
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(size, 0);
    header.writeUInt32BE(size, 4);
    header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

const css = readFileSync(join(source, "style.css"), "utf8");
const licenceText = licences();
const out = options.out;
mkdirSync(out, { recursive: true });

// The page to serve: its own files only, and a connection only to its own server (for
// vorlis.wasm).
const workerNames = ["conversion_worker", "zip_worker"];
for (const name of workerNames) writeFileSync(join(out, `${name}.js`), await bundle(`${name}.js`, "iife", false));
writeFileSync(join(out, "app.js"), await bundle("app.js", "esm", false));
writeFileSync(join(out, "style.css"), css);
copyFileSync(wasmPath, join(out, "vorlis.wasm"));
copyFileSync(join(source, "manifest.webmanifest"), join(out, "manifest.webmanifest"));
for (const size of [192, 512]) writeFileSync(join(out, `icon-${size}.png`), iconPng(size));
const servedPolicy = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; " +
    "style-src 'self'; connect-src 'self'; img-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'none'";
writeFileSync(join(out, "index.html"), page({
    CSP: servedPolicy,
    VERSION: options.version,
    LICENCES: licenceText,
    STYLE: '<link rel="stylesheet" href="style.css">',
    HEAD: '<link rel="manifest" href="manifest.webmanifest">\n<link rel="icon" href="icon-192.png">',
    SCRIPT: '<script type="module" src="app.js"></script>',
}));
// The service worker keeps every file of the served page; its cache is named after
// their bytes, so that a new page replaces the old one.
const cachedFiles = ["./", "index.html", "app.js", ...workerNames.map((name) => `${name}.js`), "style.css",
    "vorlis.wasm", "manifest.webmanifest", "icon-192.png", "icon-512.png"];
const contents = createHash("sha256");
for (const name of cachedFiles.slice(1)) contents.update(readFileSync(join(out, name)));
writeFileSync(join(out, "service_worker.js"), readFileSync(join(source, "service_worker.js"), "utf8")
    .replace("@CACHE@", `vorlis-${options.version}-${contents.digest("hex").slice(0, 16)}`)
    .replace("@FILES@", () => JSON.stringify(cachedFiles)));
writeFileSync(join(out, "csp.txt"), servedPolicy + "\n"); // for a server that sends it as a header

// The one file: the module and the workers inside, no connection at all. A script or a
// style is allowed by its hash alone, a worker as the Blob the page makes of it.
const singleWorkers = {};
for (const name of workerNames) singleWorkers[name] = await bundle(`${name}.js`, "iife", true);
const singleApp = (await bundle("app.js", "esm", true, singleWorkers)).replaceAll("</script", "<\\/script");
const singlePolicy = `default-src 'none'; script-src ${hash(singleApp)} 'wasm-unsafe-eval'; ` +
    `worker-src blob:; style-src ${hash(css)}; connect-src 'none'; img-src 'none'; base-uri 'none'; form-action 'none'`;
writeFileSync(join(out, "vorlis.html"), page({
    CSP: singlePolicy,
    VERSION: options.version,
    LICENCES: licenceText,
    STYLE: `<style>${css}</style>`,
    HEAD: "",
    SCRIPT: `<script type="module">${singleApp}</script>`,
}));
