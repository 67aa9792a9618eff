// The page's entry: starts the WebAssembly core, which the page's first
// script (start.ts) has begun to compile, and builds the two views, shown
// one at a time by the tabs.

import DravelinCore from "dravelin-core";
import type { DravelinModule } from "dravelin-core";
import example from "dravelin-example";
import { CalculatorView } from "./calculator";
import { type CoreCompilation, takeCompilation } from "./core-start";
import { PlannerView } from "./planner";

function byId<T extends HTMLElement>(id: string, type: new () => T): T {
  const found = document.getElementById(id);
  if (!(found instanceof type)) {
    throw new Error(`the page lacks #${id}`);
  }
  return found;
}

// The tabs: a click, or the arrow keys on a tab, shows its view;
// `onShow` runs first, with the view's name.
function setUpTabs(onShow: (name: string) => void): (name: string) => void {
  const tabs = [...document.querySelectorAll<HTMLButtonElement>('[role="tab"]')];
  const show = (name: string) => {
    onShow(name);
    for (const tab of tabs) {
      const selected = tab.dataset.view === name;
      tab.setAttribute("aria-selected", String(selected));
      tab.tabIndex = selected ? 0 : -1;
      byId(tab.getAttribute("aria-controls") ?? "", HTMLElement).hidden = !selected;
    }
  };
  tabs.forEach((tab, i) => {
    tab.addEventListener("click", () => show(tab.dataset.view ?? ""));
    tab.addEventListener("keydown", (event) => {
      const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
      if (step !== 0) {
        const next = tabs[(i + step + tabs.length) % tabs.length];
        show(next.dataset.view ?? "");
        next.focus();
      }
    });
  });
  return show;
}

// Starts the core on the module of `compilation`, with the imports that the
// module factory asks for: at once when the module is compiled by now, so
// that the first answer comes in the same task as this script; otherwise
// when it is. Settles when the core is ready, or fails with the first
// error.
function startCore(compilation: CoreCompilation): Promise<DravelinModule> {
  let failed: (reason: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => {
    failed = reject;
  });
  const ready = DravelinCore({
    instantiateWasm(imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance) => void) {
      const module = compilation.module;
      if (module !== null) {
        try {
          receive(new WebAssembly.Instance(module, imports));
        } catch (error) {
          failed(error);
        }
      } else {
        compilation.compiled.then((module) => receive(new WebAssembly.Instance(module, imports))).catch(failed);
      }
      return {};
    },
  });
  return Promise.race([ready, failure]);
}

async function main(): Promise<void> {
  const core = await startCore(takeCompilation());
  // The planner is built when it is first shown, so that the calculator
  // is ready sooner.
  let planner: PlannerView | null = null;
  const show = setUpTabs((name) => {
    if (name === "planner" && planner === null) {
      planner = new PlannerView(core, byId("planner-view", HTMLElement), example);
    }
  });
  new CalculatorView(
    core,
    byId("calc-form", HTMLFormElement),
    byId("calc-caption", HTMLElement),
    byId("message", HTMLDialogElement),
  );
  show(location.hash.startsWith("#project=") ? "planner" : "calculator");
  performance.mark("dravelin-ready");
  document.documentElement.dataset.ready = "true";
}

void main();
