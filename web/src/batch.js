// What the page and its worker need around the program: which files are designs, how
// a batch falls into folders, which part of the console belongs to which design, and
// the Windows forms of the program's text.

const kLf = 0x0a;
const kCr = 0x0d;
const utf8 = new TextEncoder();

// Bytes that arrive one at a time (the program's standard output), kept in one buffer
// that doubles when it is full.
export class ByteSink {
    constructor() {
        this.buffer = new Uint8Array(1 << 16);
        this.length = 0;
    }
    push(byte) {
        if (this.length === this.buffer.length) {
            const bigger = new Uint8Array(this.buffer.length * 2);
            bigger.set(this.buffer);
            this.buffer = bigger;
        }
        this.buffer[this.length++] = byte;
    }
    bytes() {
        return this.buffer.subarray(0, this.length);
    }
}

// The program writes LF; the Windows build's text mode stores every LF as CR LF, and
// so does this, a CR already in the text included.
export function withCrLf(bytes) {
    let lineEnds = 0;
    for (const byte of bytes) if (byte === kLf) ++lineEnds;
    const out = new Uint8Array(bytes.length + lineEnds);
    let at = 0;
    for (const byte of bytes) {
        if (byte === kLf) out[at++] = kCr;
        out[at++] = byte;
    }
    return out;
}

// Why the command line's "*.HMP" would not take a file of this name, or null when it
// would: the name must end in .HMP in any letter case, and a name that begins with a
// dot is hidden from a wildcard.
export function whySkipped(name) {
    if (!/\.hmp$/i.test(name)) return "not an .HMP file";
    if (name.startsWith(".")) return "a hidden name, which *.HMP does not match";
    return null;
}

// "designs/left/X.HMP" lies in folder "designs/left"; "X.HMP" in the folder "".
export function splitPath(path) {
    const slash = path.lastIndexOf("/");
    return slash < 0 ? { folder: "", name: path } : { folder: path.slice(0, slash), name: path.slice(slash + 1) };
}

// The chosen designs grouped by folder, each folder's files in the order chosen.
export function groupByFolder(paths) {
    const folders = new Map();
    paths.forEach((path, index) => {
        const { folder, name } = splitPath(path);
        if (!folders.has(folder)) folders.set(folder, []);
        folders.get(folder).push({ name, index });
    });
    return [...folders].map(([folder, files]) => ({ folder, files }));
}

// An output's path: the design's with its last four characters replaced.
export function outputPath(designPath, extension) {
    return designPath.slice(0, -4) + extension;
}

function compareBytes(a, b) {
    const length = Math.min(a.length, b.length);
    for (let i = 0; i < length; ++i) if (a[i] !== b[i]) return a[i] - b[i];
    return a.length - b.length;
}

function indexOfBytes(haystack, needle, from) {
    const first = needle[0];
    for (let at = haystack.indexOf(first, from); at >= 0 && at + needle.length <= haystack.length;
        at = haystack.indexOf(first, at + 1)) {
        let i = 1;
        while (i < needle.length && haystack[at + i] === needle[i]) ++i;
        if (i === needle.length) return at;
    }
    return -1;
}

// Each design's part of one run's console: from its path line "<PATH>\n" up to the
// next design's. The program converts a folder's files in the byte order of their
// names, so the path lines are looked for in that order. Returns a copy for each of
// `paths` (as the program shows them), in their order; empty for a design whose path
// line is not there.
export function splitConsole(console, paths) {
    const lines = paths.map((path, index) => ({
        index,
        key: utf8.encode(path),
        bytes: utf8.encode(`<${path}>\n`),
    }));
    lines.sort((a, b) => compareBytes(a.key, b.key));
    const starts = [];
    let from = 0;
    for (const line of lines) {
        const at = indexOfBytes(console, line.bytes, from);
        if (at < 0) continue;
        starts.push({ index: line.index, at });
        from = at + line.bytes.length;
    }
    const sections = paths.map(() => new Uint8Array(0));
    starts.forEach(({ index, at }, i) => {
        const end = i + 1 < starts.length ? starts[i + 1].at : console.length;
        sections[index] = console.slice(at, end);
    });
    return sections;
}

// The lines that the program writes when something fails with a file.
export const kFailureLines = [
    "Input File Open Fail",
    "Output File Open Fail",
    "Output File Is Input File",
    "Text File Open Fail",
    "Input File Read Fail",
    "Output File Write Fail",
    "Text File Write Fail",
];

const windows1252 = new TextDecoder("windows-1252");

// The console's bytes as text: the designs' texts are in Windows-1252.
export function consoleText(bytes) {
    return windows1252.decode(bytes);
}

// The failure lines among a design's console text, in their order.
export function failureLines(text) {
    return text.split("\n").filter((line) => kFailureLines.includes(line));
}
