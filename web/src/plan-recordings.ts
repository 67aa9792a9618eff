// The recordings picker: what the recorders wrote, a recordings CSV file
// read in the browser (never uploaded), which the check holds against the
// plan; its name shown, and a button to drop it.

import { toolbarButton } from "./plan-form";
import { element } from "./project-edit";

export class RecordingsPicker {
  // The file's text ("" for none) and its name.
  private text = "";
  private name = "";

  // `rebuild` shows the view again once the recordings changed.
  constructor(private readonly rebuild: () => void) {}

  // The recordings' text, "" when none are picked.
  recordings(): string {
    return this.text;
  }

  element(): HTMLDivElement {
    const input = element("input", { type: "file", accept: ".csv,text/csv", id: "plan-recordings" });
    input.addEventListener("change", async () => {
      const file = input.files?.[0];
      if (file !== undefined) {
        this.text = await file.text();
        this.name = file.name;
        this.rebuild();
      }
    });
    const box = element(
      "div",
      { class: "plan-recordings" },
      element("label", { class: "file-button" }, "Recordings for check…", input),
      element("span", { id: "plan-recordings-name" }, this.name === "" ? "none" : this.name),
    );
    if (this.text !== "") {
      box.append(
        toolbarButton("Drop the recordings", "plan-recordings-drop", () => {
          this.text = "";
          this.name = "";
          this.rebuild();
        }),
      );
    }
    return box;
  }
}
