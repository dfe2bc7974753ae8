// The page in headless Chromium, served from 127.0.0.1 and opened from disk as the one
// file vorlis.html: every output that it offers is compared, byte for byte, with what
// the native program (LF) and the Windows program under Wine (CR LF) write for the
// same designs, run over the same folders as a user would run them.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, cpSync, mkdirSync, readdirSync, readFileSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import { convertChosen, convertInPage, downloadAll, downloadBytes, launchChromium, npmPackages } from "./page_driver.mjs";
import { startServer } from "./static_server.mjs";

const { values: options } = parseArgs({
    options: Object.fromEntries(["node-modules", "page", "chromium", "vorlis", "designs-maker", "vorlis-exe",
        "wine-runner", "wine", "wineserver", "wine-prefix", "examples", "work"].map((name) => [name, { type: "string" }])),
});
const { playwright, fflate } = npmPackages(options["node-modules"]);
const kGenerated = 200;
const work = options.work;

// --- The designs and what the command-line programs make of them ------------------

// Every file below `root`, by its path relative to `base`, with "/" between folders.
function filesBelow(root, base = root) {
    const files = [];
    for (const entry of readdirSync(root, { withFileTypes: true })) {
        const path = join(root, entry.name);
        if (entry.isDirectory()) files.push(...filesBelow(path, base));
        else files.push(relative(base, path).split("\\").join("/"));
    }
    return files.sort();
}

function foldersWithDesigns(files) {
    return [...new Set(files.filter((file) => /\.hmp$/i.test(file)).map((file) => file.slice(0, file.lastIndexOf("/"))))];
}

// designs/examples (the three bundled ones), designs/generated/... and designs/odd.
function makeDesigns() {
    const root = join(work, "input");
    rmSync(work, { recursive: true, force: true });
    mkdirSync(join(root, "designs", "examples"), { recursive: true });
    for (const name of ["WARDEN.HMP", "KESTREL.HMP", "BULWARK.HMP"])
        cpSync(join(options.examples, name), join(root, "designs", "examples", name));
    execFileSync(options["designs-maker"], [join(root, "designs"), String(kGenerated)]);
    return root;
}

function runWindowsProgram(args, cwd) {
    return execFileSync("sh", [options["wine-runner"], options.wine, options.wineserver, options["wine-prefix"],
        options["vorlis-exe"], ...args], { cwd, stdio: ["ignore", "pipe", "inherit"] });
}

// A copy of the designs, converted folder by folder by the native or the Windows
// program: { outputs: Map(path -> bytes), consoles: Map(folder -> bytes) }.
function referenceRun(input, name, { fluff, windows }) {
    const root = join(work, name);
    cpSync(input, root, { recursive: true });
    const before = new Set(filesBelow(root));
    const consoles = new Map();
    for (const folder of foldersWithDesigns([...before])) {
        const fileSpec = windows ? `${folder.split("/").join("\\")}\\*.HMP` : `${folder}/*.HMP`;
        const args = fluff ? ["/t", fileSpec] : [fileSpec];
        consoles.set(folder, windows ? runWindowsProgram(args, root)
            : execFileSync(options.vorlis, args, { cwd: root, stdio: ["ignore", "pipe", "inherit"] }));
    }
    const outputs = new Map();
    for (const file of filesBelow(root)) if (!before.has(file)) outputs.set(file, readFileSync(join(root, file)));
    return { outputs, consoles };
}

function decode(bytes) {
    return new TextDecoder("windows-1252").decode(bytes);
}

// The part of a folder's console that belongs to one design: its path line up to the
// next path line of a design of that folder.
function consoleSection(console, folder, designs, path) {
    const text = decode(console);
    const start = text.indexOf(`<${path}>\n`);
    assert.ok(start >= 0, `no path line for ${path}`);
    let end = text.length;
    for (const other of designs) {
        if (!other.startsWith(`${folder}/`) || other === path) continue;
        const at = text.indexOf(`<${other}>\n`, start + 1);
        if (at > start && at < end) end = at;
    }
    return text.slice(start, end);
}

function assertSameFiles(actual, expected, what) {
    assert.deepEqual(Object.keys(actual).sort(), [...expected.keys()].sort(), `${what}: the same files`);
    for (const [path, bytes] of expected)
        assert.ok(Buffer.from(actual[path]).equals(bytes), `${what}: ${path} differs`);
}

// --- The browser --------------------------------------------------------------------

let input;
let designPaths; // every file chosen, relative to `input`
const references = {};
let browser;
let server;
let outside; // a server that the page must never reach
const targets = {};

before(async () => {
    input = makeDesigns();
    designPaths = filesBelow(input);
    for (const fluff of [false, true]) {
        references[`lf${fluff}`] = referenceRun(input, `native-${fluff ? "t" : "plain"}`, { fluff, windows: false });
        references[`crlf${fluff}`] = referenceRun(input, `windows-${fluff ? "t" : "plain"}`, { fluff, windows: true });
    }
    const policy = readFileSync(join(options.page, "csp.txt"), "utf8").trim();
    server = await startServer(options.page, { "Content-Security-Policy": policy });
    outside = await startServer(null);
    browser = await launchChromium(playwright, options.chromium);
    targets.served = { url: `${server.origin}/index.html`, own: (url) => url.startsWith(`${server.origin}/`) };
    const file = pathToFileURL(join(options.page, "vorlis.html")).href;
    targets.file = { url: file, own: (url) => url === file };
});

after(async () => {
    await browser?.close();
    await server?.close();
    await outside?.close();
});

// A fresh page of `target` that records every request that is not one of its own
// files (a Blob or data URL the page made itself is its own) and every script error.
async function openPage(target, viewport = { width: 1280, height: 900 }, initScript = null) {
    const context = await browser.newContext({ acceptDownloads: true, viewport });
    if (initScript) await context.addInitScript(initScript);
    const foreign = [];
    const errors = [];
    const own = (url) => target.own(url) || url.startsWith("blob:") || url.startsWith("data:");
    await context.route("**/*", (route) => {
        if (own(route.request().url())) return route.continue();
        foreign.push(route.request().url());
        return route.abort();
    });
    context.on("request", (request) => { if (!own(request.url())) foreign.push(request.url()); });
    const page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(target.url);
    return { context, page, foreign, errors };
}

async function checkProgressAtEnd(page, total) {
    const bar = page.getByRole("progressbar", { name: "Designs converted" });
    assert.equal(await bar.getAttribute("aria-valuemax"), String(total));
    assert.equal(await bar.getAttribute("aria-valuenow"), String(total));
    assert.equal(await bar.evaluate((element) => element.value === element.max), true);
}

function rowLocator(page, path) {
    const exactly = new RegExp(`^${path.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`);
    return page.locator(".result", { has: page.locator(".path", { hasText: exactly }) });
}

// The row of a design, found as a visitor finds it in a long list.
async function findRow(page, path) {
    await page.getByLabel("Find a design").fill(path);
    return rowLocator(page, path);
}

function skippedRow(page, path) {
    return page.locator("#skipped").locator(".result", { hasText: path });
}

for (const targetName of ["served", "file"]) {
    describe(`the page ${targetName === "served" ? "served from 127.0.0.1" : "opened from disk as vorlis.html"}`, () => {
        for (const fluff of [false, true]) {
            for (const crlf of [false, true]) {
                test(`a folder of designs, ${fluff ? "with" : "without"} /t, ${crlf ? "CR LF" : "LF"}`, async () => {
                    const { context, page, foreign, errors } = await openPage(targets[targetName]);
                    // The program's "*.HMP" takes every name ending in .HMP in any letter
                    // case; README.txt alone is skipped.
                    const designs = designPaths.filter((path) => /\.hmp$/i.test(path));
                    const requestsBefore = server.requests.length;
                    const status = await convertInPage(page, "Choose a folder", join(input, "designs"), { fluff, crlf });
                    assert.equal(status, `Converted ${designs.length} designs.`);
                    assert.equal(await page.locator("#chosen").textContent(),
                        `${designPaths.length} files chosen: ${designs.length} designs, 1 skipped.`);
                    await checkProgressAtEnd(page, designPaths.length);
                    const reference = references[`${crlf ? "crlf" : "lf"}${fluff}`];

                    if (!fluff && !crlf) {
                        // A page of 100 rows at a time, in the order of the paths.
                        const pageText = page.locator("#page-text");
                        assert.equal(await pageText.textContent(), `Designs 1 to 100 of ${designs.length}, page 1 of 3.`);
                        assert.equal(await page.locator("#results .result").count(), 100);
                        assert.equal(await page.locator("#results .path").first().textContent(), designs[0]);
                        await page.getByRole("button", { name: "Next page" }).click();
                        assert.equal(await pageText.textContent(), `Designs 101 to 200 of ${designs.length}, page 2 of 3.`);
                        assert.equal(await page.locator("#results .path").first().textContent(), designs[100]);
                        // None of these designs fails: no console has a failure line.
                        const failure = /^(Input|Output|Text) File .*(Fail|Is Input File)$/m;
                        for (const console of reference.consoles.values()) assert.doesNotMatch(decode(console), failure);
                        await page.getByLabel("Only designs with a failure").check();
                        assert.equal(await pageText.textContent(), "No designs to show.");
                        await page.getByLabel("Only designs with a failure").uncheck();
                        await page.getByLabel("Find a design").fill("GENERATED/LEFT/");
                        assert.equal(await pageText.textContent(), "Designs 1 to 50 of 50, page 1 of 1.");
                    }

                    const converting = server.requests.slice(requestsBefore);
                    const zip = await downloadAll(page, fflate);
                    assert.equal(zip.name, "vorlis-outputs.zip");
                    assertSameFiles(zip.files, reference.outputs, "the zip");
                    if (targetName === "served") {
                        // The zip's worker loads the zip library alone: nothing of the
                        // program is asked for again.
                        assert.ok(converting.includes("/conversion_worker.js") && converting.includes("/vorlis.wasm"), String(converting));
                        assert.deepEqual(server.requests.slice(requestsBefore + converting.length), ["/zip_worker.js"]);
                    }

                    // One design's own downloads, and its console as the program wrote it.
                    const warden = await findRow(page, "designs/examples/WARDEN.HMP");
                    const mtf = await downloadBytes(page, warden.getByRole("button", { name: "Download WARDEN.MTF" }));
                    assert.equal(mtf.name, "WARDEN.MTF");
                    assert.ok(mtf.bytes.equals(reference.outputs.get("designs/examples/WARDEN.MTF")));
                    assert.equal(await warden.getByRole("button", { name: "Download WARDEN.TXT" }).count(), fluff ? 1 : 0);
                    if (!crlf) {
                        const console = references[`lf${fluff}`].consoles.get("designs/examples");
                        await warden.getByText("Console").click();
                        await warden.locator("pre", { hasText: "<designs/examples/WARDEN.HMP>" }).waitFor(); // filled when opened
                        assert.equal(await warden.locator("pre").textContent(),
                            consoleSection(console, "designs/examples", designs, "designs/examples/WARDEN.HMP"));
                    }

                    // A damaged design and a file that holds no design are converted all
                    // the same (their outputs are in the zip above), and the row says so
                    // with the program's warnings: both end before their last slot code;
                    // a file whose name does not end in .HMP is skipped.
                    for (const path of ["designs/odd/DAMAGED.HMP", "designs/odd/notes.hmp"]) {
                        const outcome = await (await findRow(page, path)).locator(".outcome").textContent();
                        assert.match(outcome, /^converted with warnings: the file ends after \d+ bytes; the fields after it read as zero/, path);
                    }
                    assert.equal(await skippedRow(page, "designs/odd/README.txt").locator(".outcome").textContent(),
                        "skipped: not matched by designs/odd/*.HMP");

                    assert.deepEqual(foreign, []);
                    assert.deepEqual(errors, []);
                    await context.close();
                });
            }
        }

        test("chosen files without a folder, and a drop of files", async () => {
            const { context, page, foreign, errors } = await openPage(targets[targetName]);
            const files = ["WARDEN.HMP", "KESTREL.HMP"].map((name) => join(input, "designs", "examples", name));
            const status = await convertInPage(page, "Choose designs", [...files, join(input, "designs", "odd", "README.txt")],
                { fluff: true, crlf: false });
            assert.equal(status, "Converted 2 designs.");
            await checkProgressAtEnd(page, 3);
            const zip = await downloadAll(page, fflate);
            const reference = references.lftrue.outputs;
            const expected = new Map(["WARDEN.MTF", "WARDEN.TXT", "KESTREL.MTF", "KESTREL.TXT"]
                .map((name) => [name, reference.get(`designs/examples/${name}`)]));
            assertSameFiles(zip.files, expected, "lone files");
            assert.equal(await skippedRow(page, "README.txt").locator(".outcome").textContent(), "skipped: not matched by *.HMP");

            // Files dropped onto the page are chosen as the picker chooses them.
            const bytes = readFileSync(files[0]).toString("base64");
            await page.evaluate((base64) => {
                const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
                const transfer = new DataTransfer();
                transfer.items.add(new File([data], "DROPPED.HMP"));
                transfer.items.add(new File(["x"], "notes.doc"));
                document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
            }, bytes);
            await page.waitForFunction(() => document.getElementById("chosen").textContent === "2 files chosen.");
            await page.getByRole("button", { name: "Convert", exact: true }).click();
            await page.waitForFunction(() => document.getElementById("status").textContent === "Converted 1 design.");
            const dropped = await downloadBytes(page, page.getByRole("button", { name: "Download DROPPED.MTF" }));
            assert.ok(dropped.bytes.equals(reference.get("designs/examples/WARDEN.MTF")));

            assert.deepEqual(foreign, []);
            assert.deepEqual(errors, []);
            await context.close();
        });

        test("a chosen file that the browser can no longer read is that design's failure, and the rest converts", async () => {
            // Chosen, then changed or removed on disk before Convert: the browser refuses
            // to read either. Beside them a hidden name and a folder without designs,
            // which the program's "*.HMP" does not take.
            const root = join(work, `unreadable-${targetName}`, "designs");
            rmSync(root, { recursive: true, force: true });
            mkdirSync(join(root, "notes"), { recursive: true });
            for (const name of ["WARDEN.HMP", "KESTREL.HMP", "BULWARK.HMP"])
                cpSync(join(input, "designs", "examples", name), join(root, name));
            writeFileSync(join(root, ".hidden.HMP"), readFileSync(join(root, "WARDEN.HMP")));
            writeFileSync(join(root, "notes", "README.txt"), "Not a design.\n");
            const { context, page, errors } = await openPage(targets[targetName]);
            await page.getByLabel("Choose a folder").setInputFiles(root);
            await page.waitForFunction(() => document.getElementById("chosen").textContent === "5 files chosen.");
            appendFileSync(join(root, "KESTREL.HMP"), "changed");
            unlinkSync(join(root, "BULWARK.HMP"));
            await page.getByLabel("Write fluff text (/t)").setChecked(false);
            await page.getByLabel("Unix (LF)").check();
            const status = await convertChosen(page);
            assert.equal(status, 'Converted 3 designs; 2 with a failure. The program also said: vorlis: no file matches "designs/notes/*.HMP"');

            // The program could not open them: an I/O error, and the browser's reason.
            for (const path of ["designs/KESTREL.HMP", "designs/BULWARK.HMP"]) {
                const found = await findRow(page, path);
                const outcome = await found.locator(".outcome").textContent();
                // Standard error's line names the file whose open failed.
                const told = `"${path}": Input File Open Fail: I/O error; the browser could not read the file: `;
                assert.ok(outcome.startsWith(told) && outcome.length > told.length, `${path}: ${outcome}`);
                assert.equal(await found.locator(".files button").count(), 0, path);
                assert.equal(await found.getAttribute("class"), "result failed");
            }
            const warden = await findRow(page, "designs/WARDEN.HMP");
            assert.equal(await warden.locator(".outcome").textContent(), "converted");
            const mtf = await downloadBytes(page, warden.getByRole("button", { name: "Download WARDEN.MTF" }));
            assert.ok(mtf.bytes.equals(references.lffalse.outputs.get("designs/examples/WARDEN.MTF")));
            assert.equal(await skippedRow(page, "designs/.hidden.HMP").locator(".outcome").textContent(),
                "skipped: not matched by designs/*.HMP");
            assert.equal(await skippedRow(page, "designs/notes/README.txt").locator(".outcome").textContent(),
                'skipped: not converted; the program said: vorlis: no file matches "designs/notes/*.HMP"');

            // The controls are back: the batch can be converted again, its outputs saved.
            await page.getByLabel("Find a design").fill("");
            await page.getByLabel("Only designs with a failure").check();
            assert.equal(await page.locator("#results .result").count(), 2);
            for (const control of [page.getByRole("button", { name: "Convert", exact: true }),
                page.getByRole("button", { name: "Download all (.zip)" }), page.getByLabel("Choose a folder")])
                assert.equal(await control.isEnabled(), true, String(control));
            const zip = await downloadAll(page, fflate);
            assert.deepEqual(Object.keys(zip.files), ["designs/WARDEN.MTF"]);
            assert.deepEqual(errors, []);
            await context.close();
        });

        test("a conversion worker that stops ends the run with its message and gives the controls back", async () => {
            // Every worker of the page stops as it starts, as one that runs out of memory does.
            const { context, page } = await openPage(targets[targetName], undefined, () => {
                const Real = window.Worker;
                window.Worker = class extends Real {
                    constructor(...args) {
                        super(...args);
                        setTimeout(() => this.dispatchEvent(new ErrorEvent("error", { message: "out of memory" })), 0);
                    }
                };
            });
            const status = await convertInPage(page, "Choose designs", [join(input, "designs", "examples", "WARDEN.HMP")],
                { fluff: false, crlf: false });
            assert.equal(status, "The conversion stopped: out of memory");
            assert.equal(await page.getByRole("button", { name: "Convert", exact: true }).isEnabled(), true);
            assert.equal(await page.getByLabel("Choose designs", { exact: true }).isEnabled(), true);
            assert.equal(await page.getByRole("button", { name: "Download all (.zip)" }).isEnabled(), false);
            await context.close();
        });

        test("the licences of the zip library and of emscripten's runtime are in the page", async () => {
            const { context, page } = await openPage(targets[targetName]);
            const licences = page.locator("details#licences");
            await licences.locator("summary", { hasText: "Licences" }).click();
            const texts = await licences.locator("pre").allTextContents();
            assert.equal(texts.length, 2);
            assert.equal(texts[0], readFileSync(join(options["node-modules"], "fflate", "LICENSE"), "utf8"));
            // emscripten's LICENSE, or what Debian's copyright file says of it
            assert.match(texts[1], /Emscripten Authors/i);
            assert.match(texts[1], /MIT license/);
            assert.match(texts[1], /University of Illinois\/NCSA Open Source License/);
            assert.match(texts[1], /Permission is hereby granted, free of charge/);
            assert.equal(await licences.locator("h3").count(), 2);
            await context.close();
        });

        test("Save beside the designs writes every output into the folder picked, beside its design", async () => {
            // The browser's folder picker, with a folder in memory named as the one chosen:
            // what the page writes is read back from it.
            const { context, page, errors } = await openPage(targets[targetName], undefined, () => {
                const Folder = (name) => {
                    const entries = new Map();
                    return {
                        kind: "directory", name, entries,
                        async getDirectoryHandle(child, { create }) {
                            if (!entries.has(child) && create) entries.set(child, Folder(child));
                            return entries.get(child);
                        },
                        async getFileHandle(child, { create }) {
                            if (!entries.has(child) && create) entries.set(child, { kind: "file", bytes: null });
                            const file = entries.get(child);
                            return { async createWritable() {
                                const parts = [];
                                return { async write(bytes) { parts.push(bytes); }, async close() { file.bytes = new Blob(parts); } };
                            } };
                        },
                    };
                };
                window.pickedFolder = Folder("examples");
                window.showDirectoryPicker = async () => window.pickedFolder;
            });
            await convertInPage(page, "Choose a folder", join(input, "designs", "examples"), { fluff: true, crlf: true });
            await page.getByRole("button", { name: "Save beside the designs" }).click();
            await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Saved"));
            assert.equal(await page.locator("#status").textContent(), "Saved 6 files into the folder examples.");
            const saved = await page.evaluate(async () => {
                const files = {};
                const visit = async (folder, prefix) => {
                    for (const [name, entry] of folder.entries) {
                        if (entry.kind === "directory") await visit(entry, `${prefix}${name}/`);
                        else files[prefix + name] = [...new Uint8Array(await entry.bytes.arrayBuffer())];
                    }
                };
                await visit(window.pickedFolder, "");
                return files;
            });
            const expected = new Map([...references.crlftrue.outputs]
                .filter(([path]) => path.startsWith("designs/examples/"))
                .map(([path, bytes]) => [path.slice("designs/examples/".length), bytes]));
            assertSameFiles(saved, expected, "saved beside");
            assert.deepEqual(errors, []);
            await context.close();
        });

        test("no connection leaves the page: its policy blocks one from the page and from a worker", async () => {
            const { context, page } = await openPage(targets[targetName]);
            await context.unroute("**/*"); // so that only the page's own policy stands in the way
            const target = `${outside.origin}/leak`;
            const fromPage = await page.evaluate((url) => fetch(url).then(() => "sent", () => "blocked"), target);
            const fromWorker = await page.evaluate((url) => new Promise((resolve) => {
                const code = `fetch(${JSON.stringify(url)}).then(() => postMessage("sent"), () => postMessage("blocked"))`;
                let worker;
                try {
                    worker = new Worker(URL.createObjectURL(new Blob([code], { type: "text/javascript" })));
                } catch {
                    resolve("no worker");
                    return;
                }
                worker.onmessage = (event) => resolve(event.data);
                worker.onerror = () => resolve("no worker");
            }), target);
            assert.equal(fromPage, "blocked");
            assert.notEqual(fromWorker, "sent");
            assert.deepEqual(outside.requests, []);
            await context.close();
        });

        test("every control is named and reached by the keyboard, and the page fits 320 px", async () => {
            const { context, page } = await openPage(targets[targetName], { width: 320, height: 640 });
            await convertInPage(page, "Choose a folder", join(input, "designs", "examples"), { fluff: true, crlf: false });
            const controls = [
                page.getByLabel("Choose designs", { exact: true }),
                page.getByLabel("Choose a folder"),
                page.getByLabel("Write fluff text (/t)"),
                page.getByRole("radio", { name: "Unix (LF)" }), // the group's tab stop: it is checked
                page.getByRole("button", { name: "Convert", exact: true }),
                page.getByRole("button", { name: "Download all (.zip)" }),
                page.getByLabel("Find a design"),
                page.getByLabel("Only designs with a failure"),
                page.getByRole("button", { name: "Download WARDEN.MTF" }),
                page.getByRole("button", { name: "Download WARDEN.TXT" }),
                page.locator("#licences > summary"),
            ];
            for (const control of controls) assert.equal(await control.count(), 1, String(control));
            const ids = await Promise.all(controls.map((control) => control.evaluate((element) => {
                element.dataset.probe = Math.random().toString(36).slice(2);
                return element.dataset.probe;
            })));
            const reached = new Set();
            await page.locator("body").click({ position: { x: 1, y: 1 } });
            for (let i = 0; i < 60; ++i) {
                await page.keyboard.press("Tab");
                const probe = await page.evaluate(() => document.activeElement?.dataset?.probe ?? null);
                if (probe) reached.add(probe);
            }
            for (const [i, id] of ids.entries()) assert.ok(reached.has(id), `${controls[i]} is not reached by Tab`);
            // Within the group of line ends the arrow keys move the choice.
            await page.getByRole("radio", { name: "Unix (LF)" }).focus();
            await page.keyboard.press("ArrowUp");
            assert.equal(await page.getByRole("radio", { name: "Windows (CR LF)" }).isChecked(), true);
            // Nothing is wider than the screen: no sideways scrolling.
            assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 320));
            await context.close();
        });
    });
}
