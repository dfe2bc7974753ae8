// Drives the page in headless Chromium, as a visitor would use it: for the browser
// tests, the screenshot and the browser benchmark.
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";

// The npm packages of the page's build tree (package-lock.json).
export function npmPackages(nodeModules) {
    const require = createRequire(join(resolve(nodeModules), "noop.js"));
    return { playwright: require("playwright-core"), fflate: require("fflate"), axeSource: require("axe-core").source };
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

// The names that bench/browser/run.mjs still imports.
export { convertChosen as ConvertChosen, launchChromium as LaunchChromium, npmPackages as NpmPackages };
