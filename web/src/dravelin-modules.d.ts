// The page's two WebAssembly modules: the calculator's
// (web/calc_bindings.cpp, build/web/dravelin-calc.js) and the planner's
// (web/plan_bindings.cpp, build/web/dravelin-plan.js).
declare module "dravelin-calc" {
  export type ControlKind =
    | "GroupBox"
    | "Radio"
    | "PushButton"
    | "DefaultPushButton"
    | "Label"
    | "Edit"
    | "ResultEdit";

  // One row of the calculator window's layout table, in control order.
  export interface LayoutControl {
    kind: ControlKind;
    id: number; // -1 for labels and group boxes
    name: string; // "IDOK", "IDCANCEL", "IDC_..."; empty for id -1
    text: string;
    x: number; // dialog units
    y: number;
    cx: number;
    cy: number;
    startsGroup: boolean;
    tabStop: boolean;
  }

  export interface CalcWindow {
    caption: string;
    width: number; // dialog units
    height: number;
  }

  // The page's side of the form's window: element operations by control id.
  export interface FormHost {
    setReadOnly(id: number, readOnly: boolean): void;
    getText(id: number): string;
    setText(id: number, text: string): void;
    isChecked(id: number): boolean;
    setChecked(id: number, checked: boolean): void;
    focusField(id: number): void;
    showWarning(text: string): void;
  }

  export interface Calculator {
    init(): boolean;
    calculate(): void;
    modeClicked(): void;
    fieldEntered(id: number): void;
    mode(): number;
    delete(): void;
  }

  export interface CalcModule {
    calcLayout(): LayoutControl[];
    calcWindow(): CalcWindow;
    Calculator: new (host: FormHost) => Calculator;
  }

  const DravelinCalc: (options?: object) => Promise<CalcModule>;
  export default DravelinCalc;
}

declare module "dravelin-plan" {
  // The planner's answer (web/plan_bindings.cpp, PlanProject).
  export interface PlanAnswer {
    error: string;
    stage?: "project" | "question" | "plan" | "recordings";
    // The error's parts, where it has them: the path of the value refused
    // ("groups[1].streams[0].fps") with what is wrong with it, the line and
    // column of a syntax error, the rule broken and its limit.
    path?: string;
    what?: string;
    line?: number;
    column?: number;
    rule?: string;
    limit?: number;
    project: string;
    text?: string;
    json?: string;
    html?: string;
  }

  // One row of a planner name table: the key the project file uses and the
  // title for people.
  export interface PlanName {
    key: string;
    title: string;
  }

  // The sets of a RAID level that builds them (raid50, raid60): the inner
  // level's key, and the fewest and the most disks in a set.
  export interface PlanRaidSets {
    inner: string;
    least: number;
    most: number;
  }

  export interface PlanRaidName extends PlanName {
    sets?: PlanRaidSets;
  }

  export interface PlanQuestion extends PlanName {
    storage: "none" | "required" | "optional";
  }

  // The planner's names (web/plan_bindings.cpp, PlanNames).
  export interface PlanNames {
    raid: PlanRaidName[];
    recording: PlanName[];
    codec: PlanName[];
    activity: PlanName[];
    estimate: PlanName[];
    questions: PlanQuestion[];
    // The names of resolutions that the project file knows.
    resolutions: string[];
  }

  export interface PlanModule {
    planNames(): PlanNames;
    // The set size a project starts from when it turns to the RAID level
    // `level` with arrays of at most `maxDisksPerArray` disks (the storage's
    // default when no number); 0 for a level that builds no sets.
    raidSetSize(level: string, maxDisksPerArray: unknown): number;
    // storageKind: "disks", "tb" (usable TB) or "" (none); storageText as typed.
    planProject(
      text: string,
      question: string,
      storageKind: string,
      storageText: string,
      binary: boolean,
      html: boolean,
      // A recordings CSV file's text for check ("" for none); read here,
      // never sent anywhere.
      recordingsText: string,
      // size: a confidence in percent, as typed ("" for none).
      confidenceText: string,
    ): PlanAnswer;
  }

  const DravelinPlan: (options?: object) => Promise<PlanModule>;
  export default DravelinPlan;
}

// The modules' WebAssembly, embedded by the bundler in base64: the
// calculator's as it is, the planner's gzipped.
declare module "dravelin-calc.wasm" {
  const base64: string;
  export default base64;
}

declare module "dravelin-plan.wasm" {
  const gzipBase64: string;
  export default gzipBase64;
}

// The example project that the planner opens with (docs/plan/examples/warehouse.json).
declare module "dravelin-example" {
  const text: string;
  export default text;
}
