// The page's conversion in one browser engine (Chromium, Firefox or WebKitGTK), through
// the engine-neutral driver of page_driver.mjs: vorlis.html opened from disk converts
// the example designs and 200 made ones in nested folders, a damaged design and a file
// that is no design, with and without "/t", in both line ends; every file of its zip
// and a design's own downloads must be byte for byte what the native program (LF) or
// the Windows program under Wine (CR LF) writes for the same folders, and a design's
// console the native console's part for it.
//   node engine_test.mjs --engine chromium|firefox|webkit --browser PATH
//        [--webkit-driver PATH] --node-modules DIR --page DIR --vorlis PATH
//        --designs-maker PATH --vorlis-exe PATH --wine-runner PATH --wine PATH
//        --wineserver PATH --wine-prefix DIR --examples DIR --work DIR
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import { parseCsv } from "./csv.mjs";
import { filesBelow, makeDesigns, referenceRun } from "./reference_runs.mjs";
import { launchEngine, npmPackages } from "./page_driver.mjs";

const { values: options } = parseArgs({
    options: Object.fromEntries(["engine", "browser", "webkit-driver", "node-modules", "page", "vorlis", "designs-maker",
        "vorlis-exe", "wine-runner", "wine", "wineserver", "wine-prefix", "examples", "work"]
        .map((name) => [name, { type: "string" }])),
});
const packages = npmPackages(options["node-modules"]);
const work = options.work;
const kGenerated = 200;

const decode = (bytes) => new TextDecoder("windows-1252").decode(bytes);

// The part of a folder's console from a design's path line up to the next path line.
function consoleSection(console, path) {
    const text = decode(console);
    const start = text.indexOf(`<${path}>\n`);
    assert.ok(start >= 0, `no path line for ${path}`);
    const next = text.slice(start + 1).search(/^<[^\n]*\.HMP>$/im);
    return next < 0 ? text.slice(start) : text.slice(start, start + 1 + next);
}

function assertSameFiles(actual, expected, what) {
    assert.deepEqual(Object.keys(actual).sort(), [...expected.keys()].sort(), `${what}: the same files`);
    for (const [path, bytes] of expected)
        assert.ok(Buffer.from(actual[path]).equals(bytes), `${what}: ${path} differs`);
}

let input;
let designPaths;
const references = {};
let engine;

before(async () => {
    input = makeDesigns(options, kGenerated);
    designPaths = filesBelow(input);
    for (const fluff of [false, true]) {
        references[`lf${fluff}`] = referenceRun(options, input, `native-${fluff ? "t" : "plain"}`, { fluff, windows: false });
        references[`crlf${fluff}`] = referenceRun(options, input, `windows-${fluff ? "t" : "plain"}`, { fluff, windows: true });
    }
    engine = await launchEngine(options.engine, {
        packages, executable: options.browser, webkitDriver: options["webkit-driver"], downloads: join(work, "downloads"),
    });
});

after(async () => {
    await engine?.close();
});

const kCatalogueColumns = ["Chassis", "Model", "Mass", "Tech base", "Era", "Rules level", "Walk MP", "Jump MP",
    "Heat sinks", "Armor", "Weapons", "Cost", "Outcome"];
const kOutcomes = ["converted", "converted with warnings", "failed"];

// A design's catalogue record but its outcome, as the native program's MTF file and
// trace (its part of the folder's console) give it.
function catalogueRecord(reference, path) {
    const mtf = new TextDecoder("windows-1252").decode(reference.outputs.get(`${path.slice(0, -4)}.MTF`));
    const value = (name) => mtf.match(new RegExp(`^${name}:(.*)$`, "m"))[1];
    const armorLines = ["LA", "RA", "LT", "RT", "CT", "HD", "LL", "RL", "RTL", "RTR", "RTC"];
    const armor = armorLines.reduce((sum, line) => sum + Number(value(`${line} Armor`)), 0);
    const folder = path.slice(0, path.lastIndexOf("/"));
    const trace = consoleSection(reference.consoles.get(folder), path);
    const [, chassis, model] = mtf.split("\n");
    return [chassis, model, value("Mass"), value("TechBase"), value("Era"), value("Rules Level"), value("Walk MP"),
        value("Jump MP"), value("Heat Sinks").split(" ")[0], String(armor), value("Weapons"),
        trace.match(/^Cost:(.*)$/m)[1]];
}

const pageUrl = () => pathToFileURL(join(options.page, "vorlis.html")).href;

for (const fluff of [false, true]) {
    for (const crlf of [false, true]) {
        test(`${options.engine}: a folder of designs, ${fluff ? "with" : "without"} /t, ${crlf ? "CR LF" : "LF"}`, async () => {
            const page = await engine.open(pageUrl());
            const designs = designPaths.filter((path) => /\.hmp$/i.test(path));
            await page.chooseFolder(join(input, "designs"));
            assert.equal(await page.text("chosen"), `${designPaths.length} files chosen.`);
            await page.setOptions({ fluff, crlf });
            // The program warns of the two designs in odd/ that end early and of the codes
            // without a name in every fifth generated design.
            const warned = 2 + kGenerated / 5;
            assert.equal(await page.convert(), `Converted ${designs.length} designs: ${designs.length - warned} converted, ` +
                `${warned} converted with warnings, 0 failed; 1 file skipped.`);
            assert.equal(await page.text("chosen"), `${designPaths.length} files chosen: ${designs.length} designs, 1 skipped.`);
            const reference = references[`${crlf ? "crlf" : "lf"}${fluff}`];

            const zip = await page.downloadAll(packages.fflate);
            assert.equal(zip.name, "vorlis-outputs.zip");
            assertSameFiles(zip.files, reference.outputs, "the zip");

            // The catalogue's CSV: a record per design with what the native program's MTF
            // file and trace say of it (its order is the browser tests' to check), before
            // "Find a design" narrows it.
            if (!fluff && !crlf) {
                const csv = await page.download("Download catalogue (.csv)");
                assert.equal(csv.name, "vorlis-catalogue.csv");
                const records = parseCsv(new TextDecoder("utf-8", { fatal: true }).decode(csv.bytes));
                assert.deepEqual(records[0], kCatalogueColumns);
                // notes.hmp is no design: its "name" holds a line end, which no line of
                // the MTF file can show whole, so only its count is compared.
                assert.equal(records.length - 1, designs.length);
                const lineNamed = designs.filter((path) => path !== "designs/odd/notes.hmp");
                const inOrder = (list) => list.map((record) => JSON.stringify(record)).sort();
                assert.deepEqual(inOrder(records.slice(1).map((record) => record.slice(0, 12)).filter((record) => !record[0].includes("\n"))),
                    inOrder(lineNamed.map((path) => catalogueRecord(reference, path))));
                assert.ok(records.slice(1).every((record) => kOutcomes.includes(record[12])));

                // Pressing a header sorts by its column, numbers as numbers, ascending and
                // then descending.
                const costs = designs.map((path) => Number(catalogueRecord(reference, path)[11])).sort((a, b) => a - b);
                const shownCosts = async () => (await page.catalogueColumn(11)).map((text) => Number(text.replaceAll(",", "")));
                assert.equal(await page.sortCatalogue("Cost"), "ascending");
                assert.deepEqual(await shownCosts(), costs.slice(0, 100));
                assert.equal(await page.sortCatalogue("Cost"), "descending");
                assert.deepEqual(await shownCosts(), [...costs].reverse().slice(0, 100));

                // A sheet's picture shows every armor value of the design's MTF file.
                const wardenMtf = decode(reference.outputs.get("designs/examples/WARDEN.MTF"));
                const points = (line) => wardenMtf.match(new RegExp(`^${line} Armor:(.*)$`, "m"))[1];
                const { open, armor } = await page.sheetArmor("designs/examples/WARDEN.HMP");
                assert.equal(open, true);
                assert.deepEqual(armor, {
                    "Left Arm": { front: points("LA"), rear: null }, "Right Arm": { front: points("RA"), rear: null },
                    "Left Torso": { front: points("LT"), rear: `R ${points("RTL")}` },
                    "Right Torso": { front: points("RT"), rear: `R ${points("RTR")}` },
                    "Center Torso": { front: points("CT"), rear: `R ${points("RTC")}` },
                    "Head": { front: points("HD"), rear: null },
                    "Left Leg": { front: points("LL"), rear: null }, "Right Leg": { front: points("RL"), rear: null },
                });
            }

            // One design's own downloads, and its console as the program wrote it.
            const wardenPath = "designs/examples/WARDEN.HMP";
            const warden = await page.row(wardenPath);
            assert.equal(warden.outcome, "converted");
            // Each button is named with the output's folder and name.
            const names = fluff ? ["WARDEN.MTF", "WARDEN.TXT"] : ["WARDEN.MTF"];
            assert.deepEqual(warden.buttons, [`Sheet of ${wardenPath}`, ...names.map((name) => `Download designs/examples/${name}`)]);
            for (const name of names) {
                const one = await page.download(`Download designs/examples/${name}`);
                assert.equal(one.name, name);
                assert.ok(one.bytes.equals(reference.outputs.get(`designs/examples/${name}`)), name);
            }
            const console = references[`lf${fluff}`].consoles.get("designs/examples");
            assert.equal(await page.consoleOf(wardenPath), consoleSection(console, wardenPath));

            // A damaged design and a file that holds no design are converted all the
            // same (their outputs are in the zip above), with the program's warning that
            // the file ends early; a file not ending in .HMP is skipped.
            for (const path of ["designs/odd/DAMAGED.HMP", "designs/odd/notes.hmp"]) {
                const size = readFileSync(join(input, path)).length;
                const ends = `"${path}": warning: the file ends after ${size} bytes; the fields after it read as zero`;
                const { outcome } = await page.row(path);
                assert.ok(outcome.startsWith(`converted with warnings: ${ends}`), `${path}: ${outcome}`);
            }
            assert.equal(await page.skipped("designs/odd/README.txt"), "skipped: not matched by designs/odd/*.HMP");

            await page.close();
        });
    }
}
