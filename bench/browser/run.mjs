// The page against the native program and against the browser's own floor, on the
// same designs, for each batch size:
//   native, in memory: vorlis /t "FOLDER/*.HMP" over every folder, in a folder in --work
//     (give it /dev/shm), as the page runs it;
//   native, on disk: the same in a folder in --disk-work, its outputs removed before
//     each run so that every run writes them afresh;
//   floor: floor.html in headless Chromium reads the chosen files as the page's workers
//     do and hands back outputs of the sizes that the program writes, converting nothing;
//   page: vorlis.html, from the click on "Convert" to the page's "Converted N designs.".
// Both pages are timed by the page itself (performance.now() in the page), the native
// runs by this script; each several times, medians printed. It also times the zip
// ("Download all (.zip)") and records the longest task that blocked the page's main
// thread while converting and while zipping (Long Tasks, 50 ms or more; 0 means none).
//   node bench/browser/run.mjs --node-modules DIR --page BUILD/page --chromium PATH
//        --vorlis NATIVE --designs-maker PATH --work DIR --disk-work DIR
//        [--sizes 1000,10000] [--runs 5] [--catalogue]
// With --catalogue it also times the page's catalogue after each run: showing it (its
// rows made and its first page shown, as the page measures it), sorting it by a number
// column (a press of "Cost", then another) and writing its CSV ("Download catalogue
// (.csv)", from the press to the file handed to the browser), each in the page.
import { execFileSync } from "node:child_process";
import { cpSync, mkdirSync, readdirSync, rmSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import { launchChromium, npmPackages } from "../../web/test/page_driver.mjs";

const paths = ["node-modules", "page", "chromium", "vorlis", "designs-maker", "work", "disk-work"];
const { values: options } = parseArgs({
    options: {
        ...Object.fromEntries(paths.map((name) => [name, { type: "string" }])),
        sizes: { type: "string", default: "1000,10000" },
        runs: { type: "string", default: "5" },
        catalogue: { type: "boolean", default: false },
    },
});
for (const name of paths) options[name] = resolve(options[name]); // the programs run in other directories
const runs = Number(options.runs);
const { playwright } = npmPackages(options["node-modules"]);
const floorPage = pathToFileURL(join(dirname(fileURLToPath(import.meta.url)), "floor.html")).href;

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

function filesBelow(root) {
    return readdirSync(root, { recursive: true, withFileTypes: true }).filter((entry) => entry.isFile())
        .map((entry) => join(entry.parentPath ?? entry.path, entry.name));
}

function foldersWithDesigns(root, base = root) {
    const folders = [];
    const entries = readdirSync(root, { withFileTypes: true });
    if (entries.some((entry) => entry.isFile() && /\.hmp$/i.test(entry.name))) folders.push(relative(base, root));
    for (const entry of entries) if (entry.isDirectory()) folders.push(...foldersWithDesigns(join(root, entry.name), base));
    return folders;
}

function nativeSeconds(parent, folders) {
    const start = process.hrtime.bigint();
    for (const folder of folders)
        execFileSync(options.vorlis, ["/t", `${folder}/*.HMP`], { cwd: parent, stdio: ["ignore", "ignore", "inherit"] });
    return Number(process.hrtime.bigint() - start) / 1e9;
}

function removeOutputs(root, inputs) {
    for (const file of filesBelow(root)) if (!inputs.has(file)) rmSync(file);
}

// The outputs' sizes that the program writes for each chosen file, by its path as a
// folder choice gives it ("designs/left/X.HMP"), from a native run in `parent`.
function outputSizes(parent, inputs) {
    const sizes = {};
    const byStem = new Map([...inputs].map((input) => [input.slice(0, -4), input]));
    for (const file of filesBelow(join(parent, "designs"))) {
        if (inputs.has(file)) continue;
        const design = byStem.get(file.slice(0, -4));
        if (!design) continue;
        const key = relative(parent, design);
        (sizes[key] ??= []).push(statSync(file).size);
    }
    return sizes;
}

// Long tasks of the page's main thread from now on, kept in window.longTasks; and the
// page's own clock around "Convert": from its click to the status that says it is over.
function watchPage() {
    window.longTasks = [];
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
    }).observe({ type: "longtask" });
    const button = document.getElementById("convert") ?? document.getElementById("start");
    button.addEventListener("click", () => {
        const start = performance.now();
        const status = document.getElementById("status");
        new MutationObserver((_, observer) => {
            if (!/^(Converted|The conversion stopped|Read )/.test(status.textContent)) return;
            window.pageMilliseconds = performance.now() - start;
            observer.disconnect();
        }).observe(status, { childList: true, characterData: true, subtree: true });
    }, { capture: true, once: true });
}

async function longestTask(page) {
    await page.waitForTimeout(100); // the last entries
    return page.evaluate(() => Math.max(0, ...window.longTasks.splice(0)));
}

async function choose(page, designs, files) {
    // The folder is chosen before the clock starts: the browser's own reading of the
    // folder's listing is no part of the work.
    await page.getByLabel("Choose a folder").setInputFiles(designs);
    await page.waitForFunction((n) => document.getElementById("folder").files.length === n, files);
}

async function floorRun(browser, designs, files, sizes) {
    const page = await browser.newPage();
    await page.goto(floorPage);
    await choose(page, designs, files);
    await page.evaluate((outputSizes) => { window.outputSizes = outputSizes; }, sizes);
    await page.evaluate(watchPage);
    await page.click("#start");
    await page.waitForFunction(() => window.pageMilliseconds !== undefined, null, { timeout: 600_000 });
    const seconds = (await page.evaluate(() => window.pageMilliseconds)) / 1000;
    await page.close();
    return seconds;
}

// The catalogue's times in the page, in seconds: { shown, sort, sortAgain, csv }.
async function catalogueTimes(page) {
    const shown = await page.evaluate(() => performance.getEntriesByName("vorlis-catalogue-shown")[0].duration);
    const press = (name) => page.evaluate((name) => {
        const button = [...document.querySelectorAll("#catalogue-section button")].find((b) => b.textContent.trim().startsWith(name));
        const start = performance.now();
        button.click(); // the sort and the CSV are made in the press's own task
        return performance.now() - start;
    }, name);
    const sort = await press("Cost");
    const sortAgain = await press("Cost");
    const [download, csv] = await Promise.all([page.waitForEvent("download"), press("Download catalogue")]);
    await download.path();
    const rows = await page.locator("#catalogue-body tr").count();
    if (rows !== 100) throw new Error(`the catalogue shows ${rows} rows`);
    return { shown: shown / 1000, sort: sort / 1000, sortAgain: sortAgain / 1000, csv: csv / 1000 };
}

async function pageRun(browser, designs, files) {
    const page = await browser.newPage({ acceptDownloads: true });
    await page.goto(pathToFileURL(join(options.page, "vorlis.html")).href);
    await choose(page, designs, files);
    await page.getByLabel("Write fluff text (/t)").check();
    await page.getByLabel("Unix (LF)").check();
    await page.evaluate(watchPage);
    await page.getByRole("button", { name: "Convert", exact: true }).click();
    await page.waitForFunction(() => window.pageMilliseconds !== undefined, null, { timeout: 600_000, polling: 100 });
    const seconds = (await page.evaluate(() => window.pageMilliseconds)) / 1000;
    const status = await page.locator("#status").textContent();
    const longestBlock = await longestTask(page);
    const start = process.hrtime.bigint();
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 600_000 }),
        page.getByRole("button", { name: "Download all (.zip)" }).click()]);
    await download.path();
    const zipSeconds = Number(process.hrtime.bigint() - start) / 1e9;
    const longestZipBlock = await longestTask(page);
    const catalogue = options.catalogue ? await catalogueTimes(page) : null;
    await page.close();
    return { seconds, status, longestBlock, zipSeconds, longestZipBlock, catalogue };
}

const browser = await launchChromium(playwright, options.chromium);
const catalogueLines = [];
console.log("designs | native, memory (s) | native, disk (s) | floor (s) | page (s) | page / floor | " +
    "page / native, memory | longest main-thread task, converting (ms) | zip (s) | longest task, zipping (ms)");
console.log("---|---|---|---|---|---|---|---|---|---");
for (const size of options.sizes.split(",").map(Number)) {
    const parent = join(options.work, String(size));
    rmSync(parent, { recursive: true, force: true });
    mkdirSync(parent, { recursive: true });
    execFileSync(options["designs-maker"], [join(parent, "designs"), String(size)]);
    const inputs = new Set(filesBelow(join(parent, "designs")));
    // The pages choose a copy of their own, which no native run writes into.
    const browserDesigns = join(options.work, `${size}-browser`, "designs");
    rmSync(dirname(browserDesigns), { recursive: true, force: true });
    cpSync(join(parent, "designs"), browserDesigns, { recursive: true });
    const diskParent = join(options["disk-work"], String(size));
    rmSync(diskParent, { recursive: true, force: true });
    cpSync(parent, diskParent, { recursive: true });
    const diskInputs = new Set(filesBelow(join(diskParent, "designs")));
    const folders = foldersWithDesigns(join(parent, "designs"), parent);
    const count = size + 2; // the maker adds a damaged design and a file that is no design
    const files = inputs.size;
    nativeSeconds(parent, folders); // a first run warms the page cache
    const sizes = outputSizes(parent, inputs);
    const results = { memory: [], disk: [], floor: [], page: [], zip: [], catalogue: [] };
    let longest = 0;
    let longestZip = 0;
    for (let run = 0; run < runs; ++run) {
        results.memory.push(nativeSeconds(parent, folders));
        removeOutputs(join(diskParent, "designs"), diskInputs);
        execFileSync("sync");
        results.disk.push(nativeSeconds(diskParent, folders));
        results.floor.push(await floorRun(browser, browserDesigns, files, sizes));
        const result = await pageRun(browser, browserDesigns, files);
        if (!result.status.startsWith(`Converted ${count.toLocaleString("en-US")} designs:`)) throw new Error(result.status);
        results.page.push(result.seconds);
        results.zip.push(result.zipSeconds);
        if (result.catalogue) results.catalogue.push(result.catalogue);
        longest = Math.max(longest, result.longestBlock);
        longestZip = Math.max(longestZip, result.longestZipBlock);
    }
    const [memory, disk, floor, page, zip] = ["memory", "disk", "floor", "page", "zip"].map((key) => median(results[key]));
    console.log(`${count} | ${memory.toFixed(3)} | ${disk.toFixed(3)} | ${floor.toFixed(3)} | ${page.toFixed(3)} | ` +
        `${(page / floor).toFixed(2)} | ${(page / memory).toFixed(1)} | ${Math.round(longest)} | ${zip.toFixed(2)} | ${Math.round(longestZip)}`);
    if (results.catalogue.length) {
        const times = ["shown", "sort", "sortAgain", "csv"].map((key) => median(results.catalogue.map((c) => c[key])) * 1000);
        catalogueLines.push(`${count} | ${times.map((ms) => ms.toFixed(0)).join(" | ")}`);
    }
}
if (catalogueLines.length) {
    console.log("\ndesigns | catalogue shown (ms) | sorted by Cost (ms) | sorted again, descending (ms) | CSV written (ms)");
    console.log("---|---|---|---|---");
    for (const line of catalogueLines) console.log(line);
}
await browser.close();
