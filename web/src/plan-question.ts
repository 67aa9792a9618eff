// The question asked of the planner: which one, the storage it is given
// (disks or usable TB, as typed), the confidence of a size (as typed) and
// whether the reports count in GiB and TiB; with its fieldset.

import type { PlanNames } from "dravelin-plan";
import { fieldset } from "./plan-form";
import { element } from "./project-edit";

export type StorageUnit = "disks" | "tb";

export class QuestionChoice {
  question = "size";
  storageText = "";
  storageUnit: StorageUnit = "disks";
  confidenceText = "";
  binary = false;

  // `changed` answers the project again after the question changed.
  constructor(
    private readonly names: PlanNames,
    private readonly changed: () => void,
  ) {}

  // Whether `question` takes the storage given.
  takesStorage(question = this.question): boolean {
    return this.names.questions.find((q) => q.key === question)?.storage !== "none";
  }

  // The fieldset of the question, with `recordings` (the recordings
  // picker) at its end.
  element(recordings: HTMLElement): HTMLFieldSetElement {
    const box = fieldset("Question");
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
      this.changed();
    });
    for (const { key, title } of this.names.questions) {
      const radio = element("input", { type: "radio", name: "plan-question", value: key, id: `plan-question-${key}` });
      radio.checked = key === this.question;
      radio.addEventListener("change", () => {
        this.question = key;
        confidenceBox.hidden = key !== "size";
        this.changed();
      });
      box.append(element("label", { class: "choice" }, radio, ` ${key[0].toUpperCase()}${key.slice(1)}: ${title}`));
    }
    const amount = element("input", { type: "text", id: "plan-storage-amount", inputmode: "decimal", size: "7", autocomplete: "off" });
    amount.value = this.storageText;
    amount.addEventListener("input", () => {
      this.storageText = amount.value;
      this.changed();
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
      this.storageUnit = unit.value as StorageUnit;
      this.changed();
    });
    const binary = element("input", { type: "checkbox", id: "plan-binary" });
    binary.checked = this.binary;
    binary.addEventListener("change", () => {
      this.binary = binary.checked;
      this.changed();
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
      recordings,
    );
    return box;
  }
}
