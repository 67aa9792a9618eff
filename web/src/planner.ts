// The planner view: a project of camera groups and streams edited in a
// table (plan-table.ts), with every other key of the project file in the
// fieldsets below it (plan-settings.ts) and the question asked
// (plan-question.ts), answered by the WebAssembly planner as the user
// types, with the command line's reports and messages (plan-answer.ts).
// The project is kept as the project file's JSON object (plan-model.ts); a
// field left empty removes its key, and a choice hides the fields it makes
// meaningless.

import type { PlanAnswer, PlanModule, PlanNames } from "dravelin-plan";
import { AnswerView } from "./plan-answer";
import { ProjectForm, toolbarButton } from "./plan-form";
import { groupsOf, isProject, newGroup, newProject } from "./plan-model";
import { QuestionChoice } from "./plan-question";
import { RecordingsPicker } from "./plan-recordings";
import { ProjectSettings } from "./plan-settings";
import { openButton, share, sharedProject } from "./plan-share";
import { GroupsTable } from "./plan-table";
import { download, element, type JsonObject } from "./project-edit";

export class PlannerView {
  private project: JsonObject;
  private readonly names: PlanNames;
  private readonly form: ProjectForm;
  private readonly question: QuestionChoice;
  private readonly recordings: RecordingsPicker;
  private readonly answers: AnswerView;
  private answer: PlanAnswer | null = null;
  // The bitrate each estimated stream plans with, by "group.stream", in kbps.
  private readonly planned = new Map<string, number>();

  constructor(
    private readonly core: PlanModule,
    private readonly root: HTMLElement,
    example: string,
  ) {
    this.names = core.planNames();
    this.form = new ProjectForm(
      () => this.project,
      () => this.update(),
      () => this.render(),
    );
    this.question = new QuestionChoice(this.names, () => this.update());
    this.recordings = new RecordingsPicker(() => this.render());
    this.answers = new AnswerView(root);
    this.project = JSON.parse(example) as JsonObject;
    const shared = sharedProject(location.hash);
    if (shared !== null && shared !== "damaged") {
      this.project = shared;
    }
    this.render();
    // A damaged link, or one that holds no project: the example instead.
    const note = this.root.querySelector<HTMLElement>("#plan-share-note");
    if (shared === "damaged" && note !== null) {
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

  // The planner's answer to `question` on the project as it stands, with
  // the HTML report when `html`.
  private ask(html: boolean, question = this.question.question): PlanAnswer {
    const asked = question === this.question.question;
    return this.core.planProject(
      JSON.stringify(this.project),
      question,
      asked && this.question.takesStorage() ? this.question.storageUnit : "",
      asked ? this.question.storageText : "",
      this.question.binary,
      html,
      asked ? this.recordings.recordings() : "",
      asked && question === "size" ? this.question.confidenceText : "",
    );
  }

  private update(): void {
    this.answer = this.ask(false);
    this.form.relabel();
    const sized = this.question.question === "size" && this.answer.error === "" ? this.answer : this.ask(false, "size");
    this.answers.showEstimates(sized, this.planned);
    const comma = this.form.commaError();
    const error = comma.message !== "" ? comma : { message: this.answer.error, path: this.answer.path, what: this.answer.what };
    this.answers.showResult(error, this.answer, this.question.binary);
  }

  private render(): void {
    // The focus stays on the same control, rebuilt.
    const active = document.activeElement;
    const focused =
      active instanceof HTMLElement && this.root.contains(active)
        ? { path: active.dataset.path, id: active.id, label: active.getAttribute("aria-label") }
        : null;
    this.form.clearControls();
    const groups = groupsOf(this.project);
    const resolutions = element("datalist", { id: "plan-resolutions" }, ...this.names.resolutions.map((n) => element("option", { value: n })));
    this.root.replaceChildren(
      element(
        "div",
        { class: "plan-toolbar" },
        toolbarButton("New project", "plan-new", () => {
          this.project = newProject();
          this.form.clearCommas();
          this.render();
        }),
        this.form.withLabel("Project", this.form.field(["name"], "Project name", { text: true, size: 20 })),
        openButton((text) => this.open(text)),
        toolbarButton("Save", "plan-save", () =>
          download(`${String(this.project.name ?? "project") || "project"}.json`, "application/json", this.projectText()),
        ),
        toolbarButton("Share link", "plan-share", () =>
          share(this.root.querySelector<HTMLElement>("#plan-share-note"), this.projectText()),
        ),
        toolbarButton("HTML report", "plan-html", () => {
          const answer = this.ask(true);
          if (answer.error === "" && answer.html) {
            download("report.html", "text/html", answer.html);
          }
        }),
        toolbarButton("Print", "plan-print", () => window.print()),
      ),
      element("p", { class: "plan-share", id: "plan-share-note", hidden: "" }),
      element("div", { class: "table-scroll" }, new GroupsTable(this.form, this.names, this.planned).table()),
      this.form.button("+ Group", () => "Add a group", () => {
        const taken = new Set(groups.map((g) => g.name));
        let n = groups.length + 1;
        while (taken.has(`Group ${n}`)) {
          ++n;
        }
        groups.push(newGroup(`Group ${n}`));
      }),
      resolutions,
      new ProjectSettings(this.form, this.names, (level, most) => this.core.raidSetSize(level, most)).element(this.question.element(this.recordings.element())),
      element("p", { id: "plan-error", class: "plan-error", role: "alert", hidden: "" }),
      element("div", { id: "plan-charts", class: "plan-charts" }),
      element("pre", { id: "plan-report", class: "plan-report", tabindex: "0", "aria-label": "Report" }),
    );
    this.form.dropGoneCommas(this.root);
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
    this.form.clearCommas();
    this.render();
  }
}
