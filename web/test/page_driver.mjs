// Drives the page as a visitor would use it: in headless Chromium for the browser
// tests, the screenshot and the browser benchmark; and, for the tests that every engine
// runs, one interface over three engines (launchEngine, at the end).
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:net";
import { join, resolve } from "node:path";

// The npm packages of the page's build tree (package-lock.json).
export function npmPackages(nodeModules) {
    const require = createRequire(join(resolve(nodeModules), "noop.js"));
    return {
        playwright: require("playwright-core"),
        fflate: require("fflate"),
        axeSource: require("axe-core").source,
        // Only the engine tests need these.
        puppeteer: () => require("puppeteer-core"),
        selenium: () => require("selenium-webdriver"),
    };
}

// Chromium without the background connections that a closed network refuses.
// Playwright itself passes --no-sandbox.
export function launchChromium(playwright, executablePath) {
    return playwright.chromium.launch({
        executablePath,
        args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync"],
    });
}

// Chooses what `chooser` names ("Choose designs" with a list of files, or "Choose a
// folder" with one directory), sets the options, converts, and waits until the page
// says how it went. Returns the status line.
export async function convertInPage(page, chooser, paths, { fluff, crlf }, timeout = 120_000) {
    await page.getByLabel(chooser, { exact: true }).setInputFiles(paths);
    await page.getByLabel("Write fluff text (/t)").setChecked(fluff);
    await page.getByLabel(crlf ? "Windows (CR LF)" : "Unix (LF)").check();
    return convertChosen(page, timeout);
}

// Converts what is chosen and waits until the page says how it went. Returns the
// status line.
export async function convertChosen(page, timeout = 120_000) {
    await page.getByRole("button", { name: "Convert", exact: true }).click();
    return runEnd(page, timeout);
}

// Waits until the page says how its run ended (converted, cancelled or stopped).
// Returns the status line.
export async function runEnd(page, timeout = 120_000) {
    await page.waitForFunction(() => /^(Converted|Cancelled|The conversion stopped)/.test(document.getElementById("status").textContent),
        null, { timeout, polling: 50 });
    return page.locator("#status").textContent();
}

// Clicks `button` and returns the bytes of the file that the page offers for download,
// with the name it suggests.
export async function downloadBytes(page, button) {
    const [download] = await Promise.all([page.waitForEvent("download"), button.click()]);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// Every file of the page's "Download all (.zip)", by its path in the zip.
export async function downloadAll(page, fflate) {
    const { name, bytes } = await downloadBytes(page, page.getByRole("button", { name: "Download all (.zip)" }));
    const files = fflate.unzipSync(new Uint8Array(bytes));
    for (const path of Object.keys(files)) if (path.endsWith("/")) delete files[path];
    return { name, files };
}

// --- One interface, three engines ---------------------------------------------------
//
// launchEngine(name, options) starts Chromium (playwright-core), Firefox (puppeteer-core
// over WebDriver BiDi) or WebKitGTK (selenium-webdriver with WebKitWebDriver and
// MiniBrowser; it needs a display, e.g. xvfb-run) and returns { open(url), close() };
// open gives a page with:
//   chooseFolder(directory)  every file below it, as "Choose a folder" gives them
//   setOptions({ fluff, crlf }), convert() → the status line
//   text(id)                 the text of the element with that id
//   row(path)                { outcome, buttons: [label] } of a design's row, found
//                            with "Find a design" (null when it is not listed)
//   skipped(path)            the outcome of a skipped file's row (null when none)
//   consoleOf(path)          the console of a design's row, opened
//   downloadAll()            { name, files: { path: bytes } } of "Download all (.zip)"
//   download(label)          { name, bytes } of the button with that label
//   sortCatalogue(name)      presses the catalogue's header `name`; its aria-sort
//   catalogueColumn(n)       the texts of the catalogue's column n on the page shown
//   sheetArmor(path)         { open, armor: { location: { front, rear } } } of the
//                            sheet of a design (found with "Find a design"), then closed
//   close()
// Every start of an engine is timed out: a browser that never answers fails the test
// instead of hanging it.

const kSessionTimeout = 60_000;
const kStepTimeout = 120_000;

function withTimeout(promise, milliseconds, what) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${what}: no answer in ${milliseconds / 1000} s`)), milliseconds);
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

function filesBelow(directory) {
    const files = [];
    for (const entry of readdirSync(directory, { withFileTypes: true })) {
        const path = join(directory, entry.name);
        if (entry.isDirectory()) files.push(...filesBelow(path));
        else files.push(path);
    }
    return files.sort();
}

// The folder's files with the paths that a folder choice gives them in the page
// ("designs/left/X.HMP" for designs/left/X.HMP below the parent of "designs").
function folderChoice(directory) {
    const parent = resolve(directory, "..");
    const files = filesBelow(resolve(directory));
    return { files, relative: files.map((file) => file.slice(parent.length + 1)) };
}

// Run in the page before the files are set on "Choose a folder" where the engine's
// driver can set files but not a folder: the change is seen first here, and each
// file gets the path below the folder that the browser's folder picker gives it.
function givePathsOnChange(relative) {
    const byName = new Map();
    for (const path of relative) {
        const name = path.slice(path.lastIndexOf("/") + 1);
        if (byName.has(name)) throw new Error(`two files named ${name}: the driver cannot tell them apart`);
        byName.set(name, path);
    }
    window.addEventListener("change", (event) => {
        if (event.target.id !== "folder") return;
        for (const file of event.target.files)
            Object.defineProperty(file, "webkitRelativePath", { value: byName.get(file.name), configurable: true });
    }, { capture: true, once: true });
}

// Run in the page: keeps every file that the page offers for download, by the name it
// suggests, where a driver cannot take the browser's own downloads.
function keepDownloads() {
    if (window.keptDownloads) return;
    window.keptDownloads = [];
    const blobs = new Map();
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
        const url = createObjectURL.call(URL, blob);
        blobs.set(url, blob);
        return url;
    };
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
        if (this.download && blobs.has(this.href)) {
            window.keptDownloads.push({ name: this.download, blob: blobs.get(this.href) });
            return;
        }
        click.call(this);
    };
}

// Run in the page: the bytes of the last download kept, in base64, once there is one.
async function lastKeptDownload(count) {
    while (window.keptDownloads.length < count) await new Promise((wait) => setTimeout(wait, 50));
    const { name, blob } = window.keptDownloads[count - 1];
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { name, base64: btoa(text) };
}

// What the page's own script answers, whatever the engine: its functions run in the page.
const inPage = {
    text: (id) => document.getElementById(id).textContent,
    setOptions: ({ fluff, crlf }) => {
        const set = (id, checked) => {
            const input = document.getElementById(id);
            if (input.checked === checked) return;
            input.click();
        };
        set("fluff", fluff);
        set(crlf ? "crlf" : "lf", true);
    },
    find: (path) => {
        const find = document.getElementById("find");
        find.value = path;
        find.dispatchEvent(new Event("input", { bubbles: true }));
        const row = [...document.querySelectorAll("#results .result")].find((r) => r.querySelector(".path").textContent === path);
        if (!row) return null;
        return { outcome: row.querySelector(".outcome").textContent, buttons: [...row.querySelectorAll(".files button")].map((b) => b.getAttribute("aria-label")) };
    },
    skipped: (path) => {
        const row = [...document.querySelectorAll("#skipped .result")].find((r) => r.querySelector(".path").textContent === path);
        return row ? row.querySelector(".outcome").textContent : null;
    },
    openConsole: (path) => {
        const row = [...document.querySelectorAll("#results .result")].find((r) => r.querySelector(".path").textContent === path);
        row.querySelector("details summary").click();
    },
    consoleText: (path) => {
        const row = [...document.querySelectorAll("#results .result")].find((r) => r.querySelector(".path").textContent === path);
        return row.querySelector("details pre").textContent;
    },
    clickButton: (label) => {
        const button = [...document.querySelectorAll("button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent) === label);
        if (!button) throw new Error(`no button ${label}`);
        button.click();
    },
    sortCatalogue: (name) => {
        const th = [...document.querySelectorAll("#catalogue-head th")].find((cell) => cell.querySelector(".name")?.textContent === name);
        th.querySelector("button").click();
        return th.getAttribute("aria-sort");
    },
    catalogueColumn: (column) =>
        [...document.querySelectorAll("#catalogue-body tr")].map((tr) => tr.cells[column].textContent),
    // The armor that the open sheet's picture shows, by location: { front, rear }.
    sheetArmor: (path) => {
        const row = [...document.querySelectorAll("#results .result")].find((r) => r.querySelector(".path").textContent === path);
        [...row.querySelectorAll("button")].find((b) => b.getAttribute("aria-label") === `Sheet of ${path}`).click();
        const dialog = document.getElementById("sheet");
        const picture = dialog.querySelector('svg[role="img"]');
        const armor = {};
        for (const group of picture.querySelectorAll("g[data-location]"))
            armor[group.dataset.location] = { front: group.querySelector("text.front")?.textContent ?? null,
                rear: group.querySelector("text.rear")?.textContent ?? null };
        const open = dialog.open;
        dialog.close();
        return { open, armor };
    },
    settled: () => {
        const status = document.getElementById("status").textContent;
        return status.startsWith("Converted") || status.startsWith("The conversion stopped");
    },
};

// The steps of the interface that are the same in every engine, given how the engine
// runs a function of one argument in the page (`run(fn, arg)`) and waits for one to hold.
function pageDriver({ run, waitFor, setFolderFiles, download, close }) {
    const driver = {
        async chooseFolder(directory) {
            const { files, relative } = folderChoice(directory);
            await setFolderFiles(directory, files, relative);
            await waitFor(() => /files? chosen\.$/.test(document.getElementById("chosen").textContent));
        },
        setOptions: (options) => run(inPage.setOptions, options),
        async convert() {
            await run(inPage.clickButton, "Convert");
            await waitFor(inPage.settled);
            return run(inPage.text, "status");
        },
        text: (id) => run(inPage.text, id),
        row: (path) => run(inPage.find, path),
        skipped: (path) => run(inPage.skipped, path),
        sortCatalogue: (name) => run(inPage.sortCatalogue, name),
        catalogueColumn: (column) => run(inPage.catalogueColumn, column),
        async sheetArmor(path) {
            await run(inPage.find, path);
            return run(inPage.sheetArmor, path);
        },
        async consoleOf(path) {
            await run(inPage.find, path);
            await run(inPage.openConsole, path);
            return run(inPage.consoleText, path);
        },
        download: (label) => download(() => run(inPage.clickButton, label)),
        async downloadAll(fflate) {
            const { name, bytes } = await driver.download("Download all (.zip)");
            const files = fflate.unzipSync(new Uint8Array(bytes));
            for (const path of Object.keys(files)) if (path.endsWith("/")) delete files[path];
            return { name, files };
        },
        close,
    };
    return driver;
}

async function chromiumEngine({ packages, executable }) {
    const browser = await withTimeout(launchChromium(packages.playwright, executable), kSessionTimeout, "starting Chromium");
    return {
        async open(url) {
            const context = await browser.newContext({ acceptDownloads: true });
            const page = await context.newPage();
            await page.goto(url);
            return pageDriver({
                run: (fn, arg) => page.evaluate(fn, arg),
                waitFor: (fn) => page.waitForFunction(fn, null, { timeout: kStepTimeout, polling: 100 }),
                setFolderFiles: (directory) => page.getByLabel("Choose a folder").setInputFiles(directory),
                download: async (click) => {
                    const [saved] = await Promise.all([page.waitForEvent("download", { timeout: kStepTimeout }), click()]);
                    return { name: saved.suggestedFilename(), bytes: readFileSync(await saved.path()) };
                },
                close: () => context.close(),
            });
        },
        close: () => browser.close(),
    };
}

// The one file that a download leaves in `directory`, once it has kept its name and its
// size for a few looks: Firefox writes into a file of another name (NAME.part, or a
// name of its own) and renames it when the download is over.
async function savedFile(directory, timeout = kStepTimeout) {
    const until = Date.now() + timeout;
    let last = null; // what the previous look saw: { name, size }
    let steady = 0; // looks in a row that saw the same
    for (;;) {
        const names = readdirSync(directory);
        let seen = null;
        if (names.length === 1 && !names[0].endsWith(".part")) {
            try {
                seen = { name: names[0], size: statSync(join(directory, names[0])).size };
            } catch (error) {
                if (error.code !== "ENOENT") throw error; // renamed under the look
            }
        }
        steady = seen && last && seen.name === last.name && seen.size === last.size ? steady + 1 : 0;
        last = seen;
        if (steady >= 3) {
            try {
                return { name: seen.name, bytes: readFileSync(join(directory, seen.name)) };
            } catch (error) {
                if (error.code !== "ENOENT") throw error;
                steady = 0;
            }
        }
        if (Date.now() > until) throw new Error(`no download in ${directory} after ${timeout / 1000} s`);
        await new Promise((wait) => setTimeout(wait, 100));
    }
}

// Firefox saves every download into `downloads` without asking, as its profile says.
async function firefoxEngine({ packages, executable, downloads }) {
    const puppeteer = packages.puppeteer();
    mkdirSync(downloads, { recursive: true });
    const browser = await withTimeout(puppeteer.launch({
        browser: "firefox",
        protocol: "webDriverBiDi",
        executablePath: executable,
        headless: true,
        timeout: kSessionTimeout,
        extraPrefsFirefox: {
            "browser.download.dir": downloads,
            "browser.download.folderList": 2,
            "browser.download.useDownloadDir": true,
            "browser.download.always_ask_before_handling_new_types": false,
            "browser.download.start_downloads_in_tmp_dir": false,
            "browser.download.manager.showWhenStarting": false,
            "browser.helperApps.neverAsk.saveToDisk": "application/zip,application/octet-stream",
        },
    }), kSessionTimeout, "starting Firefox");
    return {
        async open(url) {
            const page = await browser.newPage();
            page.setDefaultTimeout(kStepTimeout);
            await page.goto(url);
            return pageDriver({
                run: (fn, arg) => page.evaluate(fn, arg),
                waitFor: (fn) => page.waitForFunction(fn, { timeout: kStepTimeout, polling: 100 }),
                async setFolderFiles(directory, files, relative) {
                    await page.evaluate(givePathsOnChange, relative);
                    await (await page.$("#folder")).uploadFile(...files);
                },
                async download(click) {
                    rmSync(downloads, { recursive: true, force: true });
                    mkdirSync(downloads, { recursive: true });
                    await click();
                    return savedFile(downloads);
                },
                close: () => page.close(),
            });
        },
        close: () => browser.close(),
    };
}

function freePort() {
    return new Promise((resolvePort, reject) => {
        const server = createServer();
        server.on("error", reject);
        server.listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            server.close(() => resolvePort(port));
        });
    });
}

// WebKitWebDriver on a port of its own, once it answers; and the session with
// MiniBrowser that it starts. A session that does not start in time is given up, its
// driver ended, and tried once more.
async function webkitSession(selenium, { driver, browser }) {
    for (let attempt = 1; ; ++attempt) {
        const port = await freePort();
        const service = spawn(driver, [`--port=${port}`], { stdio: ["ignore", "ignore", "inherit"] });
        const stop = () => { if (service.exitCode === null) service.kill(); };
        try {
            const server = `http://127.0.0.1:${port}`;
            await withTimeout((async () => {
                for (;;) {
                    try {
                        if ((await fetch(`${server}/status`)).ok) return;
                    } catch { /* not listening yet */ }
                    await new Promise((wait) => setTimeout(wait, 100));
                }
            })(), kSessionTimeout, "starting WebKitWebDriver");
            const capabilities = {
                browserName: "MiniBrowser",
                "webkitgtk:browserOptions": { binary: browser, args: ["--automation"] },
            };
            const session = await withTimeout(new selenium.Builder().usingServer(server).withCapabilities(capabilities).build(),
                kSessionTimeout, "starting a WebKit session");
            return { session, stop };
        } catch (error) {
            stop();
            if (attempt === 2) throw error;
        }
    }
}

// WebKitGTK: the page's downloads are taken where the page offers them (the name it
// suggests and the bytes of the file), since MiniBrowser under automation has no
// download folder to set.
async function webkitEngine({ packages, executable, webkitDriver }) {
    const selenium = packages.selenium();
    const { session, stop } = await webkitSession(selenium, { driver: webkitDriver, browser: executable });
    await session.manage().setTimeouts({ script: kStepTimeout, pageLoad: kStepTimeout });
    const run = (fn, arg) => session.executeScript(`return (${fn}).apply(null, arguments)`, arg);
    let downloads = 0;
    return {
        async open(url) {
            await session.get(url);
            downloads = 0;
            await run(keepDownloads);
            return pageDriver({
                run,
                async waitFor(fn) {
                    const until = Date.now() + kStepTimeout;
                    while (!(await run(fn))) {
                        if (Date.now() > until) throw new Error(`${fn.name || "a condition"}: not so after ${kStepTimeout / 1000} s`);
                        await new Promise((wait) => setTimeout(wait, 100));
                    }
                },
                async setFolderFiles(directory, files, relative) {
                    await run(givePathsOnChange, relative);
                    await session.findElement(selenium.By.id("folder")).sendKeys(files.join("\n"));
                },
                async download(click) {
                    await click();
                    const { name, base64 } = await session.executeAsyncScript(
                        `const done = arguments[arguments.length - 1]; (${lastKeptDownload})(arguments[0]).then(done)`, ++downloads);
                    return { name, bytes: Buffer.from(base64, "base64") };
                },
                close: async () => {},
            });
        },
        async close() {
            try {
                await withTimeout(session.quit(), kSessionTimeout, "ending the WebKit session");
            } finally {
                stop();
            }
        },
    };
}

// options: { packages (npmPackages), executable (the browser), downloads (a folder for
// Firefox's), webkitDriver (WebKitWebDriver) }
export function launchEngine(name, options) {
    const engines = { chromium: chromiumEngine, firefox: firefoxEngine, webkit: webkitEngine };
    if (!engines[name]) throw new Error(`no engine ${name}: chromium, firefox or webkit`);
    return engines[name](options);
}
