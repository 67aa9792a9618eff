// The planner's project-wide keys, each in its fieldset: the storage, the
// disks' risk figures, the recorder and the network, the cost and the
// report's details.

import type { PlanNames } from "dravelin-plan";
import { fieldset, type ProjectForm } from "./plan-form";
import { element, type JsonObject, type Path, setAt } from "./project-edit";

export class ProjectSettings {
  // `setSize` is the planner's set size for a RAID level on the project's
  // largest array (PlanModule.raidSetSize).
  constructor(
    private readonly form: ProjectForm,
    private readonly names: PlanNames,
    private readonly setSize: (level: string, maxDisksPerArray: unknown) => number,
  ) {}

  // The project-wide keys: the report's details, the storage, the disks'
  // risk figures, the recorder, the network and the cost.
  // `question` is the fieldset of the question asked, shown among them.
  element(question: HTMLFieldSetElement): HTMLDivElement {
    const labelledField = (text: string, path: Path, placeholder?: string) =>
      this.form.withLabel(text, this.form.field(path, text, { placeholder }));
    const textField = (text: string, path: Path, size = 18) => this.form.withLabel(text, this.form.field(path, text, { text: true, size }));
    const storage = (this.form.project().storage ?? {}) as JsonObject;
    const diskKey = storage.disk_tib !== undefined ? "disk_tib" : "disk_tb";
    const diskUnit = diskKey === "disk_tib" ? "TiB" : "TB";
    const raid = String(storage.raid ?? "none");
    const sets = this.names.raid.find((r) => r.key === raid)?.sets;
    const report = fieldset(
      "Report",
      textField("Customer", ["customer"]),
      textField("Site", ["site"]),
      textField("Prepared by", ["prepared_by"]),
      this.form.withLabel("Notes", this.notes()),
      this.form.withLabel(
        "Estimates plan with",
        this.form.select(["estimate"], "Estimates plan with", this.names.estimate, { absent: "typical (default)", onChange: () => this.form.rebuild() }),
      ),
    );
    const disk = fieldset(
      "Storage",
      this.form.withLabel(`Disk size (${diskUnit})`, this.form.field(["storage", diskKey], `Disk size (${diskUnit})`)),
      this.form.withLabel(
        "Disk size in",
        this.form.choice(() => "Disk size in", diskKey, [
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
      this.form.withLabel(
        "RAID",
        this.form.select(["storage", "raid"], "RAID", this.names.raid, {
          onChange: () => {
            // A level that builds sets starts from the planner's set size.
            const size = this.setSize(String(storage.raid), storage.max_disks_per_array);
            if (size > 0) {
              storage.raid_set_size = size;
            } else {
              delete storage.raid_set_size;
            }
            this.form.rebuild();
          },
        }),
      ),
      ...(sets !== undefined
        ? [labelledField(`Disks per ${this.names.raid.find((r) => r.key === sets.inner)?.title ?? sets.inner} set`, ["storage", "raid_set_size"])]
        : []),
      labelledField("Disks per array, at most", ["storage", "max_disks_per_array"], "16"),
      labelledField("Hot spares", ["storage", "hot_spares"], "0"),
      labelledField("Reserve (%)", ["storage", "reserve_percent"], "0"),
      labelledField("Fill target (%)", ["storage", "fill_target_percent"], "100"),
      labelledField("Bays per recorder", ["storage", "bays_per_recorder"]),
    );
    const risk = fieldset(
      "Disk risk",
      labelledField("Workload rating (TB/year)", ["storage", "workload_tb_per_year"]),
      labelledField("Failure rate, AFR (%)", ["storage", "afr_percent"], "1.7"),
      labelledField("Read errors per bit", ["storage", "ure_per_bit"], "1e-15"),
      labelledField("Rebuild rate (MB/s)", ["storage", "rebuild_mb_per_s"], "100"),
      labelledField("Hours to replace", ["storage", "replace_hours"], "24"),
      labelledField("Played back (%)", ["storage", "playback_percent"], "0"),
    );
    const recorder = fieldset(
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
    const cost = fieldset(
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
    return element("div", { class: "plan-settings" }, disk, question, risk, recorder, cost, report);
  }

  // The project's notes, over several lines.
  private notes(): HTMLTextAreaElement {
    const area = element("textarea", { "data-path": "notes", rows: "3", cols: "24" });
    const notes = this.form.project().notes;
    area.value = typeof notes === "string" ? notes : "";
    area.addEventListener("input", () => {
      setAt(this.form.project(), ["notes"], area.value === "" ? undefined : area.value);
      this.form.changed();
    });
    return area;
  }
}
