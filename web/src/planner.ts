// The planner view: a project of camera groups and streams edited in a
// table, its storage and the question, answered by the WebAssembly
// planner as the user types, with the command line's reports and messages.
// The project is kept as the project file's JSON object: what the table
// does not show (estimates, schedules by weekday, measurements) is kept
// as it came.

import type { DravelinModule, PlanAnswer, PlanNames } from "dravelin-core";

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
type JsonObject = { [key: string]: Json };


// A path of the project file as its reader names it: "groups[1].streams[0].fps".
type Path = (string | number)[];
const pathText = (path: Path) =>
  path.map((k, i) => (typeof k === "number" ? `[${k}]` : i === 0 ? k : `.${k}`)).join("");

function getAt(root: JsonObject, path: Path): Json | undefined {
  let node: Json | undefined = root;
  for (const key of path) {
    if (node === null || typeof node !== "object") {
      return undefined;
    }
    node = (node as Record<string | number, Json>)[key];
  }
  return node;
}

// Sets (or, with undefined, removes) the value at `path`, making the
// objects on the way.
function setAt(root: JsonObject, path: Path, value: Json | undefined): void {
  let node = root as Record<string | number, Json>;
  for (const key of path.slice(0, -1)) {
    if (node[key] === null || typeof node[key] !== "object") {
      node[key] = {};
    }
    node = node[key] as Record<string | number, Json>;
  }
  const last = path[path.length - 1];
  if (value === undefined) {
    delete node[last];
  } else {
    node[last] = value;
  }
}

// A typed number as the file holds it: a number when the text is one,
// else the text itself, so that the reader names what is wrong.
function typedValue(text: string): Json | undefined {
  const trimmed = text.trim();
  if (trimmed === "") {
    return undefined;
  }
  return /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(trimmed) ? Number(trimmed) : trimmed;
}

// Numbers grouped for reading: 22032 -> "22 032", 1.03486 stays.
export function groupDigits(text: string): string {
  return text.replace(/\d{5,}/g, (digits, offset: number, whole: string) =>
    whole[offset - 1] === "." ? digits : digits.replace(/\B(?=(\d{3})+(?!\d))/g, "\u202f"),
  );
}

function encodeShare(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  bytes.forEach((b) => (binary += String.fromCharCode(b)));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function decodeShare(text: string): string {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

function element<K extends keyof HTMLElementTagNameMap>(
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

function download(name: string, type: string, text: string): void {
  const link = element("a", { download: name });
  const url = URL.createObjectURL(new Blob([text], { type }));
  link.href = url;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

interface ChartRow {
  name: string;
  value: number;
}

// A horizontal bar chart as inline SVG, one bar a group.
function barChart(title: string, unit: string, rows: ChartRow[]): SVGSVGElement {
  const ns = "http://www.w3.org/2000/svg";
  const barHeight = 22;
  const width = 320;
  const labelWidth = 110;
  const height = rows.length * (barHeight + 6) + 28;
  const svg = document.createElementNS(ns, "svg");
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  svg.setAttribute("role", "img");
  svg.setAttribute("class", "chart");
  svg.setAttribute(
    "aria-label",
    `${title}: ${rows.map((r) => `${r.name} ${r.value.toPrecision(6).replace(/\.?0+$/, "")} ${unit}`).join(", ")}`,
  );
  const add = (tag: string, attrs: Record<string, string | number>, text?: string) => {
    const e = document.createElementNS(ns, tag);
    for (const [k, v] of Object.entries(attrs)) {
      e.setAttribute(k, String(v));
    }
    if (text !== undefined) {
      e.textContent = text;
    }
    svg.append(e);
  };
  add("text", { x: 0, y: 14, "font-weight": "bold", "font-size": 13 }, `${title} (${unit})`);
  const max = Math.max(...rows.map((r) => r.value), 0) || 1;
  rows.forEach((row, i) => {
    const y = 24 + i * (barHeight + 6);
    const barWidth = ((width - labelWidth - 70) * row.value) / max;
    add("text", { x: 0, y: y + 15, "font-size": 12 }, row.name.length > 16 ? `${row.name.slice(0, 15)}…` : row.name);
    add("rect", { x: labelWidth, y, width: Math.max(barWidth, 1), height: barHeight, fill: "#3a6ea5" });
    add(
      "text",
      { x: labelWidth + barWidth + 4, y: y + 15, "font-size": 12 },
      groupDigits(row.value.toPrecision(6).replace(/(\.\d*?)0+$/, "$1").replace(/\.$/, "")),
    );
  });
  return svg;
}

export class PlannerView {
  private project: JsonObject;
  private readonly names: PlanNames;
  private question = "size";
  // What the recorders wrote (a recordings CSV file's text and its name),
  // held against the plan when the question is check.
  private recordings = "";
  private recordingsName = "";
  private storageText = "";
  private storageUnit: "disks" | "tb" = "disks";
  private binary = false;
  private answer: PlanAnswer | null = null;

  constructor(
    private readonly core: DravelinModule,
    private readonly root: HTMLElement,
    example: string,
  ) {
    this.names = core.planNames();
    this.project = JSON.parse(example) as JsonObject;
    const shared = /^#project=([A-Za-z0-9_-]+)$/.exec(location.hash);
    if (shared !== null) {
      try {
        this.project = JSON.parse(decodeShare(shared[1])) as JsonObject;
      } catch {
        // A damaged link: the example instead.
      }
    }
    this.render();
  }

  // The project file's text of the project being edited: the planner's own
  // writing when it reads the project, else the object as it stands.
  projectText(): string {
    return this.answer !== null && this.answer.project !== ""
      ? this.answer.project
      : `${JSON.stringify(this.project, null, 2)}\n`;
  }

  // Whether the question being asked takes a storage.
  private takesStorage(): boolean {
    return this.names.questions.find((q) => q.key === this.question)?.storage !== "none";
  }

  // The planner's answer on the project as it stands, with the HTML report
  // when `html`.
  private ask(html: boolean): PlanAnswer {
    return this.core.planProject(
      JSON.stringify(this.project),
      this.question,
      this.takesStorage() ? this.storageUnit : "",
      this.storageText,
      this.binary,
      html,
      this.recordings,
    );
  }

  private update(): void {
    this.answer = this.ask(false);
    this.showResult(this.answer.error);
  }

  private showResult(error: string): void {
    for (const old of this.root.querySelectorAll(".field-error")) {
      old.remove();
    }
    for (const invalid of this.root.querySelectorAll("[aria-invalid]")) {
      invalid.removeAttribute("aria-invalid");
      invalid.removeAttribute("aria-describedby");
    }
    const status = this.root.querySelector<HTMLElement>("#plan-error");
    const report = this.root.querySelector<HTMLElement>("#plan-report");
    const charts = this.root.querySelector<HTMLElement>("#plan-charts");
    if (status === null || report === null || charts === null) {
      return;
    }
    status.textContent = error;
    status.hidden = error === "";
    if (error !== "") {
      // A message of the project file's reader starts with the path of the
      // value at fault: shown next to its field too.
      const colon = error.indexOf(": ");
      const field =
        colon > 0
          ? this.root.querySelector<HTMLElement>(`[data-path="${CSS.escape(error.slice(0, colon))}"]`)
          : null;
      if (field !== null) {
        const note = element("span", { class: "field-error", id: "field-error" }, error.slice(colon + 2));
        field.setAttribute("aria-invalid", "true");
        field.setAttribute("aria-describedby", "field-error");
        field.after(note);
      }
      report.textContent = "";
      charts.replaceChildren();
      return;
    }
    report.textContent = groupDigits(this.answer?.text ?? "");
    const json = JSON.parse(this.answer?.json ?? "{}") as {
      groups?: { name: string; stored_tb?: number; stored_tib?: number; average_mbps: number; peak_mbps: number }[];
    };
    const groups = json.groups ?? [];
    const binaryUnit = this.binary ? "TiB" : "TB";
    charts.replaceChildren(
      barChart(
        "Storage by group",
        binaryUnit,
        groups.map((g) => ({ name: g.name, value: (this.binary ? g.stored_tib : g.stored_tb) ?? 0 })),
      ),
      barChart(
        "Bandwidth by group, average",
        "Mbps",
        groups.map((g) => ({ name: g.name, value: g.average_mbps })),
      ),
    );
  }

  // A text field of the project at `path`.
  private field(path: Path, label: string, options: { text?: boolean; size?: number } = {}): HTMLInputElement {
    const value = getAt(this.project, path);
    const input = element("input", {
      type: "text",
      "data-path": pathText(path),
      "aria-label": label,
      inputmode: options.text === true ? undefined : "decimal",
      size: String(options.size ?? 7),
      autocomplete: "off",
      spellcheck: "false",
    });
    input.value = value === undefined || value === null ? "" : String(value);
    input.addEventListener("input", () => {
      setAt(this.project, path, options.text === true ? input.value : typedValue(input.value));
      this.update();
    });
    return input;
  }

  // A choice among the planner's names for the value at `path`; each option
  // shows its key, the value the project file holds.
  private select(path: Path, label: string, names: { key: string; title: string }[], onChange?: () => void): HTMLSelectElement {
    const select = element("select", { "data-path": pathText(path), "aria-label": label });
    const current = String(getAt(this.project, path) ?? names[0].key);
    for (const name of names) {
      const option = element("option", { value: name.key, title: name.title }, name.key);
      option.selected = name.key === current;
      select.append(option);
    }
    select.addEventListener("change", () => {
      setAt(this.project, path, select.value);
      onChange?.();
      this.update();
    });
    return select;
  }

  private button(text: string, label: string, action: () => void): HTMLButtonElement {
    const b = element("button", { type: "button", "aria-label": label }, text);
    b.addEventListener("click", () => {
      action();
      this.render();
      // Keep the keyboard where it was: the same button, rebuilt.
      this.root.querySelector<HTMLElement>(`button[aria-label="${CSS.escape(label)}"]`)?.focus();
    });
    return b;
  }

  private groups(): JsonObject[] {
    if (!Array.isArray(this.project.groups)) {
      this.project.groups = [];
    }
    return this.project.groups as JsonObject[];
  }

  private render(): void {
    const groups = this.groups();
    const table = element(
      "table",
      { class: "plan-table" },
      element(
        "thead",
        {},
        element(
          "tr",
          {},
          ...["Group", "Cameras", "Stream", "Bitrate (kbps)", "Recording", "Hours a day / activity %", "Retention (days)", "Actions"].map(
            (h) => element("th", { scope: "col" }, h),
          ),
        ),
      ),
    );
    const body = element("tbody");
    groups.forEach((group, g) => {
      const name = String(group.name ?? `Group ${g + 1}`);
      if (!Array.isArray(group.streams) || group.streams.length === 0) {
        group.streams = [{ bitrate_kbps: 2000, recording: { mode: "continuous" }, retention_days: 30 }];
      }
      const streams = group.streams as JsonObject[];
      streams.forEach((_, s) => {
        const row = element("tr");
        const at = (...rest: Path): Path => ["groups", g, "streams", s, ...rest];
        if (s === 0) {
          row.append(
            element("td", { rowspan: String(streams.length) }, this.field(["groups", g, "name"], `Group ${g + 1} name`, { text: true, size: 12 })),
            element("td", { rowspan: String(streams.length) }, this.field(["groups", g, "cameras"], `${name}: cameras`, { size: 5 })),
          );
        }
        const mode = String(getAt(this.project, at("recording", "mode")) ?? "continuous");
        const detail =
          mode === "schedule"
            ? this.field(at("recording", "hours_per_day"), `${name} stream ${s + 1}: hours a day`, { size: 5 })
            : mode === "event"
              ? this.field(at("recording", "activity_percent"), `${name} stream ${s + 1}: activity %`, { size: 5 })
              : element("span", { class: "muted" }, "all day");
        row.append(
          element("td", {}, String(s + 1)),
          element("td", {}, this.field(at("bitrate_kbps"), `${name} stream ${s + 1}: bitrate (kbps)`)),
          element(
            "td",
            {},
            this.select(at("recording", "mode"), `${name} stream ${s + 1}: recording`, this.names.recording, () => {
              const recording = getAt(this.project, at("recording")) as JsonObject;
              for (const key of ["hours_per_day", "week_hours", "activity_percent", "pre_record_s", "post_record_s", "events_per_hour"]) {
                delete recording[key];
              }
              if (recording.mode === "schedule") {
                recording.hours_per_day = 12;
              } else if (recording.mode === "event") {
                recording.activity_percent = 25;
              }
              this.render();
            }),
          ),
          element("td", {}, detail),
          element("td", {}, this.field(at("retention_days"), `${name} stream ${s + 1}: retention (days)`, { size: 5 })),
        );
        const actions = element("td", { class: "actions" });
        if (s === 0) {
          actions.append(
            this.button("+ Stream", `Add a stream to ${name}`, () => {
              streams.push(JSON.parse(JSON.stringify(streams[streams.length - 1])) as JsonObject);
            }),
            this.button("Duplicate", `Duplicate ${name}`, () => {
              const copy = JSON.parse(JSON.stringify(group)) as JsonObject;
              copy.name = `${name} (copy)`;
              groups.splice(g + 1, 0, copy);
            }),
            this.button("Remove", `Remove ${name}`, () => {
              groups.splice(g, 1);
            }),
          );
        } else {
          actions.append(
            this.button("Remove stream", `Remove stream ${s + 1} of ${name}`, () => {
              streams.splice(s, 1);
            }),
          );
        }
        row.append(actions);
        body.append(row);
      });
    });
    table.append(body);

    const storage = element(
      "fieldset",
      { class: "plan-storage" },
      element("legend", {}, "Storage"),
      this.labelled("Disk size (TB)", this.field(["storage", "disk_tb"], "Disk size (TB)")),
      this.labelled("RAID", this.select(["storage", "raid"], "RAID", this.names.raid)),
      this.labelled("Disks per array, at most", this.field(["storage", "max_disks_per_array"], "Disks per array, at most")),
      this.labelled("Hot spares", this.field(["storage", "hot_spares"], "Hot spares")),
      this.labelled("Reserve (%)", this.field(["storage", "reserve_percent"], "Reserve (%)")),
    );

    const questionBox = element("fieldset", { class: "plan-question" }, element("legend", {}, "Question"));
    for (const { key, title } of this.names.questions) {
      const radio = element("input", { type: "radio", name: "plan-question", value: key, id: `plan-question-${key}` });
      radio.checked = key === this.question;
      radio.addEventListener("change", () => {
        this.question = key;
        this.update();
      });
      questionBox.append(element("label", { class: "choice" }, radio, ` ${key[0].toUpperCase()}${key.slice(1)}: ${title}`));
    }
    const amount = element("input", {
      type: "text",
      id: "plan-storage-amount",
      inputmode: "decimal",
      size: "7",
      autocomplete: "off",
    });
    amount.value = this.storageText;
    amount.addEventListener("input", () => {
      this.storageText = amount.value;
      this.update();
    });
    const unit = element("select", { "aria-label": "Storage given as", id: "plan-storage-unit" });
    for (const [value, text] of [
      ["disks", "disks"],
      ["tb", "TB usable"],
    ]) {
      const option = element("option", { value }, text);
      option.selected = value === this.storageUnit;
      unit.append(option);
    }
    unit.addEventListener("change", () => {
      this.storageUnit = unit.value as "disks" | "tb";
      this.update();
    });
    const binary = element("input", { type: "checkbox", id: "plan-binary" });
    binary.checked = this.binary;
    binary.addEventListener("change", () => {
      this.binary = binary.checked;
      this.update();
    });
    questionBox.append(
      element(
        "div",
        { class: "plan-amount" },
        element(
          "label",
          { for: "plan-storage-amount" },
          `Storage (${this.names.questions
            .filter((q) => q.storage !== "none")
            .map((q) => q.key)
            .join(", ")}): `,
        ),
        amount,
        unit,
      ),
      element("label", { class: "choice" }, binary, " GiB and TiB instead of GB and TB"),
      this.recordingsButton(),
    );

    this.root.replaceChildren(
      element(
        "div",
        { class: "plan-toolbar" },
        this.labelled("Project", this.field(["name"], "Project name", { text: true, size: 20 })),
        this.fileButton(),
        this.toolbarButton("Save", "plan-save", () =>
          download(`${String(this.project.name ?? "project") || "project"}.json`, "application/json", this.projectText()),
        ),
        this.toolbarButton("Share link", "plan-share", () => this.share()),
        this.toolbarButton("HTML report", "plan-html", () => {
          const answer = this.ask(true);
          if (answer.error === "" && answer.html) {
            download("report.html", "text/html", answer.html);
          }
        }),
        this.toolbarButton("Print", "plan-print", () => window.print()),
      ),
      element("p", { class: "plan-share", id: "plan-share-note", hidden: "" }),
      element("div", { class: "table-scroll" }, table),
      this.button("+ Group", "Add a group", () => {
        groups.push({
          name: `Group ${groups.length + 1}`,
          cameras: 1,
          streams: [{ bitrate_kbps: 2000, recording: { mode: "continuous" }, retention_days: 30 }],
        });
      }),
      element("div", { class: "plan-settings" }, storage, questionBox),
      element("p", { id: "plan-error", class: "plan-error", role: "alert", hidden: "" }),
      element("div", { id: "plan-charts", class: "plan-charts" }),
      element("pre", { id: "plan-report", class: "plan-report", tabindex: "0", "aria-label": "Report" }),
    );
    this.update();
  }

  // `control` under its visible label.
  private labelled(text: string, control: HTMLElement): HTMLDivElement {
    control.removeAttribute("aria-label");
    control.id = `plan-${(control.dataset.path ?? text).replace(/[^A-Za-z0-9]+/g, "-")}`;
    return element("div", { class: "labelled" }, element("label", { for: control.id }, text), control);
  }

  private toolbarButton(text: string, id: string, action: () => void): HTMLButtonElement {
    const b = element("button", { type: "button", id }, text);
    b.addEventListener("click", action);
    return b;
  }

  private fileButton(): HTMLLabelElement {
    const input = element("input", { type: "file", accept: ".json,application/json", id: "plan-open" });
    input.addEventListener("change", async () => {
      const file = input.files?.[0];
      if (file !== undefined) {
        this.open(await file.text());
      }
      input.value = "";
    });
    return element("label", { class: "file-button" }, "Open…", input);
  }

  // The recordings the check holds against the plan: a CSV file read in
  // the browser (never uploaded), its name shown, and a button to drop it.
  private recordingsButton(): HTMLDivElement {
    const input = element("input", { type: "file", accept: ".csv,text/csv", id: "plan-recordings" });
    input.addEventListener("change", async () => {
      const file = input.files?.[0];
      if (file !== undefined) {
        this.recordings = await file.text();
        this.recordingsName = file.name;
        this.render();
      }
    });
    const box = element(
      "div",
      { class: "plan-recordings" },
      element("label", { class: "file-button" }, "Recordings for check…", input),
      element("span", { id: "plan-recordings-name" }, this.recordingsName === "" ? "none" : this.recordingsName),
    );
    if (this.recordings !== "") {
      box.append(
        this.toolbarButton("Drop the recordings", "plan-recordings-drop", () => {
          this.recordings = "";
          this.recordingsName = "";
          this.render();
        }),
      );
    }
    return box;
  }

  // Opens a project file's text: shown as it is when it is JSON (a bad
  // value is named next to its field), else the reader's message.
  open(text: string): void {
    try {
      this.project = JSON.parse(text) as JsonObject;
    } catch {
      const answer = this.core.planProject(text, "size", "", "", false, false, "");
      const status = this.root.querySelector<HTMLElement>("#plan-error");
      if (status !== null) {
        status.textContent = answer.error;
        status.hidden = false;
      }
      return;
    }
    this.render();
  }

  private share(): void {
    const url = new URL(location.href);
    url.hash = `project=${encodeShare(this.projectText())}`;
    history.replaceState(null, "", url.href);
    const note = this.root.querySelector<HTMLElement>("#plan-share-note");
    if (note !== null) {
      note.hidden = false;
      note.textContent = "";
      const link = element("input", { type: "text", readonly: "", "aria-label": "Share link", id: "plan-share-link" });
      link.value = url.href;
      note.append("This page's address now holds the project; nothing was sent anywhere. ", link);
      link.focus();
      link.select();
    }
  }
}
