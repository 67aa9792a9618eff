// node web/measure.mjs: the web page's weight and speed in headless
// Chromium, reported, not judged: the size of the single file (and
// gzipped), the time from the start of navigation to the calculator's first
// results on screen (the first exchange's texts), and the time that OK
// takes for the worked example. Medians of several fresh page loads.
import { readFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { launch, openPage, pageFile } from "./tests/browser.mjs";

const runs = Number(process.env.DRAVELIN_MEASURE_RUNS ?? 7);
const bytes = readFileSync(pageFile);
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

const chromium = await launch();
const ready = [];
const calculate = [];
try {
  for (let i = 0; i < runs; ++i) {
    const { page, context, problems } = await openPage(chromium.browser);
    const timing = await page.evaluate(() => {
      const mark = performance.getEntriesByName("dravelin-ready")[0];
      const set = (id, text) => {
        document.getElementById(id).value = text;
      };
      document.getElementById("IDC_DAYS").dispatchEvent(new MouseEvent("mousedown", { button: 0 }));
      set("IDC_DAYS", "30");
      set("IDC_BITRATE", "512");
      set("IDC_CHANNELS", "4");
      const start = performance.now();
      document.getElementById("calc-form").requestSubmit();
      const elapsed = performance.now() - start;
      return { ready: mark.startTime, calculate: elapsed, mb: document.getElementById("IDC_SIZE_MB").value };
    });
    await context.close();
    if (timing.mb !== "648000" || problems.length > 0) {
      throw new Error(`unexpected page state: ${timing.mb} ${problems.join("; ")}`);
    }
    ready.push(timing.ready);
    calculate.push(timing.calculate);
  }
} finally {
  await chromium.close();
}
console.log(`page weight: ${bytes.length} bytes (${(bytes.length / 1024).toFixed(1)} KiB), ` +
  `${gzipSync(bytes).length} bytes gzipped`);
console.log(`navigation to first results: ${median(ready).toFixed(1)} ms (median of ${runs}; ` +
  `${Math.min(...ready).toFixed(1)} to ${Math.max(...ready).toFixed(1)} ms)`);
console.log(`OK on the worked example: ${median(calculate).toFixed(2)} ms (median of ${runs})`);
