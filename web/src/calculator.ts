// The calculator view: the calculator window's controls built from its
// layout table, and the page's side of the form's window (FormHost) over
// them. The form logic itself runs in the WebAssembly module.

import type { CalcModule, Calculator, FormHost, LayoutControl } from "dravelin-calc";

// Pixels per dialog unit of a font, as the desktop windows convert their
// template: a horizontal unit is a quarter of the average width of the 52
// Latin letters (rounded as the dialog manager rounds it), a vertical unit
// an eighth of the font's height.
export interface DialogUnits {
  baseWidth: number;
  baseHeight: number;
}

export function measureDialogUnits(font: string): DialogUnits {
  const context = document.createElement("canvas").getContext("2d");
  if (context === null) {
    return { baseWidth: 7, baseHeight: 16 };
  }
  context.font = font;
  const metrics = context.measureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const letters = Math.round(metrics.width);
  const height = Math.ceil(metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent);
  return { baseWidth: Math.trunc((Math.trunc(letters / 26) + 1) / 2), baseHeight: height };
}

// Dialog units to pixels, halves away from zero.
function scale(units: number, base: number, divisor: number): number {
  const product = units * base;
  const rounded = Math.trunc((Math.abs(product) + Math.trunc(divisor / 2)) / divisor);
  return product >= 0 ? rounded : -rounded;
}

interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

function pixelBox(control: LayoutControl, units: DialogUnits): Box {
  const x = (u: number) => scale(u, units.baseWidth, 4);
  const y = (u: number) => scale(u, units.baseHeight, 8);
  return {
    left: x(control.x),
    top: y(control.y),
    width: x(control.x + control.cx) - x(control.x),
    height: y(control.y + control.cy) - y(control.y),
  };
}

const isField = (c: LayoutControl) => c.kind === "Edit" || c.kind === "ResultEdit";
const centerY = (c: LayoutControl) => c.y + c.cy / 2;
const contains = (box: LayoutControl, c: LayoutControl) =>
  c.x + c.cx / 2 >= box.x &&
  c.x + c.cx / 2 <= box.x + box.cx &&
  centerY(c) >= box.y &&
  centerY(c) <= box.y + box.cy;

// Grid cells of the narrow arrangement, by layout index: the group boxes in
// layout order, then the controls outside every group box, each group's
// controls in rows by their vertical position; a field in the middle
// column with its labels on either side, radios and buttons one after
// another.
export function narrowCells(layout: LayoutControl[]): Map<number, { row: string; col: string }> {
  const cells = new Map<number, { row: string; col: string }>();
  const boxes = layout.flatMap((c, i) => (c.kind === "GroupBox" ? [i] : []));
  const groupOf = (c: LayoutControl) => boxes.find((b) => contains(layout[b], c)) ?? -1;
  let row = 1;
  for (const box of [...boxes, -1]) {
    const members = layout
      .map((c, i) => ({ c, i }))
      .filter(({ c }) => c.kind !== "GroupBox" && groupOf(c) === box)
      .sort((a, b) => centerY(a.c) - centerY(b.c) || a.c.x - b.c.x);
    const first = row;
    if (box >= 0) {
      row += 1; // the group box's caption
    }
    const rows: { c: LayoutControl; i: number }[][] = [];
    for (const member of members) {
      const last = rows[rows.length - 1];
      if (last !== undefined && Math.abs(centerY(last[0].c) - centerY(member.c)) <= 5) {
        last.push(member);
      } else {
        rows.push([member]);
      }
    }
    for (const line of rows) {
      const field = line.find(({ c }) => isField(c));
      if (field === undefined) {
        // Radios one to a row; buttons side by side.
        const buttons = line.every(({ c }) => c.kind.endsWith("PushButton"));
        line.sort((a, b) => a.c.x - b.c.x);
        line.forEach(({ i }, n) => {
          cells.set(i, buttons ? { row: `${row}`, col: `${2 + n}` } : { row: `${row + n}`, col: "2 / 5" });
        });
        row += buttons ? 1 : line.length;
        continue;
      }
      for (const { c, i } of line) {
        const col = isField(c) ? 3 : c.x < field.c.x ? 2 : 4;
        cells.set(i, { row: `${row}`, col: `${col}` });
      }
      row += 1;
    }
    if (box >= 0) {
      row += 1; // the group box's bottom edge
      cells.set(box, { row: `${first} / ${row}`, col: "1 / -1" });
    }
  }
  return cells;
}

// The labels that name field `index`: the label left of it on its row (or,
// for a field without one, the nearest such label above in the same
// column) and the unit label right of it.
function fieldLabels(layout: LayoutControl[], index: number): number[] {
  const field = layout[index];
  const sameRow = (c: LayoutControl) => Math.abs(centerY(c) - centerY(field)) <= 5;
  const labels = layout.map((c, i) => ({ c, i })).filter(({ c }) => c.kind === "Label");
  const left = labels
    .filter(({ c }) => c.x + c.cx <= field.x + 2 && field.x - (c.x + c.cx) < 40 && c.y <= field.y + 5)
    .sort((a, b) => Number(sameRow(b.c)) - Number(sameRow(a.c)) || b.c.y - a.c.y)[0];
  const right = labels.find(
    ({ c }) => sameRow(c) && c.x >= field.x + field.cx - 2 && c.x - (field.x + field.cx) < 20,
  );
  return [left, right].flatMap((l) => (l !== undefined ? [l.i] : []));
}

// The calculator view, built into `form` and its window frame.
export class CalculatorView implements FormHost {
  private readonly elements = new Map<number, HTMLElement>();
  private readonly fields = new Map<number, HTMLInputElement>();
  private readonly radios = new Map<number, HTMLInputElement>();
  private calculator: Calculator;
  private pendingFocus: number | null = null;
  private readonly wideWidth: number;

  constructor(
    private readonly core: CalcModule,
    form: HTMLFormElement,
    caption: HTMLElement,
    private readonly message: HTMLDialogElement,
  ) {
    const window = core.calcWindow();
    caption.textContent = window.caption;
    const units = measureDialogUnits(getComputedStyle(form).font);
    const layout = core.calcLayout();
    this.wideWidth = scale(window.width, units.baseWidth, 4);
    form.style.width = `${this.wideWidth}px`;
    form.style.height = `${scale(window.height, units.baseHeight, 8)}px`;

    const placed: HTMLElement[] = [];
    layout.forEach((control, index) => {
      const element = this.createControl(control, index, layout);
      placed.push(element);
      const box = pixelBox(control, units);
      // Texts wider than their box (a wider font than the template was
      // drawn for) keep their full width.
      const width = control.kind === "Label" || control.kind === "Radio" ? "min-width" : "width";
      element.style.cssText = `left:${box.left}px;top:${box.top}px;${width}:${box.width}px;height:${box.height}px`;
    });
    form.append(...placed);

    form.addEventListener("submit", (event) => {
      event.preventDefault();
      this.calculator.calculate();
    });
    // OK and Escape close the message and, at once, put the focus where
    // the form asked for it (the dialog would give it back to the control
    // that had it before).
    const closeMessage = () => {
      message.close();
      const id = this.pendingFocus;
      this.pendingFocus = null;
      if (id !== null) {
        this.focusField(id);
      }
    };
    const ok = message.querySelector<HTMLButtonElement>("#message-ok");
    ok?.addEventListener("click", closeMessage);
    // A click on the message, or on the page behind it, leaves the focus on
    // OK, as the desktop windows keep it on their button: Enter still closes.
    message.addEventListener("mousedown", (event) => {
      if (event.target !== ok) {
        event.preventDefault();
      }
    });
    message.addEventListener("click", () => {
      if (message.open && document.activeElement !== ok) {
        ok?.focus();
      }
    });
    message.addEventListener("cancel", (event) => {
      event.preventDefault();
      closeMessage();
    });
    message.addEventListener("close", () => {
      if (this.pendingFocus !== null) {
        closeMessage();
      }
    });
    const caption2 = message.querySelector<HTMLElement>("#message-caption");
    if (caption2 !== null) {
      caption2.textContent = window.caption;
    }

    // The narrow arrangement's grid cells are worked out the first time it
    // is needed: most windows never need it.
    let cellsPlaced = false;
    const arrange = () => {
      const available = (form.parentElement?.parentElement ?? document.body).clientWidth;
      const narrow = available < this.wideWidth + 2;
      if (narrow && !cellsPlaced) {
        for (const [index, cell] of narrowCells(layout)) {
          placed[index].style.setProperty("--row", cell.row);
          placed[index].style.setProperty("--col", cell.col);
        }
        cellsPlaced = true;
      }
      form.classList.toggle("narrow", narrow);
    };
    // The observer's first call comes before the first paint, after the
    // page's own layout, so that opening the page forces no layout of its
    // own.
    new ResizeObserver(arrange).observe(document.body);

    this.calculator = this.start();
  }

  // A fresh record and form, initialised as the window opens.
  private start(): Calculator {
    const calculator = new this.core.Calculator(this);
    calculator.init();
    return calculator;
  }

  // Cancel: nothing to close in a page, so it starts over with the values
  // that the page opened with.
  private reset(): void {
    this.calculator.delete();
    this.calculator = this.start();
  }

  private createControl(control: LayoutControl, index: number, layout: LayoutControl[]): HTMLElement {
    switch (control.kind) {
      case "GroupBox": {
        const box = document.createElement("div");
        box.className = "groupbox";
        const legend = document.createElement("span");
        legend.className = "legend";
        legend.textContent = control.text;
        box.append(legend);
        return box;
      }
      case "Radio": {
        const label = document.createElement("label");
        label.className = "radio";
        const radio = document.createElement("input");
        radio.type = "radio";
        radio.name = "mode";
        radio.id = control.name;
        radio.addEventListener("click", () => this.calculator.modeClicked());
        const text = document.createElement("span");
        text.textContent = control.text;
        label.append(radio, text);
        this.radios.set(control.id, radio);
        this.elements.set(control.id, radio);
        return label;
      }
      case "PushButton":
      case "DefaultPushButton": {
        const button = document.createElement("button");
        button.type = control.kind === "DefaultPushButton" ? "submit" : "button";
        button.id = control.name;
        button.textContent = control.text;
        // OK has the focus as the window opens: as the page's autofocus,
        // which the browser gives at its next rendering, so that building
        // the view forces no layout of its own (a focus() would).
        button.autofocus = control.name === "IDOK";
        if (control.kind === "PushButton") {
          button.title = "Start over";
          button.addEventListener("click", () => this.reset());
        }
        this.elements.set(control.id, button);
        return button;
      }
      case "Label": {
        const label = document.createElement("span");
        label.className = "label";
        label.id = `label-${index}`;
        label.textContent = control.text;
        return label;
      }
      case "Edit":
      case "ResultEdit": {
        const input = document.createElement("input");
        input.type = "text";
        input.id = control.name;
        input.spellcheck = false;
        input.autocomplete = "off";
        input.readOnly = control.kind === "ResultEdit";
        if (control.kind === "Edit") {
          input.inputMode = "decimal";
        }
        input.setAttribute(
          "aria-labelledby",
          fieldLabels(layout, index)
            .map((i) => `label-${i}`)
            .join(" "),
        );
        // A left-button press, or the release of Tab (Shift+Tab included)
        // at the field, enters it.
        input.addEventListener("mousedown", (event) => {
          if (event.button === 0) {
            this.calculator.fieldEntered(control.id);
          }
        });
        input.addEventListener("keyup", (event) => {
          if (event.key === "Tab") {
            this.calculator.fieldEntered(control.id);
          }
        });
        this.fields.set(control.id, input);
        this.elements.set(control.id, input);
        return input;
      }
    }
  }

  // FormHost

  setReadOnly(id: number, readOnly: boolean): void {
    const field = this.fields.get(id);
    if (field !== undefined) {
      field.readOnly = readOnly;
    }
  }

  getText(id: number): string {
    return this.fields.get(id)?.value ?? "";
  }

  setText(id: number, text: string): void {
    const field = this.fields.get(id);
    if (field !== undefined) {
      field.value = text;
      // Show the start of the text, as a freshly set field does.
      field.setSelectionRange(0, 0);
    }
  }

  isChecked(id: number): boolean {
    return this.radios.get(id)?.checked ?? false;
  }

  setChecked(id: number, checked: boolean): void {
    const radio = this.radios.get(id);
    if (radio !== undefined) {
      radio.checked = checked;
    }
  }

  // While the message is open the page behind it takes no focus: the field
  // gets it when the message closes.
  focusField(id: number): void {
    if (this.message.open) {
      this.pendingFocus = id;
      return;
    }
    const element = this.elements.get(id);
    element?.focus();
    if (element instanceof HTMLInputElement && element.type === "text") {
      element.select();
    }
  }

  showWarning(text: string): void {
    const body = this.message.querySelector("#message-text");
    if (body !== null) {
      body.textContent = text;
    }
    if (!this.message.open) {
      this.message.showModal();
    }
    this.message.querySelector<HTMLButtonElement>("#message-ok")?.focus();
  }
}
