// The planner's project as the project file's JSON object, edited by path,
// and the page's small helpers: elements, downloads, share links and the
// bar charts.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type JsonObject = { [key: string]: Json };

// A path of the project file as its reader names it: "groups[1].streams[0].fps".
export type Path = (string | number)[];
export const pathText = (path: Path) =>
  path.map((k, i) => (typeof k === "number" ? `[${k}]` : i === 0 ? k : `.${k}`)).join("");

export function getAt(root: JsonObject, path: Path): Json | undefined {
  let node: Json | undefined = root;
  for (const key of path) {
    if (node === null || typeof node !== "object") {
      return undefined;
    }
    node = (node as Record<string | number, Json>)[key];
  }
  return node;
}

// The objects that mean nothing when empty: removed with their last key.
const droppedWhenEmpty = new Set(["measured", "viewing", "recorder", "network", "cost"]);

// Sets (or, with undefined, removes) the value at `path`, making the
// objects on the way; an optional object left empty is removed too.
export function setAt(root: JsonObject, path: Path, value: Json | undefined): void {
  let node = root as Record<string | number, Json>;
  const parents: Record<string | number, Json>[] = [];
  for (const key of path.slice(0, -1)) {
    if (node[key] === null || typeof node[key] !== "object") {
      node[key] = {};
    }
    parents.push(node);
    node = node[key] as Record<string | number, Json>;
  }
  const last = path[path.length - 1];
  if (value !== undefined) {
    node[last] = value;
    return;
  }
  delete node[last];
  for (let i = path.length - 2; i >= 0; --i) {
    const key = path[i];
    const child = parents[i][key];
    if (typeof key !== "string" || !droppedWhenEmpty.has(key) || child === null || typeof child !== "object" || Object.keys(child).length > 0) {
      break;
    }
    delete parents[i][key];
  }
}

// A typed number as the file holds it: a number when the text is one,
// else the text itself, so that the reader names what is wrong; nothing
// for an empty text.
export function typedValue(text: string): Json | undefined {
  const trimmed = text.trim();
  if (trimmed === "") {
    return undefined;
  }
  return /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(trimmed) ? Number(trimmed) : trimmed;
}

// The message for a number typed with a decimal comma ("4,5"), else "".
export function commaMessage(text: string): string {
  const trimmed = text.trim();
  return /^[+-]?\d*,\d+$/.test(trimmed) ? `use a point: ${trimmed.replace(",", ".")}` : "";
}

// Numbers grouped for reading: 22032 -> "22 032", 1.03486 stays. For
// numbers alone, never for names or the fixed-width report.
export function groupDigits(text: string): string {
  return text.replace(/\d{5,}/g, (digits, offset: number, whole: string) =>
    whole[offset - 1] === "." ? digits : digits.replace(/\B(?=(\d{3})+(?!\d))/g, "\u202f"),
  );
}

export function encodeShare(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  bytes.forEach((b) => (binary += String.fromCharCode(b)));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

export function decodeShare(text: string): string {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

export function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  props: Partial<Record<string, string>> = {},
  ...children: (Node | string)[]
): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  for (const [name, value] of Object.entries(props)) {
    if (value !== undefined) {
      e.setAttribute(name, value);
    }
  }
  e.append(...children);
  return e;
}

export function download(name: string, type: string, text: string): void {
  const link = element("a", { download: name });
  const url = URL.createObjectURL(new Blob([text], { type }));
  link.href = url;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// A number shortly: six significant digits, no trailing zeros.
export const shortNumber = (value: number) =>
  value.toPrecision(6).replace(/(\.\d*?)0+$/, "$1").replace(/\.$/, "");

export interface ChartRow {
  name: string;
  value: number;
}

// A horizontal bar chart as inline SVG, one bar a group; a long name is
// cut on the bar, whole in its tooltip and in the chart's label.
export function barChart(title: string, unit: string, rows: ChartRow[]): SVGSVGElement {
  const ns = "http://www.w3.org/2000/svg";
  const barHeight = 22;
  const width = 320;
  const labelWidth = 110;
  const height = rows.length * (barHeight + 6) + 28;
  const svg = document.createElementNS(ns, "svg");
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  svg.setAttribute("role", "img");
  svg.setAttribute("class", "chart");
  svg.setAttribute("aria-label", `${title}: ${rows.map((r) => `${r.name} ${shortNumber(r.value)} ${unit}`).join(", ")}`);
  const add = (tag: string, attrs: Record<string, string | number>, text?: string) => {
    const e = document.createElementNS(ns, tag);
    for (const [k, v] of Object.entries(attrs)) {
      e.setAttribute(k, String(v));
    }
    if (text !== undefined) {
      e.textContent = text;
    }
    svg.append(e);
    return e;
  };
  add("text", { x: 0, y: 14, "font-weight": "bold", "font-size": 13 }, `${title} (${unit})`);
  const max = Math.max(...rows.map((r) => r.value), 0) || 1;
  rows.forEach((row, i) => {
    const y = 24 + i * (barHeight + 6);
    const barWidth = ((width - labelWidth - 70) * row.value) / max;
    const label = add("text", { x: 0, y: y + 15, "font-size": 12 }, row.name.length > 16 ? `${row.name.slice(0, 15)}…` : row.name);
    const tip = document.createElementNS(ns, "title");
    tip.textContent = row.name;
    label.append(tip);
    add("rect", { x: labelWidth, y, width: Math.max(barWidth, 1), height: barHeight, fill: "#3a6ea5" });
    add("text", { x: labelWidth + barWidth + 4, y: y + 15, "font-size": 12 }, groupDigits(shortNumber(row.value)));
  });
  return svg;
}
