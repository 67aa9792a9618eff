// node web/measure.mjs: the web page's weight and speed in headless
// Chromium, reported, not judged: the size of the single file (and
// gzipped), the time that OK takes for the worked example, and how soon the
// first answer comes compared with an empty page loaded the same way:
//   first results: from the start of navigation to the calculator's first
//     results on screen (the page's "dravelin-ready" mark, set once the
//     first exchange's texts are in the form);
//   blank page: from the start of navigation to the end of the load event
//     of an empty HTML file;
// each a median of several fresh loads, blank page and ours alternating
// (blank, page, blank, page...) in one browser, so that both see the same
// machine. Prints the goals in the benchmarks' format ("goal <= N: holds"
// or "MISSED"; scripts/bench collects them): first results / blank page
// <= 2.5, and a page of at most 600,000 bytes.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { launch, openPage, pageFile } from "./tests/browser.mjs";

const runs = Number(process.env.DRAVELIN_MEASURE_RUNS ?? 7);
const ratioGoal = 2.5;
const weightGoal = 600000;
const bytes = readFileSync(pageFile);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `median of ${values.length}; ${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)} ms`;
const goal = (name, value, limit) =>
  `  ${name.padEnd(42)} ${value.padStart(9)}     goal <= ${limit}: ${Number(value) <= limit ? "holds" : "MISSED"}`;

// An empty page, from disk as ours is.
const blankDir = mkdtempSync(join(tmpdir(), "dravelin-measure-"));
const blankFile = join(blankDir, "blank.html");
writeFileSync(blankFile, '<!doctype html>\n<html lang="en"><head><meta charset="utf-8"><title>Blank</title></head><body></body></html>\n');
const blankUrl = pathToFileURL(blankFile).href;

// The blank page's navigation start to the end of its load event, in ms.
async function loadBlank(browser) {
  const { page, context, problems } = await openPage(browser, { url: blankUrl, ready: false });
  const loaded = await page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventEnd);
  await context.close();
  if (!(loaded > 0) || problems.length > 0) {
    throw new Error(`unexpected blank page state: ${loaded} ${problems.join("; ")}`);
  }
  return loaded;
}

// Our page's navigation start to its first results, and the time that OK
// takes for the worked example, in ms.
async function loadPage(browser) {
  const { page, context, problems } = await openPage(browser);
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
  return timing;
}

const chromium = await launch();
const blank = [];
const ready = [];
const calculate = [];
try {
  for (let i = 0; i < runs; ++i) {
    blank.push(await loadBlank(chromium.browser));
    const timing = await loadPage(chromium.browser);
    ready.push(timing.ready);
    calculate.push(timing.calculate);
  }
} finally {
  await chromium.close();
  rmSync(blankDir, { recursive: true, force: true });
}
const ratio = median(ready) / median(blank);
console.log(`page weight: ${bytes.length} bytes (${(bytes.length / 1024).toFixed(1)} KiB), ` +
  `${gzipSync(bytes).length} bytes gzipped`);
console.log(`navigation to first results: ${median(ready).toFixed(1)} ms (${spread(ready)})`);
console.log(`blank page, navigation to loaded: ${median(blank).toFixed(1)} ms (${spread(blank)})`);
console.log(`OK on the worked example: ${median(calculate).toFixed(2)} ms (median of ${runs})`);
console.log("Goals (medians of interleaved loads):");
console.log(goal("web first results / blank page load", ratio.toFixed(3), ratioGoal));
console.log(goal("web page weight (bytes)", String(bytes.length), weightGoal));
