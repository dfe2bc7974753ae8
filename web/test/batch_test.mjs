// The page's helpers around the program, in Node: the CR LF form of the program's
// text, which part of a run's console and of its standard error belongs to which
// design, and how the chosen files fall into folders.
import assert from "node:assert/strict";
import { test } from "node:test";

import { consoleText, countText, groupByFolder, isWarning, reportCsv, splitConsole, splitStandardError, withCrLf } from "../src/batch.js";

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

test("standard error's lines go to the design whose part they stand in, the search's to none", () => {
    const lines = [
        'vorlis: no file matches "e/*.HMP"\n', // before the first design: the search's
        'vorlis: "d/A.TXT": Text File Open Fail: Permission denied\n',
        'vorlis: "d/A.MTF": Output File Write Fail\n',
        // nothing for the second design
        'vorlis: "d/say ": hi.HMP": Input File Open Fail: I/O error\n', // a name that holds `": `
        "vorlis: out of memory\n", // no failure with a file
    ];
    const bytes = new TextEncoder().encode(lines.join(""));
    const at = (line) => new TextEncoder().encode(lines.slice(0, line).join("")).length;
    const { failures, others } = splitStandardError(bytes, [at(1), at(3), at(3)]);
    assert.deepEqual(failures, [
        ['"d/A.TXT": Text File Open Fail: Permission denied', '"d/A.MTF": Output File Write Fail'],
        [],
        ['"d/say ": hi.HMP": Input File Open Fail: I/O error'],
    ]);
    assert.deepEqual(others, ['vorlis: no file matches "e/*.HMP"', "vorlis: out of memory"]);
});

test("standard error without a line end at its end, empty, and a run without designs", () => {
    const bytes = new TextEncoder().encode('vorlis: "A.HMP": Input File Read Fail');
    assert.deepEqual(splitStandardError(bytes, [0]).failures, [['"A.HMP": Input File Read Fail']]);
    const empty = splitStandardError(new Uint8Array(0), [0]);
    assert.deepEqual(empty.failures, [[]]);
    assert.deepEqual(empty.others, []);
    const none = splitStandardError(new TextEncoder().encode('vorlis: no file matches "x"\n'), []);
    assert.deepEqual(none, { failures: [], warnings: [], others: ['vorlis: no file matches "x"'] });
});

test("the chosen files fall into their folders, in the order chosen", () => {
    assert.deepEqual(groupByFolder(["d/x/A.HMP", "B.HMP", "d/x/notes.txt", "d/D.HMP"]), [
        { folder: "d/x", files: [{ name: "A.HMP", index: 0 }, { name: "notes.txt", index: 2 }] },
        { folder: "", files: [{ name: "B.HMP", index: 1 }] },
        { folder: "d", files: [{ name: "D.HMP", index: 3 }] },
    ]);
});

test('a line whose text after the file begins with "warning: " is a warning, any other a failure', () => {
    const lines = [
        'vorlis: "d/CUT.HMP": warning: the file ends after 300 bytes; the fields after it read as zero\n',
        'vorlis: "d/CUT.MTF": Output File Write Fail: No space left on device\n',
        'vorlis: "d/ODD.HMP": warning: 2 codes without a name\n',
        'vorlis: "d/warning: x.HMP": Input File Read Fail\n', // the word in a name is no warning
        'vorlis: "d/a": warning: b.HMP": warning: 3 codes without a name\n', // a name that holds `": warning: `
        'vorlis: "d/Z.HMP": Warning: not a warning\n', // the word is the program's, in its case
    ];
    const { failures, warnings } = splitStandardError(bytes(lines.join("")), [0]);
    assert.deepEqual(warnings, [[
        '"d/CUT.HMP": warning: the file ends after 300 bytes; the fields after it read as zero',
        '"d/ODD.HMP": warning: 2 codes without a name',
        '"d/a": warning: b.HMP": warning: 3 codes without a name',
    ]]);
    assert.deepEqual(failures, [[
        '"d/CUT.MTF": Output File Write Fail: No space left on device',
        '"d/warning: x.HMP": Input File Read Fail',
        '"d/Z.HMP": Warning: not a warning',
    ]]);
    assert.equal(isWarning('"x": warning'), false); // the word without its colon and space
});

test("the console is decoded a line at a time: UTF-8 where the line is valid UTF-8, else Windows-1252", () => {
    const cases = [
        [[], ""],
        [[...bytes("<d/Übermäßig.HMP>\n")], "<d/Übermäßig.HMP>\n"], // a path line, as the file system names it
        [[0x47, 0x72, 0xfc, 0x6e, 0x0a], "Grün\n"], // a design's text in Windows-1252
        [[0xe9, 0x0a, 0xc3, 0xa9], "é\né"], // one line of each, the last without LF
        [[0xc3, 0x0a, 0xa9, 0x0a], "Ã\n©\n"], // a UTF-8 pair cut by a line end is no UTF-8
    ];
    for (const [data, expected] of cases) assert.equal(consoleText(new Uint8Array(data)), expected, JSON.stringify(data));
});

test("the report quotes what needs quoting and gives each line of a design a record", () => {
    const csv = reportCsv([
        { path: "d/A.HMP", outcome: "failed", lines: ['"d/A.MTF": Output File Open Fail: Permission denied', "second"] },
        { path: "d/a,b.HMP", outcome: "skipped", lines: [] },
    ]);
    assert.equal(csv, "path,outcome,line\r\n" +
        'd/A.HMP,failed,"""d/A.MTF"": Output File Open Fail: Permission denied"\r\n' +
        "d/A.HMP,failed,second\r\n" +
        '"d/a,b.HMP",skipped,\r\n');
});

test("counts are written with thousands separated", () => {
    assert.deepEqual([0, 999, 1000, 20000, 1234567].map(countText), ["0", "999", "1,000", "20,000", "1,234,567"]);
});
