// A design's sheet: its main values, its armor as a picture of its locations, its
// weapons and its critical slots, from the summary that the program wrote of it.
// Internal structure is not in a design file, so the sheet says so instead.
import { countText } from "./batch.js";

const kSvg = "http://www.w3.org/2000/svg";

// The boxes of the armor picture, in a 320 by 290 picture: a biped seen from behind
// (its left on the left), and a quad seen from above, head first.
const kBipedBoxes = {
    "Head": { label: "HD", x: 135, y: 8, w: 50, h: 44 },
    "Left Torso": { label: "LT", x: 78, y: 58, w: 54, h: 100 },
    "Center Torso": { label: "CT", x: 135, y: 58, w: 50, h: 118 },
    "Right Torso": { label: "RT", x: 188, y: 58, w: 54, h: 100 },
    "Left Arm": { label: "LA", x: 14, y: 66, w: 58, h: 106 },
    "Right Arm": { label: "RA", x: 248, y: 66, w: 58, h: 106 },
    "Left Leg": { label: "LL", x: 78, y: 182, w: 54, h: 100 },
    "Right Leg": { label: "RL", x: 188, y: 182, w: 54, h: 100 },
};
// A quad's arms are its front legs, its legs its rear legs.
const kQuadBoxes = {
    "Head": { label: "HD", x: 135, y: 8, w: 50, h: 44 },
    "Left Torso": { label: "LT", x: 78, y: 58, w: 54, h: 160 },
    "Center Torso": { label: "CT", x: 135, y: 58, w: 50, h: 160 },
    "Right Torso": { label: "RT", x: 188, y: 58, w: 54, h: 160 },
    "Left Arm": { label: "FLL", name: "Front Left Leg", x: 14, y: 58, w: 58, h: 100 },
    "Right Arm": { label: "FRL", name: "Front Right Leg", x: 248, y: 58, w: 58, h: 100 },
    "Left Leg": { label: "RLL", name: "Rear Left Leg", x: 14, y: 182, w: 58, h: 100 },
    "Right Leg": { label: "RRL", name: "Rear Right Leg", x: 248, y: 182, w: 58, h: 100 },
};

export function isQuad(summary) {
    return /^Quad/.test(summary?.config ?? "");
}

// What the sheet calls a location: a quad's arms and legs are its legs, with the name
// that the MTF file gives them behind.
export function locationLabel(summary, location) {
    const name = (isQuad(summary) ? kQuadBoxes : kBipedBoxes)[location]?.name;
    return name ? `${name} (${location})` : location;
}

function element(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    node.append(...children);
    return node;
}

function svgElement(tag, attributes = {}, text = null) {
    const node = document.createElementNS(kSvg, tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
    if (text !== null) node.textContent = text;
    return node;
}

function armorWords(summary, entry) {
    const name = locationLabel(summary, entry.location);
    return entry.rear === undefined ? `${name} ${entry.front}` : `${name} ${entry.front} front and ${entry.rear} rear`;
}

// The armor picture: a box per location with its short name, its front armor and, for
// a torso, its rear armor; the text alternative says the same in words.
function armorPicture(summary, idPrefix) {
    const boxes = isQuad(summary) ? kQuadBoxes : kBipedBoxes;
    const titleId = `${idPrefix}-armor-title`;
    const svg = svgElement("svg", { viewBox: "0 0 320 290", role: "img", "aria-labelledby": titleId, class: "armor" });
    const words = summary.armor.map((entry) => armorWords(summary, entry)).join(", ");
    svg.append(svgElement("title", { id: titleId },
        `Armor of a ${isQuad(summary) ? "quad" : "biped"}, ${countText(summary.armorTotal)} points: ${words}. ` +
        "Internal structure is not stored in the design file."));
    for (const entry of summary.armor) {
        const box = boxes[entry.location];
        if (!box) continue;
        const group = svgElement("g", { "data-location": entry.location });
        const middle = box.x + box.w / 2;
        group.append(svgElement("rect", { x: box.x, y: box.y, width: box.w, height: box.h, rx: 6 }));
        group.append(svgElement("text", { x: middle, y: box.y + 16, class: "label" }, box.label));
        group.append(svgElement("text", { x: middle, y: box.y + 36, class: "front" }, String(entry.front)));
        if (entry.rear !== undefined)
            group.append(svgElement("text", { x: middle, y: box.y + 56, class: "rear" }, `R ${entry.rear}`));
        svg.append(group);
    }
    return svg;
}

function valueList(pairs) {
    const list = element("dl", { class: "values" });
    for (const [name, value] of pairs) list.append(element("div", {}, element("dt", {}, name), element("dd", {}, value)));
    return list;
}

const orNone = (text) => text ?? "(no text for its value)";

function mainValues(result, summary) {
    return valueList([
        ["File", result.path],
        ["Mass", `${countText(summary.mass)} tons`],
        ["Tech base", orNone(summary.techBase)],
        ["Era", String(summary.era)],
        ["Rules level", String(summary.rulesLevel)],
        ["Configuration", orNone(summary.config)],
        ["Engine", `${summary.engineRating} ${orNone(summary.engineType)}`],
        ["Structure", orNone(summary.structure)],
        ["Internal structure", "not stored in the design file"],
        ["Myomer", orNone(summary.myomer)],
        ["Walk MP", String(summary.walkMP)],
        ["Jump MP", String(summary.jumpMP)],
        ["Heat sinks", `${summary.heatSinks} ${orNone(summary.heatSinkType)}`],
        ["Armor", `${countText(summary.armorTotal)} points, ${orNone(summary.armorType)}`],
        ["Cost", countText(summary.cost)],
    ]);
}

function table(caption, headers, rows) {
    const head = element("tr", {}, ...headers.map((header) => element("th", { scope: "col" }, header)));
    const body = rows.map((cells) => element("tr", {}, ...cells.map((cell) => element("td", {}, cell))));
    return element("div", { class: "table-scroll", tabindex: "0", role: "region", "aria-label": caption },
        element("table", {}, element("caption", {}, caption), element("thead", {}, head), element("tbody", {}, ...body)));
}

function weaponsTable(summary) {
    const rows = summary.weapons.map((weapon) => [String(weapon.count), weapon.name,
        weapon.location, weapon.ammo ? String(weapon.ammo) : ""]);
    if (rows.length === 0) return element("p", {}, "Weapons: none.");
    return table(`Weapons (${summary.weaponCount})`, ["Count", "Weapon", "Location", "Ammo"], rows);
}

function slotGrid(summary, idPrefix) {
    const grid = element("div", { class: "slots" });
    summary.slots.forEach(({ location, items }, n) => {
        const id = `${idPrefix}-slots-${n}`;
        const list = element("ol", { "aria-labelledby": id }, ...items.map((item) =>
            element("li", { class: item === "-Empty-" ? "empty" : "" }, item)));
        grid.append(element("section", { class: "slot-location" }, element("h4", { id }, locationLabel(summary, location)), list));
    });
    return grid;
}

// The design's name as the sheet's heading says it.
export function sheetTitle(result) {
    const name = [result.summary?.chassis, result.summary?.model].filter(Boolean).join(" ");
    return name || result.path;
}

// The content of the sheet of `result` ({ path, summary, outcome: { kind, lines } }, a
// design with a summary), the outcome's words in `word`.
export function sheetContent(result, word, idPrefix = "sheet") {
    const parts = [];
    const outcome = element("p", { class: `sheet-outcome ${result.outcome.kind}` }, element("strong", {}, word),
        result.outcome.lines.length ? `: ${result.outcome.lines.join("; ")}` : "");
    parts.push(outcome);
    const summary = result.summary;
    parts.push(element("div", { class: "sheet-top" }, mainValues(result, summary),
        element("figure", { class: "armor-figure" }, armorPicture(summary, idPrefix),
            element("figcaption", {}, `Armor (front, and R for rear), ${countText(summary.armorTotal)} points. Internal structure is not stored in the design file.`))));
    parts.push(element("h3", {}, "Weapons"), weaponsTable(summary));
    parts.push(element("h3", {}, "Critical slots"), slotGrid(summary, idPrefix));
    return parts;
}
