// Takes the README's pictures of the page with a converted batch: the example designs
// in a folder of their own, converted with /t, one console opened; and, where asked, the
// catalogue of that batch and the sheets of a biped (WARDEN) and of a quad (BULWARK).
//   node screenshot.mjs --node-modules DIR --page BUILD/page --chromium PATH
//        --examples DIR --out web/screenshot.png [--narrow web/screenshot-320.png]
//        [--catalogue web/screenshot-catalogue.png] [--sheet web/screenshot-sheet.png]
//        [--quad-sheet web/screenshot-sheet-quad.png]
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import { convertInPage, launchChromium, npmPackages } from "./page_driver.mjs";

const { values: options } = parseArgs({
    options: Object.fromEntries(["node-modules", "page", "chromium", "examples", "out", "narrow", "catalogue", "sheet", "quad-sheet"]
        .map((name) => [name, { type: "string" }])),
});
const { playwright } = npmPackages(options["node-modules"]);
const scratch = mkdtempSync(join(tmpdir(), "vorlis-screenshot-"));
const designs = join(scratch, "designs");
for (const name of ["WARDEN.HMP", "KESTREL.HMP", "BULWARK.HMP"]) cpSync(join(options.examples, name), join(designs, name));
cpSync(join(options.examples, "make_examples.cpp"), join(designs, "notes.cpp")); // shown as skipped

const browser = await launchChromium(playwright, options.chromium);
async function shoot(viewport, path) {
    const page = await browser.newPage({ viewport, deviceScaleFactor: 1 });
    await page.goto(pathToFileURL(join(options.page, "vorlis.html")).href);
    await convertInPage(page, "Choose a folder", designs, { fluff: true, crlf: false });
    await page.locator(".result", { hasText: "designs/WARDEN.HMP" }).locator("summary").click();
    await page.screenshot({ path, fullPage: true });
    await page.close();
}
await shoot({ width: 1100, height: 800 }, options.out);
if (options.narrow) await shoot({ width: 320, height: 640 }, options.narrow);

async function convertedPage(viewport) {
    const page = await browser.newPage({ viewport, deviceScaleFactor: 1 });
    await page.goto(pathToFileURL(join(options.page, "vorlis.html")).href);
    await convertInPage(page, "Choose a folder", designs, { fluff: true, crlf: false });
    return page;
}
if (options.catalogue) {
    const page = await convertedPage({ width: 1100, height: 800 });
    await page.getByRole("button", { name: "Mass", exact: true }).click(); // sorted by mass
    await page.locator("#catalogue-section").screenshot({ path: options.catalogue });
    await page.close();
}
for (const [path, design] of [[options.sheet, "designs/WARDEN.HMP"], [options["quad-sheet"], "designs/BULWARK.HMP"]]) {
    if (!path) continue;
    const page = await convertedPage({ width: 1000, height: 1500 });
    await page.getByRole("button", { name: `Sheet of ${design}` }).click();
    await page.getByRole("dialog").screenshot({ path });
    await page.close();
}
await browser.close();
rmSync(scratch, { recursive: true, force: true });
