// The page's entry: starts the calculator's WebAssembly module and builds
// the calculator; the tabs show it or the planner, which the page's last
// script (plan-start.ts) holds and builds when it is first shown. The page
// is ready ("dravelin-ready") once the view it opens on shows its first
// answer.

import DravelinCalc from "dravelin-calc";
import calcWasm from "dravelin-calc.wasm";
import { CalculatorView } from "./calculator";
import { compileNow, startModule, takeOver } from "./wasm";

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

async function main(): Promise<void> {
  const calc = await startModule(DravelinCalc, compileNow(calcWasm));
  // The planner is built when it is first shown, by the page's last
  // script, which has begun to compile its module; so the calculator is
  // ready sooner.
  let planner: Promise<void> | null = null;
  const showPlanner = (): Promise<void> => {
    planner ??= takeOver().then((start) => start(byId("planner-view", HTMLElement)));
    return planner;
  };
  const show = setUpTabs((name) => {
    if (name === "planner") {
      void showPlanner();
    }
  });
  new CalculatorView(
    calc,
    byId("calc-form", HTMLFormElement),
    byId("calc-caption", HTMLElement),
    byId("message", HTMLDialogElement),
  );
  // "#planner" (the planner's shortcut, dravelin-planner.html) and a share
  // link open the planner.
  if (location.hash === "#planner" || location.hash.startsWith("#project=")) {
    show("planner");
    await showPlanner();
  } else {
    show("calculator");
  }
  performance.mark("dravelin-ready");
  document.documentElement.dataset.ready = "true";
}

void main();
