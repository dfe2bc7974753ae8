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

async function PageRun(browser, designs) {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(join(options.page, "vorlis.html")).href);
    await page.evaluate(() => {
        window.longestBlock = 0;
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) window.longestBlock = Math.max(window.longestBlock, entry.duration);
        }).observe({ type: "longtask" });
    });
    // The folder is chosen before the clock starts: the browser's own reading of the
    // folder's listing is no part of the conversion.
    await page.getByLabel("Choose a folder").setInputFiles(designs);
    await page.getByLabel("Write fluff text (/t)").check();
    await page.getByLabel("Unix (LF)").check();
    const start = process.hrtime.bigint();
    const status = await ConvertChosen(page, 600_000);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    const longestBlock = await page.evaluate(() => window.longestBlock);
    await page.close();
    return { seconds, status, longestBlock };
}

const browser = await LaunchChromium(playwright, options.chromium);
console.log("designs | native (s) | page (s) | page / native | longest main-thread block (ms)");
console.log("---|---|---|---|---");
for (const size of options.sizes.split(",").map(Number)) {
    const parent = join(options.work, String(size));
    rmSync(parent, { recursive: true, force: true });
    mkdirSync(parent, { recursive: true });
    execFileSync(options["designs-maker"], [join(parent, "designs"), String(size)]);
    const folders = FoldersWithDesigns(join(parent, "designs"), parent);
    const native = [];
    const page = [];
    let longest = 0;
    NativeSeconds(parent, folders); // a first run warms the page cache
    for (let run = 0; run < runs; ++run) {
        native.push(NativeSeconds(parent, folders));
        const result = await PageRun(browser, join(parent, "designs"));
        if (!result.status.startsWith("Converted")) throw new Error(result.status);
        page.push(result.seconds);
        longest = Math.max(longest, result.longestBlock);
    }
    const n = Median(native);
    const p = Median(page);
    console.log(`${size} | ${n.toFixed(3)} | ${p.toFixed(3)} | ${(p / n).toFixed(1)} | ${Math.round(longest)}`);
}
await browser.close();
