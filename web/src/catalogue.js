// The catalogue: one row per design, with the values of the summary that the program
// wrote of it (module_main.cpp), its columns' sort, and the whole table as CSV.
import { csvField } from "./batch.js";

// What a design's row says of its outcome, as the results' rows say it.
export const kOutcomeWords = { converted: "converted", warned: "converted with warnings", failed: "failed" };

// The columns in their order: a header, and the value of a design's row, a number or a
// text (null where the design has none: one that the program could not convert has no
// summary, and a value without a text has none either).
export const kColumns = [
    { name: "Chassis", value: (s) => s?.chassis ?? null },
    { name: "Model", value: (s) => s?.model ?? null },
    { name: "Mass", value: (s) => s?.mass ?? null, numeric: true },
    { name: "Tech base", value: (s) => s?.techBase ?? null },
    { name: "Era", value: (s) => s?.era ?? null, numeric: true },
    { name: "Rules level", value: (s) => s?.rulesLevel ?? null, numeric: true },
    { name: "Walk MP", value: (s) => s?.walkMP ?? null, numeric: true },
    { name: "Jump MP", value: (s) => s?.jumpMP ?? null, numeric: true },
    { name: "Heat sinks", value: (s) => s?.heatSinks ?? null, numeric: true },
    { name: "Armor", value: (s) => s?.armorTotal ?? null, numeric: true },
    { name: "Weapons", value: (s) => s?.weaponCount ?? null, numeric: true },
    { name: "Cost", value: (s) => s?.cost ?? null, numeric: true },
    { name: "Outcome", value: (_s, kind) => kOutcomeWords[kind] },
];

// A design's cells: `summary` (or null) and its outcome's kind.
export function cellsOf(summary, kind) {
    return kColumns.map((column) => column.value(summary, kind));
}

const collator = new Intl.Collator("en", { sensitivity: "base" });

// Compares two cells of `column`: numbers as numbers, texts in the order of a
// dictionary; a missing value comes after every other, whatever the direction.
function compareCells(a, b, numeric, descending) {
    if (a === null || b === null) return (a === null) - (b === null);
    const order = numeric ? a - b : collator.compare(a, b);
    return descending ? -order : order;
}

// `rows` ([{ cells }]) in the order of column `column` (its number), ascending or
// descending; rows of equal value keep their order. A new array.
export function sortedRows(rows, column, descending) {
    if (column === null) return [...rows];
    const { numeric } = kColumns[column];
    return rows
        .map((row, at) => ({ row, at }))
        .sort((a, b) => compareCells(a.row.cells[column], b.row.cells[column], numeric, descending) || a.at - b.at)
        .map(({ row }) => row);
}

// The table as CSV (RFC 4180: CR LF between records, and after the last): the header
// row of the column names, then a record of each row's cells, a missing value empty.
export function catalogueCsv(rows) {
    const records = [kColumns.map((column) => column.name), ...rows.map((row) => row.cells.map((cell) => (cell === null ? "" : String(cell))))];
    return records.map((record) => record.map(csvField).join(",")).join("\r\n") + "\r\n";
}
