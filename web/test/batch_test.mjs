// The page's helpers around the program, in Node: the CR LF form of the program's
// text, which part of a run's console and of its standard error belongs to which
// design, and how the chosen files fall into folders.
import assert from "node:assert/strict";
import { test } from "node:test";

import { groupByFolder, splitConsole, splitStandardError, withCrLf } from "../src/batch.js";

const bytes = (text) => new TextEncoder().encode(text);
const text = (data) => new TextDecoder().decode(data);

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

test("each design gets its part of the console, its path line looked for in the order converted", () => {
    // The order given is the program's, whatever the order of the names.
    const console = bytes("<d/B.HMP>\nsecond-to-none\n<d/A.HMP>\nfirst\n<d/A.HMP.HMP>\nfluff without a line end");
    const sections = splitConsole(console, ["d/B.HMP", "d/A.HMP", "d/A.HMP.HMP"]).map(text);
    assert.deepEqual(sections, ["<d/B.HMP>\nsecond-to-none\n", "<d/A.HMP>\nfirst\n", "<d/A.HMP.HMP>\nfluff without a line end"]);
});

test("a design's text that quotes an earlier design's path line does not cut it short", () => {
    const console = bytes("<A.HMP>\nfirst\n<B.HMP>\nSee <A.HMP>\n for more.\n");
    assert.deepEqual(splitConsole(console, ["A.HMP", "B.HMP"]).map(text),
        ["<A.HMP>\nfirst\n", "<B.HMP>\nSee <A.HMP>\n for more.\n"]);
});

test("a part runs up to the next design's path line, even one that follows inside a line", () => {
    const console = bytes("<A.HMP>\nText<B.HMP>\nVersion\n");
    assert.deepEqual(splitConsole(console, ["A.HMP", "B.HMP"]).map(text), ["<A.HMP>\nText", "<B.HMP>\nVersion\n"]);
});

test("a design without a path line gets no part, and the others keep theirs", () => {
    const console = bytes("<A.HMP>\none\n<C.HMP>\nthree\n");
    assert.deepEqual(splitConsole(console, ["A.HMP", "B.HMP", "C.HMP"]).map(text), ["<A.HMP>\none\n", "", "<C.HMP>\nthree\n"]);
});

test("standard error's failure lines go to the designs that they name, the rest to none", () => {
    const paths = ["d/A.HMP", 'd/say ": hi.HMP', "d/C.HMP"];
    const errors = [
        'vorlis: "d/A.HMP": Text File Open Fail: Permission denied',
        "vorlis: no file matches \"e/*.HMP\"",
        'vorlis: "d/say ": hi.HMP": Input File Open Fail: I/O error', // a path that holds `": `
        'vorlis: "d/A.HMP": Output File Write Fail',
        'vorlis: "d/Z.HMP": Input File Open Fail', // no design of this run
        "vorlis: out of memory",
    ].join("\n") + "\n";
    const { failures, others } = splitStandardError(errors, paths);
    assert.deepEqual([...failures], [
        ["d/A.HMP", ["Text File Open Fail: Permission denied", "Output File Write Fail"]],
        ['d/say ": hi.HMP', ["Input File Open Fail: I/O error"]],
    ]);
    assert.deepEqual(others, ['vorlis: no file matches "e/*.HMP"', 'vorlis: "d/Z.HMP": Input File Open Fail', "vorlis: out of memory"]);
});

test("standard error without a line end at its end, and empty standard error", () => {
    assert.deepEqual([...splitStandardError('vorlis: "A.HMP": Input File Read Fail', ["A.HMP"]).failures],
        [["A.HMP", ["Input File Read Fail"]]]);
    const empty = splitStandardError("", ["A.HMP"]);
    assert.equal(empty.failures.size, 0);
    assert.deepEqual(empty.others, []);
});

test("the chosen files fall into their folders, in the order chosen", () => {
    assert.deepEqual(groupByFolder(["d/x/A.HMP", "B.HMP", "d/x/notes.txt", "d/D.HMP"]), [
        { folder: "d/x", files: [{ name: "A.HMP", index: 0 }, { name: "notes.txt", index: 2 }] },
        { folder: "", files: [{ name: "B.HMP", index: 1 }] },
        { folder: "d", files: [{ name: "D.HMP", index: 3 }] },
    ]);
});
