// The page in headless Chromium, served from 127.0.0.1 and opened from disk as the one
// file vorlis.html: every output that it offers is compared, byte for byte, with what
// the native program (LF) and the Windows program under Wine (CR LF) write for the
// same designs, run over the same folders as a user would run them.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { appendFileSync, cpSync, mkdirSync, readFileSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import { parseCsv } from "./csv.mjs";
import { filesBelow, foldersWithDesigns, makeDesigns, referenceRun } from "./reference_runs.mjs";
import { convertChosen, convertInPage, downloadAll, downloadBytes, launchChromium, npmPackages, runEnd } from "./page_driver.mjs";
import { startServer } from "./static_server.mjs";

const { values: options } = parseArgs({
    options: Object.fromEntries(["node-modules", "page", "chromium", "vorlis", "designs-maker", "vorlis-exe",
        "wine-runner", "wine", "wineserver", "wine-prefix", "examples", "work"].map((name) => [name, { type: "string" }])),
});
const { playwright, fflate, axeSource } = npmPackages(options["node-modules"]);
const kGenerated = 200;
const work = options.work;

// --- The designs and what the command-line programs make of them ------------------

// Whether the program built from this source warns on standard error of a design that
// ends before its last field: where it does not yet, the tests of its warnings skip.
function programWarns() {
    const folder = join(work, "warns-probe");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "EMPTY.HMP"), "");
    const run = spawnSync(options.vorlis, ["EMPTY.HMP"], { cwd: folder, encoding: "utf8" });
    return run.stderr.includes('vorlis: "EMPTY.HMP": warning: the file ends after 0 bytes; the fields after it read as zero');
}

let warnsProbed = null;
function programWarnsOnce() {
    mkdirSync(work, { recursive: true });
    warnsProbed ??= programWarns();
    return warnsProbed;
}

// The line that the program writes for a design cut short after `size` bytes.
function endsEarly(path, size) {
    return `"${path}": warning: the file ends after ${size} bytes; the fields after it read as zero`;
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
let warns; // whether the program warns (see programWarns)
const references = {};
let browser;
let server;
let outside; // a server that the page must never reach
const targets = {};

before(async () => {
    input = makeDesigns(options, kGenerated);
    designPaths = filesBelow(input);
    warns = programWarnsOnce();
    for (const fluff of [false, true]) {
        references[`lf${fluff}`] = referenceRun(options, input, `native-${fluff ? "t" : "plain"}`, { fluff, windows: false });
        references[`crlf${fluff}`] = referenceRun(options, input, `windows-${fluff ? "t" : "plain"}`, { fluff, windows: true });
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
// A served page registers its service worker only where a test asks for it
// (`serviceWorkers: "allow"`), so that the others see every request reach the server.
async function openPage(target, viewport = { width: 1280, height: 900 }, initScript = null, more = {}) {
    const context = await browser.newContext({ acceptDownloads: true, viewport, serviceWorkers: "block", ...more });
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

// For a page's init script: the conversion worker's messages after its first bunch of
// designs wait until the test calls window.releaseWorker(), so that a run stays under
// way, its first folder shown, for as long as the test needs.
function holdWorker() {
    const Real = window.Worker;
    const held = [];
    let holding = true;
    // The conversion's threads answer for runs of files; the first run (the first
    // folder's) comes through, every other is held back until released.
    window.Worker = class extends Real {
        set onmessage(handler) {
            super.onmessage = (event) => {
                const run = event.data?.run;
                if (holding && typeof run === "number" && run !== 0) {
                    held.push(() => handler(event));
                    return;
                }
                handler(event);
            };
        }
    };
    window.releaseWorker = () => {
        holding = false;
        for (const deliver of held.splice(0)) deliver();
    };
}

// A drop of `what` ("files" or "text") onto the element that `selector` finds.
function dropOnto(page, selector, what) {
    return page.evaluate(([selector, what]) => {
        const transfer = new DataTransfer();
        if (what === "files") transfer.items.add(new File(["x"], "LATE.HMP"));
        else transfer.setData("text/plain", "designs/examples");
        document.querySelector(selector).dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [selector, what]);
}

// The times at which the status changed, from now on (for window.statusChanges).
function watchStatus(page) {
    return page.evaluate(() => {
        window.statusChanges = [];
        new MutationObserver(() => window.statusChanges.push([performance.now(), document.getElementById("status").textContent]))
            .observe(document.getElementById("status"), { childList: true, characterData: true, subtree: true });
    });
}

async function axeViolations(page, when) {
    for (const scheme of ["light", "dark"]) {
        await page.emulateMedia({ colorScheme: scheme });
        const found = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] }))
            .violations.map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(" ")).join(", ")}`));
        assert.deepEqual(found, [], `axe ${when}, ${scheme} scheme`);
    }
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
                    // The program warns of the two designs in odd/ that end early and of
                    // the codes without a name in every fifth generated design (2 each).
                    const warned = warns ? 2 + kGenerated / 5 : 0;
                    assert.equal(status, `Converted ${designs.length} designs: ${designs.length - warned} converted, ` +
                        `${warned} converted with warnings, 0 failed; 1 file skipped.`);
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
                        await page.getByLabel("Only designs with a failure or a warning").check();
                        assert.equal(await pageText.textContent(), warned ? `Designs 1 to ${warned} of ${warned}, page 1 of 1.` : "No designs to show.");
                        await page.getByLabel("Only designs with a failure or a warning").uncheck();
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
                    const mtf = await downloadBytes(page, warden.getByRole("button", { name: "Download designs/examples/WARDEN.MTF" }));
                    assert.equal(mtf.name, "WARDEN.MTF");
                    assert.ok(mtf.bytes.equals(reference.outputs.get("designs/examples/WARDEN.MTF")));
                    assert.equal(await warden.getByRole("button", { name: "Download designs/examples/WARDEN.TXT" }).count(), fluff ? 1 : 0);
                    if (!crlf) {
                        const console = references[`lf${fluff}`].consoles.get("designs/examples");
                        await warden.getByText("Console").click();
                        await warden.locator("pre", { hasText: "<designs/examples/WARDEN.HMP>" }).waitFor(); // filled when opened
                        assert.equal(await warden.locator("pre").textContent(),
                            consoleSection(console, "designs/examples", designs, "designs/examples/WARDEN.HMP"));
                    }

                    // A damaged design and a file that holds no design are converted all
                    // the same (their outputs are in the zip above), and the row gives the
                    // program's warning that the file ends early, in a colour of its own;
                    // a file whose name does not end in .HMP is skipped.
                    for (const path of ["designs/odd/DAMAGED.HMP", "designs/odd/notes.hmp"]) {
                        const row = await findRow(page, path);
                        const outcome = await row.locator(".outcome").textContent();
                        if (!warns) {
                            assert.equal(outcome, "converted", path);
                            continue;
                        }
                        const size = readFileSync(join(input, path)).length;
                        assert.ok(outcome.startsWith(`converted with warnings: ${endsEarly(path, size)}`), `${path}: ${outcome}`);
                        assert.equal(await row.getAttribute("class"), "result warned");
                        assert.notEqual(await row.locator(".outcome").evaluate((e) => getComputedStyle(e).color),
                            await row.locator(".path").evaluate((e) => getComputedStyle(e).color));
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
            assert.equal(status, "Converted 2 designs: 2 converted, 0 converted with warnings, 0 failed; 1 file skipped.");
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
            assert.equal(await convertChosen(page), "Converted 1 design: 1 converted, 0 converted with warnings, 0 failed; 1 file skipped.");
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
            assert.equal(status, "Converted 3 designs: 1 converted, 0 converted with warnings, 2 failed; 2 files skipped. " +
                'The program also said: vorlis: no file matches "designs/notes/*.HMP"');

            // The program could not open them: an I/O error, and the browser's reason.
            for (const path of ["designs/KESTREL.HMP", "designs/BULWARK.HMP"]) {
                const found = await findRow(page, path);
                const outcome = await found.locator(".outcome").textContent();
                // Standard error's line names the file whose open failed.
                const told = `failed: "${path}": Input File Open Fail: I/O error; the browser could not read the file: `;
                assert.ok(outcome.startsWith(told) && outcome.length > told.length, `${path}: ${outcome}`);
                assert.equal(await found.locator(".files button").count(), 0, path);
                assert.equal(await found.getAttribute("class"), "result failed");
            }
            const warden = await findRow(page, "designs/WARDEN.HMP");
            assert.equal(await warden.locator(".outcome").textContent(), "converted");
            const mtf = await downloadBytes(page, warden.getByRole("button", { name: "Download designs/WARDEN.MTF" }));
            assert.ok(mtf.bytes.equals(references.lffalse.outputs.get("designs/examples/WARDEN.MTF")));
            assert.equal(await skippedRow(page, "designs/.hidden.HMP").locator(".outcome").textContent(),
                "skipped: not matched by designs/*.HMP");
            assert.equal(await skippedRow(page, "designs/notes/README.txt").locator(".outcome").textContent(),
                'skipped: not converted; the program said: vorlis: no file matches "designs/notes/*.HMP"');

            // The controls are back: the batch can be converted again, its outputs saved.
            await page.getByLabel("Find a design").fill("");
            await page.getByLabel("Only designs with a failure or a warning").check();
            assert.equal(await page.locator("#results .result").count(), 2);
            for (const control of [page.getByRole("button", { name: "Convert", exact: true }),
                page.getByRole("button", { name: "Download all (.zip)" }), page.getByLabel("Choose a folder")])
                assert.equal(await control.isEnabled(), true, String(control));
            const zip = await downloadAll(page, fflate);
            assert.deepEqual(Object.keys(zip.files), ["designs/WARDEN.MTF"]);

            // The report lists the failed designs and the skipped files with their lines.
            const csv = await downloadBytes(page, page.getByRole("button", { name: "Download report (.csv)" }));
            assert.equal(csv.name, "vorlis-report.csv");
            const records = parseCsv(csv.bytes.toString("utf8"));
            assert.deepEqual(records[0], ["path", "outcome", "line"]);
            assert.deepEqual(records.slice(1).map(([path, outcome]) => [path, outcome]), [
                ["designs/.hidden.HMP", "skipped"], ["designs/BULWARK.HMP", "failed"], ["designs/BULWARK.HMP", "failed"],
                ["designs/KESTREL.HMP", "failed"], ["designs/KESTREL.HMP", "failed"], ["designs/notes/README.txt", "skipped"]]);
            assert.equal(records[1][2], "not matched by designs/*.HMP");
            assert.equal(records[2][2], '"designs/BULWARK.HMP": Input File Open Fail: I/O error');
            assert.ok(records[3][2].startsWith("the browser could not read the file: "), records[3][2]);
            assert.equal(records[6][2], 'not converted; the program said: vorlis: no file matches "designs/notes/*.HMP"');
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

        test("Cancel ends a run within a second and keeps what is done; a drop during the run is refused with a word", async () => {
            const { context, page, errors } = await openPage(targets[targetName], undefined, holdWorker);
            // One live region for the screen reader, whatever happens.
            assert.equal(await page.locator('[aria-live], [role="status"], [role="alert"], [role="log"]').count(), 1);
            await page.getByLabel("Choose a folder").setInputFiles(join(input, "designs"));
            await page.getByLabel("Write fluff text (/t)").setChecked(false);
            await page.getByLabel("Unix (LF)").check();
            const chosenText = await page.locator("#chosen").textContent();
            await watchStatus(page);
            await page.getByRole("button", { name: "Convert", exact: true }).click();
            // Convert is off during the run: the focus is on Cancel.
            assert.equal(await page.evaluate(() => document.activeElement.id), "cancel");
            // The first folder (examples) is converted, the rest held back.
            await rowLocator(page, "designs/examples/WARDEN.HMP").locator(".outcome", { hasText: /^converted$/ }).waitFor();
            await dropOnto(page, "body", "files");
            await page.waitForFunction(() => document.getElementById("status").textContent.includes("not taken"), null, { timeout: 1500 });
            assert.equal(await page.locator("#chosen").textContent(), chosenText);

            const pressed = Date.now();
            await page.getByRole("button", { name: "Cancel" }).click();
            const status = await runEnd(page, 1000);
            assert.ok(Date.now() - pressed < 1000, `${Date.now() - pressed} ms`);
            assert.equal(status, `Cancelled after 3 of ${designPaths.length} files: 3 designs: 3 converted, ` +
                "0 converted with warnings, 0 failed. The files dropped during the run were not taken: drop them again once it is over.");
            assert.equal(await page.evaluate(() => document.activeElement.id), "convert");
            assert.equal(await (await findRow(page, "designs/generated/G0000.HMP")).locator(".outcome").textContent(),
                "not converted: the run was cancelled");
            // What was done is kept: the first folder's outputs.
            const zip = await downloadAll(page, fflate);
            assert.equal(await page.evaluate(() => document.activeElement.id), "download-all");
            const expected = new Map([...references.lffalse.outputs].filter(([path]) => path.startsWith("designs/examples/")));
            assertSameFiles(zip.files, expected, "a cancelled run");
            for (const control of [page.getByRole("button", { name: "Convert", exact: true }), page.getByLabel("Choose a folder")])
                assert.equal(await control.isEnabled(), true, String(control));
            // The status changed at most once a second during the run, and once at its end.
            // (A change is seen a little after the page made it, when the page's task ends.)
            const all = await page.evaluate(() => window.statusChanges);
            const changes = all.slice(0, all.findIndex(([, text]) => text.startsWith("Cancelled")) + 1);
            assert.ok(changes.length >= 2, JSON.stringify(all));
            const early = changes.findIndex(([at], i) => i > 0 && at - changes[i - 1][0] < 900);
            assert.ok(early === -1 || early === changes.length - 1, `changes: ${JSON.stringify(changes)}`);
            assert.deepEqual(errors, []);
            await context.close();
        });

        test("output names that collide: the first design in the order converted keeps the name, the later fails on it", async () => {
            // WARDEN.HMP, then WARDEN.hmp (the same MTF name) and Warden.HMP (the same to
            // Windows and macOS), in the byte order of their names.
            const root = join(work, `collide-${targetName}`, "c");
            rmSync(root, { recursive: true, force: true });
            mkdirSync(root, { recursive: true });
            const examples = join(input, "designs", "examples");
            cpSync(join(examples, "WARDEN.HMP"), join(root, "WARDEN.HMP"));
            cpSync(join(examples, "KESTREL.HMP"), join(root, "WARDEN.hmp"));
            cpSync(join(examples, "BULWARK.HMP"), join(root, "Warden.HMP"));
            const { context, page, errors } = await openPage(targets[targetName]);
            const status = await convertInPage(page, "Choose a folder", root, { fluff: false, crlf: false });
            assert.equal(status, "Converted 3 designs: 1 converted, 0 converted with warnings, 2 failed; " +
                "2 output names written already for another design.");
            // The program itself refuses the MTF name that it wrote already, before it reads
            // the design: no sheet. The name that only letter case tells apart is the page's
            // refusal of a design that the program converted: its sheet stays.
            for (const [path, output, sheets] of [["c/WARDEN.hmp", "c/WARDEN.MTF", 0], ["c/Warden.HMP", "c/Warden.MTF", 1]]) {
                const row = await findRow(page, path);
                const outcome = await row.locator(".outcome").textContent();
                assert.ok(outcome.startsWith(`failed: "${output}": Output File Open Fail`) && outcome.includes("written already for"), outcome);
                assert.equal(await row.locator(".files button[data-output]").count(), 0, path);
                assert.equal(await row.getByRole("button", { name: `Sheet of ${path}` }).count(), sheets, path);
            }
            const first = await findRow(page, "c/WARDEN.HMP");
            assert.equal(await first.locator(".outcome").textContent(), "converted");
            assert.match(await first.locator(".note").textContent(),
                /Its c\/WARDEN\.MTF is kept; c\/Warden\.HMP would write c\/Warden\.MTF too \(the same name to Windows and macOS, which fold letter case\)\./);
            const warden = references.lffalse.outputs.get("designs/examples/WARDEN.MTF");
            const mtf = await downloadBytes(page, first.getByRole("button", { name: "Download c/WARDEN.MTF" }));
            assert.ok(mtf.bytes.equals(warden));
            const zip = await downloadAll(page, fflate);
            assertSameFiles(zip.files, new Map([["c/WARDEN.MTF", warden]]), "the zip of colliding names");

            // A drop that carries no files changes nothing, on the list or in "Find a design".
            await page.getByLabel("Find a design").fill("");
            const before = [await page.locator("#chosen").textContent(), await page.locator("#results .result").count()];
            await dropOnto(page, "#find", "text");
            await dropOnto(page, "#results", "text");
            assert.deepEqual([await page.locator("#chosen").textContent(), await page.locator("#results .result").count()], before);

            // The results say when they are no longer those of the options ticked.
            const stale = page.locator("#stale");
            assert.equal(await stale.isVisible(), false);
            await page.getByLabel("Write fluff text (/t)").check();
            assert.equal(await stale.textContent(), "These results are of the options of their run (without /t, LF), " +
                "not of those ticked now (with /t, LF): press Convert for those.");
            assert.equal(await page.locator("#status").textContent(), await stale.textContent());
            await page.getByLabel("Write fluff text (/t)").uncheck();
            assert.equal(await stale.isVisible(), false);
            assert.deepEqual(errors, []);
            await context.close();
        });

        test("the console: path lines as UTF-8, the designs' texts as Windows-1252, the whole console as the program wrote it", async () => {
            // A name outside ASCII, and a design whose name has a Windows-1252 u umlaut (0xFC).
            const parent = join(work, `console-${targetName}`);
            rmSync(parent, { recursive: true, force: true });
            mkdirSync(join(parent, "u"), { recursive: true });
            cpSync(join(input, "designs", "generated", "G0000.HMP"), join(parent, "u", "Übermäßig.HMP"));
            cpSync(join(input, "designs", "examples", "WARDEN.HMP"), join(parent, "u", "WARDEN.HMP"));
            const { context, page, errors } = await openPage(targets[targetName]);
            await convertInPage(page, "Choose a folder", join(parent, "u"), { fluff: true, crlf: false });
            const row = await findRow(page, "u/Übermäßig.HMP");
            await row.getByText("Console").click();
            const pre = row.locator("pre");
            await pre.locator("text=Grün 0000").first().waitFor();
            assert.ok((await pre.textContent()).startsWith("<u/Übermäßig.HMP>\n"));
            assert.equal(await pre.getAttribute("tabindex"), "0"); // it scrolls: reached by the keyboard

            const console = await downloadBytes(page, page.getByRole("button", { name: "Download console (.txt)" }));
            assert.equal(console.name, "vorlis-console.txt");
            const native = execFileSync(options.vorlis, ["/t", "u/*.HMP"], { cwd: parent, stdio: ["ignore", "pipe", "ignore"] });
            assert.ok(console.bytes.equals(native), "the whole console differs from the native program's");
            assert.deepEqual(errors, []);
            await context.close();
        });

        test("axe finds no violation before, during and after a run, in the light and the dark scheme", async () => {
            const { context, page, errors } = await openPage(targets[targetName], undefined, holdWorker, { bypassCSP: true });
            await page.addScriptTag({ content: axeSource });
            await axeViolations(page, "on opening");
            await page.getByLabel("Choose a folder").setInputFiles(join(input, "designs"));
            await axeViolations(page, "once chosen");
            await page.getByRole("button", { name: "Convert", exact: true }).click();
            await rowLocator(page, "designs/examples/WARDEN.HMP").locator(".outcome", { hasText: /^converted$/ }).waitFor();
            await axeViolations(page, "during a run");
            await page.evaluate(() => window.releaseWorker());
            await runEnd(page);
            await (await findRow(page, "designs/odd/DAMAGED.HMP")).getByText("Console").click();
            await page.getByLabel("Find a design").fill("");
            await page.getByLabel("Write fluff text (/t)").setChecked(!(await page.getByLabel("Write fluff text (/t)").isChecked()));
            assert.equal(await page.locator("#stale").isVisible(), true);
            await axeViolations(page, "after a run");
            assert.deepEqual(errors, []);
            await context.close();
        });

        test("a design that ends early or is empty converts with the program's warning", { skip: !programWarnsOnce() && "the program does not warn of a design that ends early yet" }, async () => {
            const root = join(work, `warnings-${targetName}`, "w");
            rmSync(root, { recursive: true, force: true });
            mkdirSync(root, { recursive: true });
            const warden = readFileSync(join(input, "designs", "examples", "WARDEN.HMP"));
            writeFileSync(join(root, "EMPTY.HMP"), "");
            writeFileSync(join(root, "CUT.HMP"), warden.subarray(0, 300));
            writeFileSync(join(root, "WARDEN.HMP"), warden);
            const { context, page, errors } = await openPage(targets[targetName]);
            const status = await convertInPage(page, "Choose a folder", root, { fluff: false, crlf: false });
            assert.equal(status, "Converted 3 designs: 1 converted, 2 converted with warnings, 0 failed.");
            for (const [path, size] of [["w/EMPTY.HMP", 0], ["w/CUT.HMP", 300]]) {
                const row = await findRow(page, path);
                assert.equal(await row.getAttribute("class"), "result warned");
                const outcome = await row.locator(".outcome").textContent();
                assert.ok(outcome.startsWith("converted with warnings: ") && outcome.includes(endsEarly(path, size)), outcome);
                assert.equal(await row.getByRole("button", { name: `Download ${path.replace(".HMP", ".MTF")}` }).count(), 1);
            }
            await page.getByLabel("Find a design").fill("");
            await page.getByLabel("Only designs with a failure or a warning").check();
            assert.deepEqual(await page.locator("#results .path").allTextContents(), ["w/CUT.HMP", "w/EMPTY.HMP"]);
            const csv = parseCsv((await downloadBytes(page, page.getByRole("button", { name: "Download report (.csv)" }))).bytes.toString("utf8"));
            for (const [path, size] of [["w/CUT.HMP", 300], ["w/EMPTY.HMP", 0]])
                assert.ok(csv.some((record) => record[0] === path && record[1] === "converted with warnings" && record[2] === endsEarly(path, size)), path);
            assert.deepEqual(errors, []);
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
            // Taken from Debian's copyright file, the notice names the C library too.
            if (texts[1].startsWith("Copyright "))
                assert.match(texts[1], /\nIts C library, musl:\n\nCopyright [^]*Rich Felker/, "the C library compiled in");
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
                                return { async write(bytes) { parts.push(bytes); }, async close() { await window.saveGate; file.bytes = new Blob(parts); } };
                            } };
                        },
                    };
                };
                window.pickedFolder = Folder("examples");
                // The first file stays open until the test lets it close.
                window.saveGate = new Promise((resolve) => { window.openSaveGate = resolve; });
                window.showDirectoryPicker = async () => window.pickedFolder;
            });
            await convertInPage(page, "Choose a folder", join(input, "designs", "examples"), { fluff: true, crlf: true });
            // Which folder to pick: the one that the designs were chosen from.
            assert.equal(await page.locator("#save-hint").textContent(),
                "Save beside the designs asks for a folder: pick examples, the folder that you chose the designs from.");
            const save = page.getByRole("button", { name: "Save beside the designs" });
            await save.click();
            // While it writes, nothing else starts, and the bar counts the files.
            await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Saving"));
            assert.equal(await page.getByRole("button", { name: "Convert", exact: true }).isEnabled(), false);
            assert.equal(await save.getAttribute("aria-disabled"), "true");
            assert.equal(await page.evaluate(() => document.activeElement.id), "save-beside");
            assert.equal(await page.locator("#progress-label").textContent(), "Files saved: 0 of 6 files");
            await save.dispatchEvent("click"); // a second writer does not start
            await page.evaluate(() => window.openSaveGate());
            await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Saved"));
            assert.equal(await page.locator("#status").textContent(), "Saved 6 files into the folder examples.");
            assert.equal(await page.locator("#progress-label").textContent(), "Files saved: 6 of 6 files");
            assert.equal(await page.getByRole("button", { name: "Convert", exact: true }).isEnabled(), true);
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
                page.getByLabel("Only designs with a failure or a warning"),
                page.getByRole("button", { name: "Download console (.txt)" }),
                page.getByRole("button", { name: "Download report (.csv)" }),
                page.getByRole("button", { name: "Download examples/WARDEN.MTF" }),
                page.getByRole("button", { name: "Download examples/WARDEN.TXT" }),
                page.locator("#licences > summary"),
            ];
            for (const control of controls) assert.equal(await control.count(), 1, String(control));
            const ids = await Promise.all(controls.map((control) => control.evaluate((element) => {
                element.dataset.probe = Math.random().toString(36).slice(2);
                return element.dataset.probe;
            })));
            const reached = new Set();
            await page.locator("body").click({ position: { x: 1, y: 1 } });
            for (let i = 0; i < 80; ++i) {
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

// --- The catalogue and the sheets -------------------------------------------------

const kCatalogueColumns = ["Chassis", "Model", "Mass", "Tech base", "Era", "Rules level", "Walk MP", "Jump MP",
    "Heat sinks", "Armor", "Weapons", "Cost", "Outcome"];
const kArmorLines = ["LA", "RA", "LT", "RT", "CT", "HD", "LL", "RL", "RTL", "RTR", "RTC"];
const kCatalogueDesigns = 40;

// 40 generated designs, in generated/ and two folders below it, each converted by the
// native program: for each design (by its path, relative to the folder's parent) its
// MTF text, its part of the console and its lines on standard error.
let catalogueInput = null;
function catalogueReference() {
    if (catalogueInput) return catalogueInput;
    const root = join(work, "catalogue");
    rmSync(root, { recursive: true, force: true });
    mkdirSync(root, { recursive: true });
    execFileSync(options["designs-maker"], [root, String(kCatalogueDesigns)]);
    const paths = filesBelow(join(root, "generated")).map((path) => `generated/${path}`);
    const designs = new Map();
    for (const folder of foldersWithDesigns(paths)) {
        const run = spawnSync(options.vorlis, [`${folder}/*.HMP`], { cwd: root });
        const inFolder = paths.filter((path) => path.slice(0, path.lastIndexOf("/")) === folder);
        for (const path of inFolder) {
            const stderr = run.stderr.toString("utf8").split("\n").filter((line) => line.startsWith(`vorlis: "${path}": `));
            designs.set(path, {
                mtf: decode(readFileSync(join(root, `${path.slice(0, -4)}.MTF`))),
                trace: consoleSection(run.stdout, folder, inFolder, path),
                warned: stderr.some((line) => line.includes(": warning: ")),
                failed: stderr.some((line) => !line.includes(": warning: ")),
            });
        }
    }
    catalogueInput = { root, paths: [...designs.keys()].sort(), designs };
    return catalogueInput;
}

function mtfValue(mtf, name) {
    const match = mtf.match(new RegExp(`^${name}:(.*)$`, "m"));
    assert.ok(match, `no ${name} line`);
    return match[1];
}

function traceValue(trace, name) {
    const match = trace.match(new RegExp(`^${name}:\\s?(.*)$`, "m"));
    assert.ok(match, `no ${name} line in the trace`);
    return match[1];
}

function mtfArmor(mtf) {
    return Object.fromEntries(kArmorLines.map((line) => [line, Number(mtfValue(mtf, `${line} Armor`))]));
}

// The catalogue's record of a design as the native program's MTF file and trace say it.
function expectedRecord({ mtf, trace, warned, failed }) {
    const armor = Object.values(mtfArmor(mtf)).reduce((sum, points) => sum + points, 0);
    return [traceValue(trace, "Mech Name"), traceValue(trace, "Model Name"), mtfValue(mtf, "Mass"),
        mtfValue(mtf, "TechBase"), mtfValue(mtf, "Era"), mtfValue(mtf, "Rules Level"), mtfValue(mtf, "Walk MP"),
        mtfValue(mtf, "Jump MP"), mtfValue(mtf, "Heat Sinks").split(" ")[0], String(armor), mtfValue(mtf, "Weapons"),
        traceValue(trace, "Cost"), failed ? "failed" : warned ? "converted with warnings" : "converted"];
}

// The MTF file's slot sections: { "Left Arm": [12 names], ... }.
function mtfSlots(mtf) {
    const slots = {};
    for (const location of ["Left Arm", "Right Arm", "Left Torso", "Right Torso", "Center Torso", "Head", "Left Leg", "Right Leg"]) {
        const lines = mtf.split("\n");
        const at = lines.indexOf(`${location}:`);
        assert.ok(at >= 0, `no slots of ${location}`);
        slots[location] = lines.slice(at + 1, at + 13);
    }
    return slots;
}

async function downloadCatalogue(page) {
    const { name, bytes } = await downloadBytes(page, page.getByRole("button", { name: "Download catalogue (.csv)" }));
    assert.equal(name, "vorlis-catalogue.csv");
    return parseCsv(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
}

async function convertCatalogue(page) {
    const { root } = catalogueReference();
    const status = await convertInPage(page, "Choose a folder", join(root, "generated"), { fluff: false, crlf: false });
    assert.match(status, new RegExp(`^Converted ${kCatalogueDesigns} designs: `));
}

describe("the catalogue and the sheets", () => {
    test("the catalogue's CSV is what the native program's MTF files and trace say of 40 designs", async () => {
        const { paths, designs } = catalogueReference();
        const { context, page, errors } = await openPage(targets.file);
        await convertCatalogue(page);
        const section = page.getByRole("region", { name: "Catalogue" });
        assert.equal(await page.getByRole("heading", { name: "Catalogue" }).count(), 1);
        const headers = await page.locator("#catalogue thead th .name").allTextContents();
        assert.deepEqual(headers, kCatalogueColumns);
        for (const name of kCatalogueColumns)
            assert.equal(await page.getByRole("columnheader", { name }).getByRole("button", { name }).count(), 1, name);
        assert.ok(await section.count() >= 1);
        // In the list's order (the paths'), before any sort.
        const records = await downloadCatalogue(page);
        assert.deepEqual(records[0], kCatalogueColumns);
        assert.deepEqual(records.slice(1), paths.map((path) => expectedRecord(designs.get(path))));
        // Some designs carry a text above 127 in their names, which the CSV holds as UTF-8.
        assert.ok(records.some((record) => record[0].startsWith("Grün ")));
        assert.ok(records.some((record) => record[12] === "converted with warnings"));
        // The table's first page shows the same, the cost with its thousands.
        const firstRow = await page.locator("#catalogue-body tr").first().locator("td").allTextContents();
        const expectedFirst = expectedRecord(designs.get(paths[0]));
        expectedFirst[11] = Number(expectedFirst[11]).toLocaleString("en-US");
        assert.deepEqual(firstRow, expectedFirst);
        // "Find a design" narrows the catalogue as it does the list.
        await page.getByLabel("Find a design").fill("generated/left/");
        const left = paths.filter((path) => path.startsWith("generated/left/"));
        assert.equal(await page.locator("#catalogue-body tr").count(), left.length);
        assert.deepEqual((await downloadCatalogue(page)).slice(1), left.map((path) => expectedRecord(designs.get(path))));
        assert.deepEqual(errors, []);
        await context.close();
    });

    test("each header sorts its column, numbers as numbers, ascending and then descending", async () => {
        const { context, page } = await openPage(targets.file);
        await convertCatalogue(page);
        const costHeader = page.getByRole("columnheader", { name: "Cost" });
        const sortBy = page.getByRole("button", { name: "Cost", exact: true });
        assert.equal(await costHeader.getAttribute("aria-sort"), null);
        await sortBy.click();
        assert.equal(await costHeader.getAttribute("aria-sort"), "ascending");
        const costs = (await downloadCatalogue(page)).slice(1).map((record) => Number(record[11]));
        const ascending = [...costs].sort((a, b) => a - b);
        assert.deepEqual(costs, ascending);
        // The costs are such that the order of their texts is another.
        assert.notDeepEqual([...costs].map(String).sort(), ascending.map(String));
        const shown = await page.locator("#catalogue-body tr td:nth-child(12)").allTextContents();
        assert.deepEqual(shown.map((text) => Number(text.replaceAll(",", ""))), ascending.slice(0, shown.length));
        await sortBy.click();
        assert.equal(await costHeader.getAttribute("aria-sort"), "descending");
        assert.deepEqual((await downloadCatalogue(page)).slice(1).map((record) => Number(record[11])), [...ascending].reverse());
        // Another column: the sort moves to it, ascending, and the first leaves its own.
        await page.getByRole("button", { name: "Chassis", exact: true }).click();
        assert.equal(await page.getByRole("columnheader", { name: "Chassis" }).getAttribute("aria-sort"), "ascending");
        assert.equal(await costHeader.getAttribute("aria-sort"), null);
        const chassis = (await downloadCatalogue(page)).slice(1).map((record) => record[0]);
        assert.deepEqual(chassis, [...chassis].sort((a, b) => a.localeCompare(b, "en", { sensitivity: "base" })));
        await context.close();
    });

    for (const [kind, path, quad] of [["biped", "generated/G0000.HMP", false], ["quad", "generated/G0002.HMP", true]]) {
        test(`a ${kind}'s sheet shows every armor value of its MTF file, its weapons and slots, and closes with Escape`, async () => {
            const { designs } = catalogueReference();
            const { mtf, trace } = designs.get(path);
            assert.equal(mtfValue(mtf, "Config"), quad ? "Quad" : "Biped");
            const { context, page, errors } = await openPage(targets.file, { width: 320, height: 640 }, null, { bypassCSP: true });
            await page.addScriptTag({ content: axeSource });
            await convertCatalogue(page);
            const row = await findRow(page, path);
            const button = row.getByRole("button", { name: `Sheet of ${path}` });
            await button.click();
            const name = `${traceValue(trace, "Mech Name")} ${traceValue(trace, "Model Name")}`;
            const dialog = page.getByRole("dialog", { name });
            assert.equal(await dialog.isVisible(), true);
            const picture = dialog.getByRole("img");
            assert.equal(await picture.count(), 1);
            const armor = mtfArmor(mtf);
            const front = { "Left Arm": "LA", "Right Arm": "RA", "Left Torso": "LT", "Right Torso": "RT",
                "Center Torso": "CT", "Head": "HD", "Left Leg": "LL", "Right Leg": "RL" };
            const rear = { "Left Torso": "RTL", "Right Torso": "RTR", "Center Torso": "RTC" };
            for (const [location, line] of Object.entries(front)) {
                const group = picture.locator(`g[data-location="${location}"]`);
                assert.equal(await group.locator("text.front").textContent(), String(armor[line]), location);
                if (rear[location]) assert.equal(await group.locator("text.rear").textContent(), `R ${armor[rear[location]]}`, location);
                else assert.equal(await group.locator("text.rear").count(), 0, location);
            }
            const labels = await picture.locator("text.label").allTextContents();
            assert.deepEqual(labels, quad ? ["FLL", "FRL", "LT", "RT", "CT", "HD", "RLL", "RRL"] : ["LA", "RA", "LT", "RT", "CT", "HD", "LL", "RL"]);
            // The text alternative says every value in words.
            const alternative = await picture.evaluate((svg) => svg.querySelector("title").textContent);
            assert.ok(alternative.includes(`${quad ? "Front Left Leg (Left Arm)" : "Left Arm"} ${armor.LA}`), alternative);
            assert.ok(alternative.includes(`Center Torso ${armor.CT} front and ${armor.RTC} rear`), alternative);
            assert.ok(alternative.includes("Internal structure is not stored in the design file."));
            // The weapons as the MTF file lists them, and every slot of every location.
            const weapons = mtf.split("\n").slice(mtf.split("\n").indexOf(`Weapons:${mtfValue(mtf, "Weapons")}`) + 1,
                mtf.split("\n").indexOf(`Weapons:${mtfValue(mtf, "Weapons")}`) + 1 + Number(mtfValue(mtf, "Weapons")));
            const weaponRows = await dialog.locator("table tbody tr").evaluateAll((rows) => rows.map((tr) =>
                [...tr.cells].map((cell) => cell.textContent)));
            assert.deepEqual(weaponRows.map(([count, weapon, location, ammo]) =>
                `${count} ${weapon}, ${location}${ammo ? `, Ammo:${ammo}` : ""}`), weapons);
            const slots = mtfSlots(mtf);
            const grid = await dialog.locator(".slot-location").evaluateAll((sections) => sections.map((section) =>
                [section.querySelector("h4").textContent, [...section.querySelectorAll("li")].map((li) => li.textContent)]));
            assert.deepEqual(grid.map(([heading, items]) => [heading.replace(/^.* \((.*)\)$/, "$1"), items]), Object.entries(slots));
            // It fits a 320-pixel screen, and axe finds nothing wrong with it open.
            assert.ok(await dialog.evaluate((element) => element.getBoundingClientRect().right <= 320));
            assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 320));
            await axeViolations(page, `with the ${kind}'s sheet open`);
            // Escape closes it, and the focus is back on its button.
            await page.keyboard.press("Escape");
            assert.equal(await dialog.isVisible(), false);
            assert.equal(await button.evaluate((element) => element === document.activeElement), true);
            assert.deepEqual(errors, []);
            await context.close();
        });
    }

    test("printed, the open sheet is the only thing on the page, on one page", async () => {
        const { context, page } = await openPage(targets.file);
        await convertCatalogue(page);
        await (await findRow(page, "generated/G0000.HMP")).getByRole("button", { name: "Sheet of generated/G0000.HMP" }).click();
        await page.emulateMedia({ media: "print" });
        assert.equal(await page.locator("main").isVisible(), false);
        assert.equal(await page.getByRole("dialog").isVisible(), true);
        const pdf = await page.pdf({ format: "A4" });
        const pages = (pdf.toString("latin1").match(/\/Type\s*\/Page[^s]/g) ?? []).length;
        assert.equal(pages, 1);
        await context.close();
    });
});

describe("the page installed from 127.0.0.1", () => {
    test("a web app manifest and a service worker: it installs, and converts offline after one visit", async () => {
        const context = await browser.newContext({ acceptDownloads: true, serviceWorkers: "allow" });
        const page = await context.newPage();
        const errors = [];
        page.on("pageerror", (error) => errors.push(error.message));
        await page.goto(targets.served.url);
        await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
        const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel="manifest"]').href)).json());
        assert.equal(manifest.start_url, "index.html");
        assert.equal(manifest.display, "standalone");
        assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ["192x192", "512x512"]);
        for (const icon of manifest.icons) {
            const png = readFileSync(join(options.page, icon.src));
            const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
            assert.equal(`${width}x${height}`, icon.sizes, icon.src);
        }
        const cdp = await context.newCDPSession(page);
        // A test's browser context is a private one, which no page can be installed from.
        const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
        assert.deepEqual(installabilityErrors.filter((error) => error.errorId !== "in-incognito"), []);

        // Offline: the page, its workers and the program come from the service worker.
        await context.setOffline(true);
        await page.reload();
        const status = await convertInPage(page, "Choose designs", [join(input, "designs", "examples", "WARDEN.HMP")],
            { fluff: false, crlf: false });
        assert.equal(status, "Converted 1 design: 1 converted, 0 converted with warnings, 0 failed.");
        const mtf = await downloadBytes(page, page.getByRole("button", { name: "Download WARDEN.MTF" }));
        assert.ok(mtf.bytes.equals(references.lffalse.outputs.get("designs/examples/WARDEN.MTF")));
        assert.deepEqual(errors, []);
        await context.close();
    });

    test("vorlis.html names no manifest and registers no service worker", async () => {
        const context = await browser.newContext({ serviceWorkers: "allow" });
        await context.addInitScript(() => {
            window.registered = [];
            if (navigator.serviceWorker) navigator.serviceWorker.register = async (url) => { window.registered.push(String(url)); };
        });
        const page = await context.newPage();
        await page.goto(targets.file.url);
        await page.getByRole("button", { name: "Convert", exact: true }).waitFor(); // the page's script has run
        assert.equal(await page.locator('link[rel="manifest"]').count(), 0);
        assert.deepEqual(await page.evaluate(() => window.registered), []);
        assert.ok(!readFileSync(join(options.page, "vorlis.html"), "utf8").includes("service_worker.js"));
        await context.close();
    });
});
