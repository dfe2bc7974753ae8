// The page against the native program on the same designs: for each batch size, the
// designs are converted by the native vorlis (one run per folder, as the page runs
// it) and by vorlis.html in headless Chromium (from the click on "Convert" to the
// page's "Converted N designs."), each several times; the medians and their ratio are
// printed, with the longest time that the page's main thread was blocked meanwhile.
//   node bench/browser/run.mjs --node-modules DIR --page BUILD/page --chromium PATH
//        --vorlis NATIVE --designs-maker PATH --work DIR [--sizes 1000,10000] [--runs 5]
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, rmSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import { ConvertChosen, LaunchChromium, NpmPackages } from "../../web/test/page_driver.mjs";

const { values: options } = parseArgs({
    options: {
        ...Object.fromEntries(["node-modules", "page", "chromium", "vorlis", "designs-maker", "work"]
            .map((name) => [name, { type: "string" }])),
        sizes: { type: "string", default: "1000,10000" },
        runs: { type: "string", default: "5" },
    },
});
for (const name of ["node-modules", "page", "chromium", "vorlis", "designs-maker", "work"])
    options[name] = resolve(options[name]); // the programs run in other directories
const runs = Number(options.runs);
const { playwright } = NpmPackages(options["node-modules"]);

function Median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

function FoldersWithDesigns(root, base = root) {
    const folders = [];
    const entries = readdirSync(root, { withFileTypes: true });
    if (entries.some((entry) => entry.isFile() && /\.hmp$/i.test(entry.name))) folders.push(relative(base, root));
    for (const entry of entries) if (entry.isDirectory()) folders.push(...FoldersWithDesigns(join(root, entry.name), base));
    return folders;
}

// The native program over every folder in turn, as the page runs it; the outputs of
// one run are simply overwritten by the next.
function NativeSeconds(parent, folders) {
    const start = process.hrtime.bigint();
    for (const folder of folders)
        execFileSync(options.vorlis, ["/t", `${folder}/*.HMP`], { cwd: parent, stdio: ["ignore", "ignore", "inherit"] });
    return Number(process.hrtime.bigint() - start) / 1e9;
}

// Long tasks of the page's main thread from now on, kept in window.longTasks.
function WatchLongTasks(page) {
    return page.evaluate(() => {
        window.longTasks = [];
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
        }).observe({ type: "longtask" });
    });
}

async function LongestTask(page) {
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100))); // the last entries
    return page.evaluate(() => Math.max(0, ...window.longTasks.splice(0)));
}

async function PageRun(browser, designs) {
    const page = await browser.newPage({ acceptDownloads: true });
    await page.goto(pathToFileURL(join(options.page, "vorlis.html")).href);
    // The folder is chosen before the clock starts: the browser's own reading of the
    // folder's listing is no part of the conversion.
    await page.getByLabel("Choose a folder").setInputFiles(designs);
    // The page counts the files chosen; which of them are designs, the program tells.
    const files = readdirSync(designs, { recursive: true, withFileTypes: true }).filter((entry) => entry.isFile()).length;
    await page.waitForFunction((n) => document.getElementById("chosen").textContent === `${n} files chosen.`, files);
    await page.getByLabel("Write fluff text (/t)").check();
    await page.getByLabel("Unix (LF)").check();
    await WatchLongTasks(page);
    let start = process.hrtime.bigint();
    const status = await ConvertChosen(page, 600_000);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    const longestBlock = await LongestTask(page);
    start = process.hrtime.bigint();
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 600_000 }),
        page.getByRole("button", { name: "Download all (.zip)" }).click()]);
    await download.path();
    const zipSeconds = Number(process.hrtime.bigint() - start) / 1e9;
    const longestZipBlock = await LongestTask(page);
    await page.close();
    return { seconds, status, longestBlock, zipSeconds, longestZipBlock };
}

const browser = await LaunchChromium(playwright, options.chromium);
console.log("designs | native (s) | page (s) | page / native | longest main-thread task, converting (ms) | zip (s) | longest task, zipping (ms)");
console.log("---|---|---|---|---|---|---");
for (const size of options.sizes.split(",").map(Number)) {
    const parent = join(options.work, String(size));
    rmSync(parent, { recursive: true, force: true });
    mkdirSync(parent, { recursive: true });
    execFileSync(options["designs-maker"], [join(parent, "designs"), String(size)]);
    const folders = FoldersWithDesigns(join(parent, "designs"), parent);
    const count = size + 2; // the maker adds a damaged design and a file that is no design
    const native = [];
    const page = [];
    const zip = [];
    let longest = 0;
    let longestZip = 0;
    NativeSeconds(parent, folders); // a first run warms the page cache
    for (let run = 0; run < runs; ++run) {
        native.push(NativeSeconds(parent, folders));
        const result = await PageRun(browser, join(parent, "designs"));
        if (result.status !== `Converted ${count} designs.`) throw new Error(result.status);
        page.push(result.seconds);
        zip.push(result.zipSeconds);
        longest = Math.max(longest, result.longestBlock);
        longestZip = Math.max(longestZip, result.longestZipBlock);
    }
    const n = Median(native);
    const p = Median(page);
    console.log(`${count} | ${n.toFixed(3)} | ${p.toFixed(3)} | ${(p / n).toFixed(1)} | ${Math.round(longest)} | ` +
        `${Median(zip).toFixed(2)} | ${Math.round(longestZip)}`);
}
await browser.close();
