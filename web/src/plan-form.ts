// The planner's editor form: the controls that each edit one value of the
// project at its path (text and number fields, choices among the
// planner's names, check boxes) and the page's own controls (choices and
// buttons that act, then show the view again), with accessible names that
// follow a group's name and the page's own message for a decimal comma.

import type { PlanName } from "dravelin-plan";
import type { FieldError } from "./plan-answer";
import { commaMessage, element, getAt, type JsonObject, type Path, pathText, setAt, typedValue } from "./project-edit";

// An accessible name that follows the group's current name.
export type Label = () => string;

export class ProjectForm {
  // The elements whose accessible names follow a group's name.
  private labels: [HTMLElement, Label][] = [];
  // The numbers typed with a decimal comma, by path: the page's own message.
  private readonly commas = new Map<string, string>();

  // `project` gives the project being edited; `changed` answers it again
  // after a value changed; `rebuild` shows the whole view again.
  constructor(
    readonly project: () => JsonObject,
    readonly changed: () => void,
    readonly rebuild: () => void,
  ) {}

  // Forgets the controls of the view before it is built again.
  clearControls(): void {
    this.labels = [];
  }

  // Gives every control its accessible name as the group names now read.
  relabel(): void {
    for (const [control, label] of this.labels) {
      control.setAttribute("aria-label", label());
    }
  }

  // The first field's decimal comma: its message "path: what", with the
  // field's path and what is wrong as parts; else a message "".
  commaError(): FieldError {
    const [comma] = this.commas;
    return comma !== undefined ? { message: `${comma[0]}: ${comma[1]}`, path: comma[0], what: comma[1] } : { message: "" };
  }

  clearCommas(): void {
    this.commas.clear();
  }

  // Drops the decimal commas of fields that `root` no longer shows: they
  // are no longer the page's to name.
  dropGoneCommas(root: HTMLElement): void {
    for (const path of [...this.commas.keys()]) {
      if (root.querySelector(`[data-path="${CSS.escape(path)}"]`) === null) {
        this.commas.delete(path);
      }
    }
  }

  labelled<T extends HTMLElement>(control: T, label: Label): T {
    control.setAttribute("aria-label", label());
    this.labels.push([control, label]);
    return control;
  }

  // A text field of the project at `path`; a number unless `text`.
  field(
    path: Path,
    label: Label | string,
    options: { text?: boolean; size?: number; placeholder?: string; list?: string } = {},
  ): HTMLInputElement {
    const value = getAt(this.project(), path);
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
        setAt(this.project(), path, input.value === "" && path[0] !== "groups" ? undefined : input.value);
      } else {
        const comma = commaMessage(input.value);
        if (comma === "") {
          this.commas.delete(key);
        } else {
          this.commas.set(key, comma);
        }
        setAt(this.project(), path, typedValue(input.value));
      }
      this.changed();
    });
    return input;
  }

  // A choice among the planner's names for the value at `path`; each option
  // shows its key, the value the project file holds. With `absent`, a first
  // option for the key left out (its default).
  select(
    path: Path,
    label: Label | string,
    names: PlanName[],
    options: { absent?: string; onChange?: () => void } = {},
  ): HTMLSelectElement {
    const select = element("select", { "data-path": pathText(path) });
    this.labelled(select, typeof label === "string" ? () => label : label);
    const value = getAt(this.project(), path);
    const current = value === undefined ? (options.absent !== undefined ? "" : names[0].key) : String(value);
    const all = options.absent !== undefined ? [{ key: "", title: options.absent }, ...names] : names;
    for (const name of all) {
      const option = element("option", { value: name.key, title: name.title }, name.key === "" ? options.absent ?? "" : name.key);
      option.selected = name.key === current;
      select.append(option);
    }
    select.addEventListener("change", () => {
      setAt(this.project(), path, select.value === "" ? undefined : select.value);
      options.onChange?.();
      this.changed();
    });
    return select;
  }

  // A choice that the page acts on (`choose`), then shows the view again.
  choice(label: Label, current: string, options: [string, string][], choose: (value: string) => void): HTMLSelectElement {
    const select = this.labelled(element("select"), label);
    for (const [value, text] of options) {
      const option = element("option", { value }, text);
      option.selected = value === current;
      select.append(option);
    }
    select.addEventListener("change", () => {
      choose(select.value);
      this.rebuild();
    });
    return select;
  }

  checkbox(path: Path, label: Label): HTMLInputElement {
    const box = this.labelled(element("input", { type: "checkbox", "data-path": pathText(path) }), label);
    box.checked = getAt(this.project(), path) === true;
    box.addEventListener("change", () => {
      setAt(this.project(), path, box.checked ? true : undefined);
      this.changed();
    });
    return box;
  }

  // A button that acts on the project, then shows the view again.
  button(text: string, label: Label, action: () => void): HTMLButtonElement {
    const b = this.labelled(element("button", { type: "button" }), label);
    b.textContent = text;
    b.addEventListener("click", () => {
      action();
      this.rebuild();
    });
    return b;
  }

  // `control` under its visible label.
  withLabel(text: string, control: HTMLElement): HTMLDivElement {
    control.removeAttribute("aria-label");
    this.labels = this.labels.filter(([c]) => c !== control);
    control.id ||= `plan-${(control.dataset.path ?? text).replace(/[^A-Za-z0-9]+/g, "-")}`;
    return element("div", { class: "labelled" }, element("label", { for: control.id }, text), control);
  }
}

export function fieldset(legend: string, ...children: HTMLElement[]): HTMLFieldSetElement {
  return element("fieldset", {}, element("legend", {}, legend), ...children);
}

// A button of the page's own with its visible text, which does `action`.
export function toolbarButton(text: string, id: string, action: () => void): HTMLButtonElement {
  const b = element("button", { type: "button", id }, text);
  b.addEventListener("click", action);
  return b;
}
