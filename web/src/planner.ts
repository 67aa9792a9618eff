// The planner view: a project of camera groups and streams edited in a
// table, with every other key of the project file in the fieldsets below
// it, answered by the WebAssembly planner as the user types, with the
// command line's reports and messages. The project is kept as the project
// file's JSON object; a field left empty removes its key, and a choice
// hides the fields it makes meaningless.

import type { PlanAnswer, PlanModule, PlanName, PlanNames } from "dravelin-plan";
import {
  barChart,
  commaMessage,
  decodeShare,
  download,
  element,
  encodeShare,
  getAt,
  type Json,
  type JsonObject,
  type Path,
  pathText,
  setAt,
  shortNumber,
  typedValue,
} from "./project-edit";

// The smallest project the planner answers: one group of one camera.
function newProject(): JsonObject {
  return {
    format: 1,
    name: "New site",
    groups: [newGroup("Group 1")],
    storage: { disk_tb: 8, raid: "raid5" },
  };
}

function newGroup(name: string): JsonObject {
  return {
    name,
    cameras: 1,
    streams: [{ bitrate_kbps: 2000, recording: { mode: "continuous" }, retention_days: 30 }],
  };
}

const estimateKeys = ["resolution", "fps", "codec", "smart_factor", "scene_activity", "estimate"];
const bitrateKeys = ["bitrate_kbps", "bitrate_mbps", "bitrate_spread_percent"];
const weekdays = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"];
// The resolutions the project file knows by name.
const resolutionNames = ["720p", "1080p", "2MP", "3MP", "4MP", "5MP", "6MP", "8MP", "4K", "12MP"];

const isObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isListOfObjects = (value: unknown): value is JsonObject[] =>
  Array.isArray(value) && value.every(isObject);

// Whether `value` has the shape the view edits: an object whose groups,
// when given, are a list of objects, each with its streams, when given, a
// list of objects. The planner names every other fault at its field.
function isProject(value: unknown): value is JsonObject {
  return (
    isObject(value) &&
    (value.groups === undefined ||
      (isListOfObjects(value.groups) &&
        value.groups.every((g) => g.streams === undefined || isListOfObjects(g.streams))))
  );
}

// Where a stream's bitrate comes from: given, estimated, or given with the
// estimate kept beside it.
type BitrateSource = "given" | "estimate" | "both";

// A stream's estimate as the planner's JSON report gives it.
interface StreamAnswer {
  video_kbps: number;
  estimate?: { low_kbps: number; typical_kbps: number; high_kbps: number; used: string };
}

// An accessible name that follows the group's current name.
type Label = () => string;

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
  private confidenceText = "";
  private binary = false;
  private answer: PlanAnswer | null = null;
  // The last answered report, shown greyed while a field is wrong.
  private lastGood: { text: string; json: string } | null = null;
  // The numbers typed with a decimal comma, by path: the page's own message.
  private readonly commas = new Map<string, string>();
  // The bitrate each estimated stream plans with, by "group.stream", in kbps.
  private readonly planned = new Map<string, number>();
  // The elements whose accessible names follow a group's name.
  private labels: [HTMLElement, Label][] = [];

  constructor(
    private readonly core: PlanModule,
    private readonly root: HTMLElement,
    example: string,
  ) {
    this.names = core.planNames();
    this.project = JSON.parse(example) as JsonObject;
    const shared = /^#project=([A-Za-z0-9_-]+)$/.exec(location.hash);
    let opened = true;
    if (shared !== null) {
      try {
        const project: unknown = JSON.parse(decodeShare(shared[1]));
        if (isProject(project)) {
          this.project = project;
        } else {
          opened = false;
        }
      } catch {
        opened = false;
      }
    }
    this.render();
    // A damaged link, or one that holds no project: the example instead.
    const note = this.root.querySelector<HTMLElement>("#plan-share-note");
    if (!opened && note !== null) {
      note.textContent = "The link's project could not be opened: this is the example project.";
      note.hidden = false;
    }
  }

  // The project file's text of the project being edited: the planner's own
  // writing when it reads the project, else the object as it stands.
  projectText(): string {
    return this.answer !== null && this.answer.project !== ""
      ? this.answer.project
      : `${JSON.stringify(this.project, null, 2)}\n`;
  }

  private takesStorage(): boolean {
    return this.names.questions.find((q) => q.key === this.question)?.storage !== "none";
  }

  // The planner's answer to `question` on the project as it stands, with
  // the HTML report when `html`.
  private ask(html: boolean, question = this.question): PlanAnswer {
    const asked = question === this.question;
    return this.core.planProject(
      JSON.stringify(this.project),
      question,
      asked && this.takesStorage() ? this.storageUnit : "",
      asked ? this.storageText : "",
      this.binary,
      html,
      asked ? this.recordings : "",
      asked && question === "size" ? this.confidenceText : "",
    );
  }

  private nameOf(g: number): string {
    const name = getAt(this.project, ["groups", g, "name"]);
    return typeof name === "string" && name !== "" ? name : `Group ${g + 1}`;
  }

  private labelled<T extends HTMLElement>(control: T, label: Label): T {
    control.setAttribute("aria-label", label());
    this.labels.push([control, label]);
    return control;
  }

  private update(): void {
    this.answer = this.ask(false);
    for (const [control, label] of this.labels) {
      control.setAttribute("aria-label", label());
    }
    this.showEstimates();
    this.showResult();
  }

  // The bitrate each stream plans with, and an estimate's low, typical and
  // high values, from the size answer.
  private showEstimates(): void {
    const sized = this.question === "size" && this.answer?.error === "" ? this.answer : this.ask(false, "size");
    if (sized.error !== "" || sized.json === undefined) {
      return;
    }
    const json = JSON.parse(sized.json) as { groups?: { streams?: StreamAnswer[] }[] };
    for (const span of this.root.querySelectorAll<HTMLElement>("[data-estimate]")) {
      const [g, s] = (span.dataset.estimate ?? "").split(".").map(Number);
      const stream = json.groups?.[g]?.streams?.[s];
      if (stream === undefined) {
        continue;
      }
      const e = stream.estimate;
      this.planned.set(`${g}.${s}`, stream.video_kbps);
      span.textContent =
        span.dataset.kind === "planned"
          ? `${shortNumber(stream.video_kbps)} kbps, estimated`
          : e === undefined
            ? ""
            : `low ${shortNumber(e.low_kbps)}, typical ${shortNumber(e.typical_kbps)}, high ${shortNumber(e.high_kbps)} kbps`;
    }
  }

  private showResult(): void {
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
    const [comma] = this.commas;
    // A message of the project file's reader starts with the path of the
    // value at fault: shown next to its field too.
    const error = comma !== undefined ? `${comma[0]}: ${comma[1]}` : (this.answer?.error ?? "");
    status.textContent = error;
    status.hidden = error === "";
    if (error !== "") {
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
    } else if (this.answer !== null) {
      this.lastGood = { text: this.answer.text ?? "", json: this.answer.json ?? "{}" };
    }
    // The last good answer stays, greyed, while something is wrong.
    const stale = error !== "";
    report.classList.toggle("stale", stale);
    charts.classList.toggle("stale", stale);
    report.setAttribute("aria-label", stale ? "Report, out of date" : "Report");
    const shown = this.lastGood ?? { text: "", json: "{}" };
    // The fixed-width report as the command line prints it: names as typed
    // and columns aligned.
    report.textContent = shown.text;
    const json = JSON.parse(shown.json) as {
      groups?: { name: string; stored_tb?: number; stored_tib?: number; average_mbps: number }[];
    };
    const groups = json.groups ?? [];
    const binaryUnit = this.binary ? "TiB" : "TB";
    charts.replaceChildren(
      ...(groups.length === 0
        ? []
        : [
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
          ]),
    );
  }

  // A text field of the project at `path`; a number unless `text`.
  private field(
    path: Path,
    label: Label | string,
    options: { text?: boolean; size?: number; placeholder?: string; list?: string } = {},
  ): HTMLInputElement {
    const value = getAt(this.project, path);
    const key = pathText(path);
    const input = element("input", {
      type: "text",
      "data-path": key,
      inputmode: options.text === true ? undefined : "decimal",
      size: String(options.size ?? 7),
      autocomplete: "off",
      spellcheck: "false",
      placeholder: options.placeholder,
      list: options.list,
    });
    this.labelled(input, typeof label === "string" ? () => label : label);
    input.value = value === undefined || value === null ? "" : String(value);
    if (options.text === true) {
      input.title = input.value;
    }
    input.addEventListener("input", () => {
      if (options.text === true) {
        input.title = input.value;
        // An empty text removes its key, but for a group's name, which the
        // reader asks for.
        setAt(this.project, path, input.value === "" && path[0] !== "groups" ? undefined : input.value);
      } else {
        const comma = commaMessage(input.value);
        if (comma === "") {
          this.commas.delete(key);
        } else {
          this.commas.set(key, comma);
        }
        setAt(this.project, path, typedValue(input.value));
      }
      this.update();
    });
    return input;
  }

  // A choice among the planner's names for the value at `path`; each option
  // shows its key, the value the project file holds. With `absent`, a first
  // option for the key left out (its default).
  private select(
    path: Path,
    label: Label | string,
    names: PlanName[],
    options: { absent?: string; onChange?: () => void } = {},
  ): HTMLSelectElement {
    const select = element("select", { "data-path": pathText(path) });
    this.labelled(select, typeof label === "string" ? () => label : label);
    const value = getAt(this.project, path);
    const current = value === undefined ? (options.absent !== undefined ? "" : names[0].key) : String(value);
    const all = options.absent !== undefined ? [{ key: "", title: options.absent }, ...names] : names;
    for (const name of all) {
      const option = element("option", { value: name.key, title: name.title }, name.key === "" ? options.absent ?? "" : name.key);
      option.selected = name.key === current;
      select.append(option);
    }
    select.addEventListener("change", () => {
      setAt(this.project, path, select.value === "" ? undefined : select.value);
      options.onChange?.();
      this.update();
    });
    return select;
  }

  // A choice that the page acts on (`choose`), then shows the view again.
  private choice(label: Label, current: string, options: [string, string][], choose: (value: string) => void): HTMLSelectElement {
    const select = this.labelled(element("select"), label);
    for (const [value, text] of options) {
      const option = element("option", { value }, text);
      option.selected = value === current;
      select.append(option);
    }
    select.addEventListener("change", () => {
      choose(select.value);
      this.render();
    });
    return select;
  }

  private checkbox(path: Path, label: Label): HTMLInputElement {
    const box = this.labelled(element("input", { type: "checkbox", "data-path": pathText(path) }), label);
    box.checked = getAt(this.project, path) === true;
    box.addEventListener("change", () => {
      setAt(this.project, path, box.checked ? true : undefined);
      this.update();
    });
    return box;
  }

  private button(text: string, label: Label, action: () => void): HTMLButtonElement {
    const b = this.labelled(element("button", { type: "button" }), label);
    b.textContent = text;
    b.addEventListener("click", () => {
      action();
      this.render();
    });
    return b;
  }

  private groups(): JsonObject[] {
    if (!Array.isArray(this.project.groups)) {
      this.project.groups = [];
    }
    return this.project.groups as JsonObject[];
  }

  // Where stream `s` of group `g` takes its bitrate from.
  private sourceOf(stream: JsonObject): BitrateSource {
    const given = stream.bitrate_kbps !== undefined || stream.bitrate_mbps !== undefined;
    const estimated = estimateKeys.some((k) => stream[k] !== undefined);
    return given && estimated ? "both" : estimated ? "estimate" : "given";
  }

  // Makes stream `s` of group `g` take its bitrate from `source`; a stream
  // given a bitrate starts from the one its estimate planned with.
  private setSource(g: number, s: number, stream: JsonObject, source: string): void {
    if (source !== "estimate" && stream.bitrate_kbps === undefined && stream.bitrate_mbps === undefined) {
      const planned = this.planned.get(`${g}.${s}`);
      stream.bitrate_kbps = planned === undefined ? 2000 : Math.round(planned);
    }
    if (source === "estimate") {
      for (const key of bitrateKeys) {
        delete stream[key];
      }
    }
    if (source === "given") {
      for (const key of estimateKeys) {
        delete stream[key];
      }
    } else {
      stream.resolution ??= "1080p";
      stream.fps ??= 15;
      stream.codec ??= "h264";
    }
  }

  // The row of one stream, and the row of its further keys under it.
  private streamRows(g: number, s: number, streams: JsonObject[], groups: JsonObject[]): HTMLTableRowElement[] {
    const stream = streams[s];
    const at = (...rest: Path): Path => ["groups", g, "streams", s, ...rest];
    const label = (what: string): Label => () => `${this.nameOf(g)} stream ${s + 1}: ${what}`;
    const source = this.sourceOf(stream);
    const bitrate = element("td", { class: "bitrate" });
    bitrate.append(
      this.choice(label("bitrate from"), source, [
        ["given", "given"],
        ["estimate", "estimated"],
        ["both", "given, and estimated"],
      ], (value) => this.setSource(g, s, stream, value)),
      " ",
    );
    if (source === "estimate") {
      bitrate.append(element("span", { class: "estimated", "data-estimate": `${g}.${s}`, "data-kind": "planned", title: "estimated" }));
    } else if (stream.bitrate_mbps !== undefined) {
      bitrate.append(this.field(at("bitrate_mbps"), label("bitrate (Mbps)"), { size: 6 }), " Mbps");
    } else {
      bitrate.append(this.field(at("bitrate_kbps"), label("bitrate (kbps)"), { size: 6 }));
    }

    const recording = at("recording");
    const mode = String(getAt(this.project, [...recording, "mode"]) ?? "continuous");
    const byWeekday = getAt(this.project, [...recording, "week_hours"]) !== undefined;
    const when = element("td");
    if (mode === "schedule") {
      when.append(
        this.choice(label("schedule"), byWeekday ? "weekday" : "daily", [
          ["daily", "hours a day"],
          ["weekday", "by weekday"],
        ], (value) => {
          const r = getAt(this.project, recording) as JsonObject;
          if (value === "weekday") {
            const hours = typeof r.hours_per_day === "number" ? r.hours_per_day : 12;
            r.week_hours = [hours, hours, hours, hours, hours, hours, hours];
            delete r.hours_per_day;
          } else {
            const week = Array.isArray(r.week_hours) ? (r.week_hours as number[]) : [];
            const sum = week.reduce((a, b) => a + (typeof b === "number" ? b : 0), 0);
            r.hours_per_day = sum > 0 ? Number((sum / 7).toFixed(3)) : 12;
            delete r.week_hours;
          }
        }),
      );
      if (!byWeekday) {
        when.append(" ", this.field([...recording, "hours_per_day"], label("hours a day"), { size: 4 }));
      }
    } else if (mode === "event") {
      when.append(this.field([...recording, "activity_percent"], label("activity %"), { size: 4 }), " %");
    } else {
      when.append(element("span", { class: "muted" }, "all day"));
    }

    const row = element(
      "tr",
      {},
      element("td", {}, String(s + 1)),
      bitrate,
      element(
        "td",
        {},
        this.select([...recording, "mode"], label("recording"), this.names.recording, {
          onChange: () => {
            const r = getAt(this.project, recording) as JsonObject;
            for (const key of ["hours_per_day", "week_hours", "activity_percent", "pre_record_s", "post_record_s", "events_per_hour"]) {
              delete r[key];
            }
            if (r.mode === "schedule") {
              r.hours_per_day = 12;
            } else if (r.mode === "event") {
              r.activity_percent = 25;
            }
            this.render();
          },
        }),
      ),
      when,
      element("td", {}, this.field(at("retention_days"), label("retention (days)"), { size: 4 })),
    );
    const name = () => this.nameOf(g);
    const actions = element("td", { class: "actions" });
    if (s === 0) {
      actions.append(
        this.button("+ Stream", () => `Add a stream to ${name()}`, () => {
          streams.push(JSON.parse(JSON.stringify(streams[streams.length - 1])) as JsonObject);
        }),
        this.button("Duplicate", () => `Duplicate ${name()}`, () => {
          const copy = JSON.parse(JSON.stringify(groups[g])) as JsonObject;
          copy.name = `${name()} (copy)`;
          groups.splice(g + 1, 0, copy);
        }),
        this.button("Remove", () => `Remove group ${name()}`, () => {
          groups.splice(g, 1);
        }),
      );
    } else {
      actions.append(
        this.button("Remove stream", () => `Remove stream ${s + 1} of ${name()}`, () => {
          streams.splice(s, 1);
        }),
      );
    }
    row.append(actions);

    // The stream's further keys.
    const more = element("div", { class: "more" });
    const small = (text: string, control: HTMLElement, ...after: string[]) =>
      element("label", { class: "mini" }, `${text} `, control, ...after);
    if (source !== "given") {
      more.append(
        small("Resolution", this.field(at("resolution"), label("resolution"), { text: true, size: 9, list: "plan-resolutions", placeholder: "1080p, WxH" })),
        small("fps", this.field(at("fps"), label("fps"), { size: 3 })),
        small("Codec", this.select(at("codec"), label("codec"), this.names.codec)),
        small("Scene", this.select(at("scene_activity"), label("scene activity"), this.names.activity, { absent: "medium (default)" })),
        small("Smart factor", this.field(at("smart_factor"), label("smart factor"), { size: 3, placeholder: "1" })),
        small(
          "Plan with",
          this.select(at("estimate"), label("estimate level"), this.names.estimate, {
            absent: `the project's (${String(this.project.estimate ?? "typical")})`,
          }),
        ),
        element("span", { class: "estimate-range", "data-estimate": `${g}.${s}`, "data-kind": "range" }),
      );
    }
    if (source !== "estimate") {
      more.append(small("Spread ±", this.field(at("bitrate_spread_percent"), label("bitrate spread (± %)"), { size: 3 }), " %"));
    }
    more.append(small("Audio", this.field(at("audio_kbps"), label("audio (kbps)"), { size: 4, placeholder: "0" }), " kbps"));
    if (mode === "schedule" && byWeekday) {
      weekdays.forEach((day, d) => {
        more.append(small(day.slice(0, 3), this.field([...recording, "week_hours", d], label(`${day} hours`), { size: 2 })));
      });
    }
    if (mode === "event") {
      more.append(
        small("Pre-record", this.field([...recording, "pre_record_s"], label("pre-record (s)"), { size: 3, placeholder: "0" }), " s"),
        small("Post-record", this.field([...recording, "post_record_s"], label("post-record (s)"), { size: 3, placeholder: "0" }), " s"),
        small("Events an hour", this.field([...recording, "events_per_hour"], label("events per hour"), { size: 3, placeholder: "0" })),
      );
    }
    const details = element("tr", { class: "stream-more" }, element("td", { colspan: "6" }, more));
    return [row, details];
  }

  // The row of a group's own keys: its uplink, its measurement for check
  // and the recorded cameras that are its.
  private groupRow(g: number, group: JsonObject): HTMLTableRowElement {
    const at = (...rest: Path): Path => ["groups", g, ...rest];
    const label = (what: string): Label => () => `${this.nameOf(g)}: ${what}`;
    const small = (text: string, control: HTMLElement, ...after: string[]) =>
      element("label", { class: "mini" }, `${text} `, control, ...after);
    const camerasBy = group.camera_names !== undefined ? "names" : group.camera_match !== undefined ? "match" : "none";
    const more = element(
      "div",
      { class: "more" },
      small("Uplink", this.field(at("uplink_mbps"), label("uplink (Mbps)"), { size: 5 }), " Mbps"),
      element(
        "span",
        { class: "measured" },
        small("Measured", this.field(at("measured", "written_gb"), label("measured GB written"), { size: 6 }), " GB"),
        small("in", this.field(at("measured", "hours"), label("measured over hours"), { size: 4 }), " h"),
        element("label", { class: "mini" }, this.checkbox(at("measured", "per_camera"), label("measured per camera")), " per camera"),
      ),
      small(
        "Recorded cameras",
        this.choice(label("recorded cameras by"), camerasBy, [
          ["none", "not named"],
          ["names", "names"],
          ["match", "a pattern"],
        ], (value) => {
          delete group.camera_names;
          delete group.camera_match;
          if (value === "names") {
            group.camera_names = [this.nameOf(g)];
          } else if (value === "match") {
            group.camera_match = `${this.nameOf(g)}*`;
          }
        }),
      ),
    );
    if (camerasBy === "names") {
      const names = Array.isArray(group.camera_names) ? (group.camera_names as Json[]) : [];
      const input = this.labelled(
        element("input", { type: "text", size: "24", autocomplete: "off", spellcheck: "false", "data-path": pathText(at("camera_names")) }),
        label("camera names, comma-separated"),
      );
      input.value = names.map(String).join(", ");
      input.addEventListener("input", () => {
        group.camera_names = input.value.split(",").map((n) => n.trim());
        this.update();
      });
      more.append(" ", input);
    } else if (camerasBy === "match") {
      more.append(" ", this.field(at("camera_match"), label("camera pattern (* and ?)"), { text: true, size: 16 }));
    }
    return element("tr", { class: "group-more" }, element("td", { colspan: "6" }, more));
  }

  private table(): HTMLTableElement {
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
          ...["Group", "Cameras", "Stream", "Bitrate (kbps)", "Recording", "When", "Retention (days)", "Actions"].map((h) =>
            element("th", { scope: "col" }, h),
          ),
        ),
      ),
    );
    const body = element("tbody");
    groups.forEach((group, g) => {
      if (!Array.isArray(group.streams) || group.streams.length === 0) {
        group.streams = [{ bitrate_kbps: 2000, recording: { mode: "continuous" }, retention_days: 30 }];
      }
      const streams = group.streams as JsonObject[];
      const span = String(streams.length * 2 + 1);
      streams.forEach((_, s) => {
        const [row, details] = this.streamRows(g, s, streams, groups);
        if (s === 0) {
          row.prepend(
            element("td", { rowspan: span, class: "group-name" }, this.field(["groups", g, "name"], `Group ${g + 1} name`, { text: true, size: 12 })),
            element("td", { rowspan: span }, this.field(["groups", g, "cameras"], () => `${this.nameOf(g)}: cameras`, { size: 4 })),
          );
        }
        body.append(row, details);
      });
      body.append(this.groupRow(g, group));
    });
    table.append(body);
    return table;
  }

  // `control` under its visible label.
  private withLabel(text: string, control: HTMLElement): HTMLDivElement {
    control.removeAttribute("aria-label");
    this.labels = this.labels.filter(([c]) => c !== control);
    control.id ||= `plan-${(control.dataset.path ?? text).replace(/[^A-Za-z0-9]+/g, "-")}`;
    return element("div", { class: "labelled" }, element("label", { for: control.id }, text), control);
  }

  private fieldset(legend: string, ...children: HTMLElement[]): HTMLFieldSetElement {
    return element("fieldset", {}, element("legend", {}, legend), ...children);
  }

  // The project-wide keys: the report's details, the storage, the disks'
  // risk figures, the recorder, the network and the cost.
  private settings(): HTMLDivElement {
    const labelledField = (text: string, path: Path, placeholder?: string) =>
      this.withLabel(text, this.field(path, text, { placeholder }));
    const textField = (text: string, path: Path, size = 18) => this.withLabel(text, this.field(path, text, { text: true, size }));
    const storage = (this.project.storage ?? {}) as JsonObject;
    const diskKey = storage.disk_tib !== undefined ? "disk_tib" : "disk_tb";
    const diskUnit = diskKey === "disk_tib" ? "TiB" : "TB";
    const raid = String(storage.raid ?? "none");
    const report = this.fieldset(
      "Report",
      textField("Customer", ["customer"]),
      textField("Site", ["site"]),
      textField("Prepared by", ["prepared_by"]),
      this.withLabel("Notes", this.notes()),
      this.withLabel(
        "Estimates plan with",
        this.select(["estimate"], "Estimates plan with", this.names.estimate, { absent: "typical (default)", onChange: () => this.render() }),
      ),
    );
    const disk = this.fieldset(
      "Storage",
      this.withLabel(`Disk size (${diskUnit})`, this.field(["storage", diskKey], `Disk size (${diskUnit})`)),
      this.withLabel(
        "Disk size in",
        this.choice(() => "Disk size in", diskKey, [
          ["disk_tb", "TB (10^12 bytes)"],
          ["disk_tib", "TiB (2^40 bytes)"],
        ], (value) => {
          const size = storage[diskKey];
          delete storage.disk_tb;
          delete storage.disk_tib;
          if (size !== undefined) {
            storage[value] = size;
          }
        }),
      ),
      this.withLabel(
        "RAID",
        this.select(["storage", "raid"], "RAID", this.names.raid, {
          onChange: () => {
            const level = String(storage.raid);
            if (level === "raid50" || level === "raid60") {
              // The largest common set, 5 or 6 disks, that fits twice in
              // an array.
              const most = typeof storage.max_disks_per_array === "number" ? storage.max_disks_per_array : 16;
              const [least, wanted] = level === "raid50" ? [3, 5] : [4, 6];
              storage.raid_set_size = Math.max(least, Math.min(wanted, Math.floor(most / 2)));
            } else {
              delete storage.raid_set_size;
            }
            this.render();
          },
        }),
      ),
      ...(raid === "raid50" || raid === "raid60" ? [labelledField(`Disks per RAID ${raid === "raid50" ? 5 : 6} set`, ["storage", "raid_set_size"])] : []),
      labelledField("Disks per array, at most", ["storage", "max_disks_per_array"], "16"),
      labelledField("Hot spares", ["storage", "hot_spares"], "0"),
      labelledField("Reserve (%)", ["storage", "reserve_percent"], "0"),
      labelledField("Fill target (%)", ["storage", "fill_target_percent"], "100"),
      labelledField("Bays per recorder", ["storage", "bays_per_recorder"]),
    );
    const risk = this.fieldset(
      "Disk risk",
      labelledField("Workload rating (TB/year)", ["storage", "workload_tb_per_year"]),
      labelledField("Failure rate, AFR (%)", ["storage", "afr_percent"], "1.7"),
      labelledField("Read errors per bit", ["storage", "ure_per_bit"], "1e-15"),
      labelledField("Rebuild rate (MB/s)", ["storage", "rebuild_mb_per_s"], "100"),
      labelledField("Hours to replace", ["storage", "replace_hours"], "24"),
      labelledField("Played back (%)", ["storage", "playback_percent"], "0"),
    );
    const recorder = this.fieldset(
      "Recorder",
      labelledField("Cameras, at most", ["recorder", "max_cameras"]),
      labelledField("Ingest (Mbps), at most", ["recorder", "max_ingest_mbps"]),
      labelledField("Recorder bays", ["recorder", "bays"]),
      labelledField("Network interface (Mbps)", ["recorder", "nic_mbps"]),
      labelledField("Hot spares per recorder", ["recorder", "hot_spares"], "0"),
      labelledField("Live viewing streams", ["recorder", "viewing", "streams"]),
      labelledField("Live viewing (kbps each)", ["recorder", "viewing", "kbps"]),
      labelledField("Link use at peak, at most (%)", ["network", "max_link_percent"], "70"),
    );
    const cost = this.fieldset(
      "Cost",
      textField("Currency", ["cost", "currency"], 6),
      labelledField("Disk price", ["cost", "disk_price"]),
      labelledField("Recorder price", ["cost", "recorder_price"]),
      labelledField("Camera licence price", ["cost", "camera_price"]),
      labelledField("Disk power (W)", ["cost", "disk_watts"]),
      labelledField("Recorder power (W)", ["cost", "recorder_watts"]),
      labelledField("Energy price (per kWh)", ["cost", "kwh_price"]),
      labelledField("Years", ["cost", "years"], "5"),
    );
    return element("div", { class: "plan-settings" }, disk, this.questionBox(), risk, recorder, cost, report);
  }

  private notes(): HTMLTextAreaElement {
    const area = element("textarea", { "data-path": "notes", rows: "3", cols: "24" });
    area.value = typeof this.project.notes === "string" ? this.project.notes : "";
    area.addEventListener("input", () => {
      setAt(this.project, ["notes"], area.value === "" ? undefined : area.value);
      this.update();
    });
    return area;
  }

  private questionBox(): HTMLFieldSetElement {
    const box = this.fieldset("Question");
    const confidence = element("input", {
      type: "text",
      id: "plan-confidence",
      inputmode: "decimal",
      size: "5",
      autocomplete: "off",
      placeholder: "none",
    });
    const confidenceBox = element(
      "div",
      { class: "plan-amount", id: "plan-confidence-box" },
      element("label", { for: "plan-confidence" }, "Confidence (%): "),
      confidence,
    );
    confidenceBox.hidden = this.question !== "size";
    confidence.value = this.confidenceText;
    confidence.addEventListener("input", () => {
      this.confidenceText = confidence.value;
      this.update();
    });
    for (const { key, title } of this.names.questions) {
      const radio = element("input", { type: "radio", name: "plan-question", value: key, id: `plan-question-${key}` });
      radio.checked = key === this.question;
      radio.addEventListener("change", () => {
        this.question = key;
        confidenceBox.hidden = key !== "size";
        this.update();
      });
      box.append(element("label", { class: "choice" }, radio, ` ${key[0].toUpperCase()}${key.slice(1)}: ${title}`));
    }
    const amount = element("input", { type: "text", id: "plan-storage-amount", inputmode: "decimal", size: "7", autocomplete: "off" });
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
    box.append(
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
      confidenceBox,
      element("label", { class: "choice" }, binary, " GiB and TiB instead of GB and TB"),
      this.recordingsButton(),
    );
    return box;
  }

  private render(): void {
    // The focus stays on the same control, rebuilt.
    const active = document.activeElement;
    const focused =
      active instanceof HTMLElement && this.root.contains(active)
        ? { path: active.dataset.path, id: active.id, label: active.getAttribute("aria-label") }
        : null;
    this.labels = [];
    const groups = this.groups();
    const resolutions = element("datalist", { id: "plan-resolutions" }, ...resolutionNames.map((n) => element("option", { value: n })));
    this.root.replaceChildren(
      element(
        "div",
        { class: "plan-toolbar" },
        this.toolbarButton("New project", "plan-new", () => {
          this.project = newProject();
          this.commas.clear();
          this.render();
        }),
        this.withLabel("Project", this.field(["name"], "Project name", { text: true, size: 20 })),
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
      element("div", { class: "table-scroll" }, this.table()),
      this.button("+ Group", () => "Add a group", () => {
        const taken = new Set(groups.map((g) => g.name));
        let n = groups.length + 1;
        while (taken.has(`Group ${n}`)) {
          ++n;
        }
        groups.push(newGroup(`Group ${n}`));
      }),
      resolutions,
      this.settings(),
      element("p", { id: "plan-error", class: "plan-error", role: "alert", hidden: "" }),
      element("div", { id: "plan-charts", class: "plan-charts" }),
      element("pre", { id: "plan-report", class: "plan-report", tabindex: "0", "aria-label": "Report" }),
    );
    // A decimal comma in a field that is gone is no longer the page's to name.
    for (const path of [...this.commas.keys()]) {
      if (this.root.querySelector(`[data-path="${CSS.escape(path)}"]`) === null) {
        this.commas.delete(path);
      }
    }
    this.planned.clear();
    this.update();
    if (focused !== null) {
      const again = [...this.root.querySelectorAll<HTMLElement>("input, select, button, textarea")].find((e) =>
        focused.path !== undefined
          ? e.dataset.path === focused.path
          : focused.id !== ""
            ? e.id === focused.id
            : e.getAttribute("aria-label") === focused.label,
      );
      again?.focus();
    }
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

  // Opens a project file's text: shown as it is when it is JSON of a
  // project's shape (a bad value is named next to its field), else the
  // reader's message, the open project kept.
  open(text: string): void {
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      parsed = undefined;
    }
    if (!isProject(parsed)) {
      const answer = this.core.planProject(text, "size", "", "", false, false, "", "");
      const status = this.root.querySelector<HTMLElement>("#plan-error");
      if (status !== null) {
        status.textContent = answer.error !== "" ? answer.error : "The file holds no project.";
        status.hidden = false;
      }
      return;
    }
    this.project = parsed;
    this.commas.clear();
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
