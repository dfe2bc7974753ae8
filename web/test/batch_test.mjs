// The page's helpers around the program, in Node: which names are designs, the CR LF
// form of the program's text, and which part of a run's console belongs to which design.
import assert from "node:assert/strict";
import { test } from "node:test";

import { failureLines, groupByFolder, outputPath, splitConsole, whySkipped, withCrLf } from "../src/batch.js";

const bytes = (text) => new TextEncoder().encode(text);
const text = (data) => new TextDecoder().decode(data);

test("a name is a design when *.HMP would match it", () => {
    const cases = [
        ["WARDEN.HMP", null],
        ["warden.hmp", null], // any letter case
        ["W.HmP", null],
        ["A.HMP.HMP", null],
        ["notes.txt", "not an .HMP file"],
        ["WARDEN.HMP.bak", "not an .HMP file"],
        ["WARDENHMP", "not an .HMP file"], // no dot before the extension
        [".HMP", "a hidden name, which *.HMP does not match"],
        [".old.hmp", "a hidden name, which *.HMP does not match"],
    ];
    for (const [name, reason] of cases) assert.equal(whySkipped(name), reason, name);
});

test("CR LF output is the LF output with every LF turned into CR LF", () => {
    const cases = [
        ["", ""],
        ["Version:1.0\n", "Version:1.0\r\n"],
        ["a\n\nb", "a\r\n\r\nb"],
        ["a\r\n", "a\r\r\n"], // a CR of the text stays, as text mode keeps it
        ["\xE9\n", "\xE9\r\n"],
    ];
    for (const [lf, crlf] of cases) assert.equal(text(withCrLf(bytes(lf))), crlf, JSON.stringify(lf));
});

test("each design gets its part of the console, found in the order the program converts", () => {
    // "A.HMP" sorts before "A.HMP.HMP" by name, though its path line sorts after.
    const console = bytes("<d/A.HMP>\nfirst\n<d/A.HMP.HMP>\nsecond\n<d/B.HMP>\nfluff without a line end");
    const sections = splitConsole(console, ["d/B.HMP", "d/A.HMP.HMP", "d/A.HMP"]).map(text);
    assert.deepEqual(sections, ["<d/B.HMP>\nfluff without a line end", "<d/A.HMP.HMP>\nsecond\n", "<d/A.HMP>\nfirst\n"]);
});

test("a part runs up to the next design's path line, even one that follows inside a line", () => {
    const console = bytes("<A.HMP>\nText<B.HMP>\nVersion\n");
    assert.deepEqual(splitConsole(console, ["A.HMP", "B.HMP"]).map(text), ["<A.HMP>\nText", "<B.HMP>\nVersion\n"]);
});

test("a design without a path line gets no part, and the others keep theirs", () => {
    const console = bytes("<A.HMP>\none\n<C.HMP>\nthree\n");
    assert.deepEqual(splitConsole(console, ["A.HMP", "B.HMP", "C.HMP"]).map(text), ["<A.HMP>\none\n", "", "<C.HMP>\nthree\n"]);
});

test("failure lines are whole lines of the console, not text within a line", () => {
    const console = "<A.HMP>\nMech Name: Input File Open Fail\nText File Open Fail\nTonnage: 50\nOutput File Write Fail\n";
    assert.deepEqual(failureLines(console), ["Text File Open Fail", "Output File Write Fail"]);
});

test("designs fall into their folders, and outputs keep the design's path", () => {
    assert.deepEqual(groupByFolder(["d/x/A.HMP", "B.HMP", "d/x/C.HMP", "d/D.HMP"]), [
        { folder: "d/x", files: [{ name: "A.HMP", index: 0 }, { name: "C.HMP", index: 2 }] },
        { folder: "", files: [{ name: "B.HMP", index: 1 }] },
        { folder: "d", files: [{ name: "D.HMP", index: 3 }] },
    ]);
    assert.equal(outputPath("d/x/atlas.hmp", ".MTF"), "d/x/atlas.MTF");
    assert.equal(outputPath("A.HMP", ".TXT"), "A.TXT");
});
