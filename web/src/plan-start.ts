// The page's last script: the planner's view and its module (the factory,
// and the WebAssembly gzipped in base64), which it starts compiling at once
// and starts when the main script (main.ts), to which it hands the view
// over, first shows the planner.

import DravelinPlan from "dravelin-plan";
import example from "dravelin-example";
import wasmGzipBase64 from "dravelin-plan.wasm";
import { PlannerView } from "./planner";
import { compileGzipped, handOver, startModule } from "./wasm";

const compiled = compileGzipped(wasmGzipBase64);
// A failure is reported when the planner is shown; until then it is not an
// unhandled one.
compiled.catch(() => {});
handOver(async (root) => {
  const core = await startModule(DravelinPlan, compiled);
  new PlannerView(core, root, example);
});
