// The planner's table of camera groups: a group's name and cameras, a row
// for each of its streams (the bitrate given or estimated, the recording,
// the retention) with a row of the stream's further keys under it, and a
// row of the group's own keys.

import type { PlanNames } from "dravelin-plan";
import { type Label, type ProjectForm } from "./plan-form";
import { groupName, groupsOf, newStream, setSource, sourceOf, weekdays } from "./plan-model";
import { element, getAt, type Json, type JsonObject, type Path, pathText } from "./project-edit";

export class GroupsTable {
  // `planned` holds the bitrate each estimated stream plans with, by
  // "group.stream", in kbps.
  constructor(
    private readonly form: ProjectForm,
    private readonly names: PlanNames,
    private readonly planned: ReadonlyMap<string, number>,
  ) {}

  private nameOf(g: number): string {
    return groupName(this.form.project(), g);
  }

  // The row of one stream, and the row of its further keys under it.
  private streamRows(g: number, s: number, streams: JsonObject[], groups: JsonObject[]): HTMLTableRowElement[] {
    const stream = streams[s];
    const at = (...rest: Path): Path => ["groups", g, "streams", s, ...rest];
    const label = (what: string): Label => () => `${this.nameOf(g)} stream ${s + 1}: ${what}`;
    const source = sourceOf(stream);
    const bitrate = element("td", { class: "bitrate" });
    bitrate.append(
      this.form.choice(label("bitrate from"), source, [
        ["given", "given"],
        ["estimate", "estimated"],
        ["both", "given, and estimated"],
      ], (value) => setSource(stream, value, this.planned.get(`${g}.${s}`))),
      " ",
    );
    if (source === "estimate") {
      bitrate.append(element("span", { class: "estimated", "data-estimate": `${g}.${s}`, "data-kind": "planned", title: "estimated" }));
    } else if (stream.bitrate_mbps !== undefined) {
      bitrate.append(this.form.field(at("bitrate_mbps"), label("bitrate (Mbps)"), { size: 6 }), " Mbps");
    } else {
      bitrate.append(this.form.field(at("bitrate_kbps"), label("bitrate (kbps)"), { size: 6 }));
    }

    const recording = at("recording");
    const mode = String(getAt(this.form.project(), [...recording, "mode"]) ?? "continuous");
    const byWeekday = getAt(this.form.project(), [...recording, "week_hours"]) !== undefined;
    const when = element("td");
    if (mode === "schedule") {
      when.append(
        this.form.choice(label("schedule"), byWeekday ? "weekday" : "daily", [
          ["daily", "hours a day"],
          ["weekday", "by weekday"],
        ], (value) => {
          const r = getAt(this.form.project(), recording) as JsonObject;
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
        when.append(" ", this.form.field([...recording, "hours_per_day"], label("hours a day"), { size: 4 }));
      }
    } else if (mode === "event") {
      when.append(this.form.field([...recording, "activity_percent"], label("activity %"), { size: 4 }), " %");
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
        this.form.select([...recording, "mode"], label("recording"), this.names.recording, {
          onChange: () => {
            const r = getAt(this.form.project(), recording) as JsonObject;
            for (const key of ["hours_per_day", "week_hours", "activity_percent", "pre_record_s", "post_record_s", "events_per_hour"]) {
              delete r[key];
            }
            if (r.mode === "schedule") {
              r.hours_per_day = 12;
            } else if (r.mode === "event") {
              r.activity_percent = 25;
            }
            this.form.rebuild();
          },
        }),
      ),
      when,
      element("td", {}, this.form.field(at("retention_days"), label("retention (days)"), { size: 4 })),
    );
    const name = () => this.nameOf(g);
    const actions = element("td", { class: "actions" });
    if (s === 0) {
      actions.append(
        this.form.button("+ Stream", () => `Add a stream to ${name()}`, () => {
          streams.push(JSON.parse(JSON.stringify(streams[streams.length - 1])) as JsonObject);
        }),
        this.form.button("Duplicate", () => `Duplicate ${name()}`, () => {
          const copy = JSON.parse(JSON.stringify(groups[g])) as JsonObject;
          copy.name = `${name()} (copy)`;
          groups.splice(g + 1, 0, copy);
        }),
        this.form.button("Remove", () => `Remove group ${name()}`, () => {
          groups.splice(g, 1);
        }),
      );
    } else {
      actions.append(
        this.form.button("Remove stream", () => `Remove stream ${s + 1} of ${name()}`, () => {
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
        small("Resolution", this.form.field(at("resolution"), label("resolution"), { text: true, size: 9, list: "plan-resolutions", placeholder: "1080p, WxH" })),
        small("fps", this.form.field(at("fps"), label("fps"), { size: 3 })),
        small("Codec", this.form.select(at("codec"), label("codec"), this.names.codec)),
        small("Scene", this.form.select(at("scene_activity"), label("scene activity"), this.names.activity, { absent: "medium (default)" })),
        small("Smart factor", this.form.field(at("smart_factor"), label("smart factor"), { size: 3, placeholder: "1" })),
        small(
          "Plan with",
          this.form.select(at("estimate"), label("estimate level"), this.names.estimate, {
            absent: `the project's (${String(this.form.project().estimate ?? "typical")})`,
          }),
        ),
        element("span", { class: "estimate-range", "data-estimate": `${g}.${s}`, "data-kind": "range" }),
      );
    }
    if (source !== "estimate") {
      more.append(small("Spread ±", this.form.field(at("bitrate_spread_percent"), label("bitrate spread (± %)"), { size: 3 }), " %"));
    }
    more.append(small("Audio", this.form.field(at("audio_kbps"), label("audio (kbps)"), { size: 4, placeholder: "0" }), " kbps"));
    if (mode === "schedule" && byWeekday) {
      weekdays.forEach((day, d) => {
        more.append(small(day.slice(0, 3), this.form.field([...recording, "week_hours", d], label(`${day} hours`), { size: 2 })));
      });
    }
    if (mode === "event") {
      more.append(
        small("Pre-record", this.form.field([...recording, "pre_record_s"], label("pre-record (s)"), { size: 3, placeholder: "0" }), " s"),
        small("Post-record", this.form.field([...recording, "post_record_s"], label("post-record (s)"), { size: 3, placeholder: "0" }), " s"),
        small("Events an hour", this.form.field([...recording, "events_per_hour"], label("events per hour"), { size: 3, placeholder: "0" })),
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
      small("Uplink", this.form.field(at("uplink_mbps"), label("uplink (Mbps)"), { size: 5 }), " Mbps"),
      element(
        "span",
        { class: "measured" },
        small("Measured", this.form.field(at("measured", "written_gb"), label("measured GB written"), { size: 6 }), " GB"),
        small("in", this.form.field(at("measured", "hours"), label("measured over hours"), { size: 4 }), " h"),
        element("label", { class: "mini" }, this.form.checkbox(at("measured", "per_camera"), label("measured per camera")), " per camera"),
      ),
      small(
        "Recorded cameras",
        this.form.choice(label("recorded cameras by"), camerasBy, [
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
      const input = this.form.labelled(
        element("input", { type: "text", size: "24", autocomplete: "off", spellcheck: "false", "data-path": pathText(at("camera_names")) }),
        label("camera names, comma-separated"),
      );
      input.value = names.map(String).join(", ");
      input.addEventListener("input", () => {
        group.camera_names = input.value.split(",").map((n) => n.trim());
        this.form.changed();
      });
      more.append(" ", input);
    } else if (camerasBy === "match") {
      more.append(" ", this.form.field(at("camera_match"), label("camera pattern (* and ?)"), { text: true, size: 16 }));
    }
    return element("tr", { class: "group-more" }, element("td", { colspan: "6" }, more));
  }

  // The table of the groups and their streams.
  table(): HTMLTableElement {
    const groups = groupsOf(this.form.project());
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
        group.streams = [newStream()];
      }
      const streams = group.streams as JsonObject[];
      const span = String(streams.length * 2 + 1);
      streams.forEach((_, s) => {
        const [row, details] = this.streamRows(g, s, streams, groups);
        if (s === 0) {
          row.prepend(
            element("td", { rowspan: span, class: "group-name" }, this.form.field(["groups", g, "name"], `Group ${g + 1} name`, { text: true, size: 12 })),
            element("td", { rowspan: span }, this.form.field(["groups", g, "cameras"], () => `${this.nameOf(g)}: cameras`, { size: 4 })),
          );
        }
        body.append(row, details);
      });
      body.append(this.groupRow(g, group));
    });
    table.append(body);
    return table;
  }
}
