// The planner's answer as the view shows it: the message (and its field
// marked), the report as the command line prints it, the bar charts, and
// each estimated stream's bitrate; the last good answer kept, greyed,
// while something is wrong.

import type { PlanAnswer } from "dravelin-plan";
import { barChart, element, shortNumber } from "./project-edit";

// A stream's estimate as the planner's JSON report gives it.
interface StreamAnswer {
  video_kbps: number;
  estimate?: { low_kbps: number; typical_kbps: number; high_kbps: number; used: string };
}

// An error as the answer view shows it: its message and, for an error
// about one value, the value's path and what is wrong with it.
export interface FieldError {
  message: string;
  path?: string;
  what?: string;
}

export class AnswerView {
  // The last answered report, shown greyed while a field is wrong.
  private lastGood: { text: string; json: string } | null = null;

  constructor(private readonly root: HTMLElement) {}

  // Shows the bitrate each stream plans with, and an estimate's low,
  // typical and high values, from `sized`, the size answer; records the
  // planned bitrates into `planned`, by "group.stream", in kbps.
  showEstimates(sized: PlanAnswer, planned: Map<string, number>): void {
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
      planned.set(`${g}.${s}`, stream.video_kbps);
      span.textContent =
        span.dataset.kind === "planned"
          ? `${shortNumber(stream.video_kbps)} kbps, estimated`
          : e === undefined
            ? ""
            : `low ${shortNumber(e.low_kbps)}, typical ${shortNumber(e.typical_kbps)}, high ${shortNumber(e.high_kbps)} kbps`;
    }
  }

  // Shows `error` (the page's own, else `answer`'s), or `answer`'s report
  // and charts, in GiB and TiB when `binary`.
  showResult(at: FieldError, answer: PlanAnswer | null, binary: boolean): void {
    const error = at.message;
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
      // An error about a value (its path part) is shown next to the value's
      // field too.
      const field =
        at.path !== undefined && at.path !== ""
          ? this.root.querySelector<HTMLElement>(`[data-path="${CSS.escape(at.path)}"]`)
          : null;
      if (field !== null) {
        const note = element("span", { class: "field-error", id: "field-error" }, at.what ?? "");
        field.setAttribute("aria-invalid", "true");
        field.setAttribute("aria-describedby", "field-error");
        field.after(note);
      }
    } else if (answer !== null) {
      this.lastGood = { text: answer.text ?? "", json: answer.json ?? "{}" };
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
    const binaryUnit = binary ? "TiB" : "TB";
    charts.replaceChildren(
      ...(groups.length === 0
        ? []
        : [
            barChart(
              "Storage by group",
              binaryUnit,
              groups.map((g) => ({ name: g.name, value: (binary ? g.stored_tib : g.stored_tb) ?? 0 })),
            ),
            barChart(
              "Bandwidth by group, average",
              "Mbps",
              groups.map((g) => ({ name: g.name, value: g.average_mbps })),
            ),
          ]),
    );
  }
}
