// The WebAssembly modules under Node, with a recording stand-in for the page.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

const buildDir = resolve(process.env.DRAVELIN_WEB_BUILD ?? "build/web");

// Module `name` ("dravelin-calc", the calculator's; "dravelin-plan", the
// planner's), started with its .wasm's bytes.
async function load(name) {
  const require = createRequire(import.meta.url);
  const factory = require(resolve(buildDir, `${name}.js`));
  return factory({ wasmBinary: readFileSync(resolve(buildDir, `${name}.wasm`)) });
}

export const loadCalc = () => load("dravelin-calc");
export const loadPlan = () => load("dravelin-plan");

// A window of plain records: the texts, read-only states and radio states
// by control id, and the warnings shown.
export class FakeHost {
  texts = new Map();
  readOnly = new Map();
  checked = new Map();
  warnings = [];
  focused = null;
  setReadOnly(id, readOnly) {
    this.readOnly.set(id, readOnly);
  }
  getText(id) {
    return this.texts.get(id) ?? "";
  }
  setText(id, text) {
    this.texts.set(id, text);
  }
  isChecked(id) {
    return this.checked.get(id) ?? false;
  }
  setChecked(id, checked) {
    this.checked.set(id, checked);
  }
  focusField(id) {
    this.focused = id;
  }
  showWarning(text) {
    this.warnings.push(text);
  }
}
