// The page's entry: starts the WebAssembly core and builds the views.

import DravelinCore from "dravelin-core";
import wasmBinary from "dravelin-core.wasm";
import { CalculatorView } from "./calculator";

async function main(): Promise<void> {
  const core = await DravelinCore({ wasmBinary });
  const form = document.getElementById("calc-form");
  const caption = document.getElementById("calc-caption");
  const message = document.getElementById("message");
  if (
    !(form instanceof HTMLFormElement) ||
    caption === null ||
    !(message instanceof HTMLDialogElement)
  ) {
    throw new Error("the page lacks the calculator's elements");
  }
  new CalculatorView(core, form, caption, message);
  performance.mark("dravelin-ready");
  document.documentElement.dataset.ready = "true";
}

void main();
