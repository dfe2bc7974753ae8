// What the page and its workers need around the program: how a batch falls into
// folders, which part of the console and of standard error belongs to which design,
// and the Windows form of the program's text.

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

// "designs/left/X.HMP" lies in folder "designs/left"; "X.HMP" in the folder "".
export function splitPath(path) {
    const slash = path.lastIndexOf("/");
    return slash < 0 ? { folder: "", name: path } : { folder: path.slice(0, slash), name: path.slice(slash + 1) };
}

// The chosen files grouped by folder, each folder's files in the order chosen.
export function groupByFolder(paths) {
    const folders = new Map();
    paths.forEach((path, index) => {
        const { folder, name } = splitPath(path);
        if (!folders.has(folder)) folders.set(folder, []);
        folders.get(folder).push({ name, index });
    });
    return [...folders].map(([folder, files]) => ({ folder, files }));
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
// next design's. `paths` are the designs of the run as the program shows them, in the
// order that it converted them; their path lines are looked for in that order, each
// after the one before, so that a design's text that quotes the path line of one
// converted before it does not cut it short. Returns a copy for each of `paths`, in
// their order; empty for a design whose path line is not there.
export function splitConsole(console, paths) {
    const starts = [];
    let from = 0;
    paths.forEach((path, index) => {
        const line = utf8.encode(`<${path}>\n`);
        const at = indexOfBytes(console, line, from);
        if (at < 0) return;
        starts.push({ index, at });
        from = at + line.length;
    });
    const sections = paths.map(() => new Uint8Array(0));
    starts.forEach(({ index, at }, i) => {
        const end = i + 1 < starts.length ? starts[i + 1].at : console.length;
        sections[index] = console.slice(at, end);
    });
    return sections;
}

const windows1252 = new TextDecoder("windows-1252");
const strictUtf8 = new TextDecoder("utf-8", { fatal: true });

// The console's bytes as text, a line at a time: the path lines hold the names as the
// file system has them (UTF-8), the designs' texts are in Windows-1252. A line that is
// valid UTF-8 is taken as UTF-8 (all ASCII is both); any other line as Windows-1252,
// which decodes every byte.
export function consoleText(bytes) {
    let text = "";
    for (let start = 0; start < bytes.length;) {
        const end = bytes.indexOf(kLf, start);
        const stop = end < 0 ? bytes.length : end + 1;
        const line = bytes.subarray(start, stop);
        try {
            text += strictUtf8.decode(line);
        } catch {
            text += windows1252.decode(line);
        }
        start = stop;
    }
    return text;
}

// Whether a line of standard error, `"FILE": TEXT` without the program's name, is a
// warning: its TEXT begins with "warning: ". FILE may itself hold `": `, so every place
// where it could end is tried.
export function isWarning(line) {
    for (let at = line.indexOf('": '); at >= 0; at = line.indexOf('": ', at + 1))
        if (line.startsWith("warning: ", at + 3)) return true;
    return false;
}

// What one run wrote on standard error (`bytes`), split by design: `starts` says where
// each design's part begins, in the order converted, and the lines before the first
// design's part are the search's. Each line about a file is `vorlis: "FILE": TEXT`:
// a warning when TEXT begins with "warning: ", else a failure (`LINE` or
// `LINE: REASON`, FILE the one whose open, read or write failed); a design keeps its
// lines without the program's name. Returns { failures: [[lines of design 0], ...],
// warnings: [[lines of design 0], ...], others: [the lines of no design] }.
export function splitStandardError(bytes, starts) {
    const decoder = new TextDecoder();
    const linesOf = (from, to) => decoder.decode(bytes.subarray(from, to)).split("\n").filter((line) => line !== "");
    const others = linesOf(0, starts.length ? starts[0] : bytes.length);
    const prefix = 'vorlis: "';
    const failures = [];
    const warnings = [];
    starts.forEach((start, i) => {
        const lines = linesOf(start, i + 1 < starts.length ? starts[i + 1] : bytes.length);
        others.push(...lines.filter((line) => !line.startsWith(prefix)));
        const own = lines.filter((line) => line.startsWith(prefix)).map((line) => line.slice("vorlis: ".length));
        failures.push(own.filter((line) => !isWarning(line)));
        warnings.push(own.filter(isWarning));
    });
    return { failures, warnings, others };
}

// A count as the page writes it: "10,000".
export function countText(count) {
    return count.toLocaleString("en-US");
}

// The key under which Windows and macOS find a path: they fold letter case.
export function foldedPath(path) {
    return path.toLowerCase();
}

// A field of a CSV file: quoted, its quotes doubled, where it holds a comma, a quote
// or a line end.
export function csvField(text) {
    return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// The report of a run as CSV (CR LF between records): a record for each line of each
// design, or one with an empty line for a design without lines; `rows` are
// [{ path, outcome, lines }].
export function reportCsv(rows) {
    const records = [["path", "outcome", "line"]];
    for (const { path, outcome, lines } of rows)
        for (const line of lines.length ? lines : [""]) records.push([path, outcome, line]);
    return records.map((record) => record.map(csvField).join(",")).join("\r\n") + "\r\n";
}
