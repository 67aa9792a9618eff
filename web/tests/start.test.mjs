// The page's start in headless Chromium where the browser lacks what it
// uses when it can, or compiles the core later than the page parses: each
// way, the calculator answers the worked example, and the page sends
// nothing and logs no error.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launch, openPage, until } from "./browser.mjs";

let chromium;
before(async () => {
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
});

// Each runs in the page before its scripts; `readyWhenParsed` records
// whether the first answer was there by the end of parsing.
const starts = [
  { name: "without Uint8Array.fromBase64 (atob)", init: () => delete Uint8Array.fromBase64 },
  {
    name: "without WebAssembly.compileStreaming (the inflated bytes compiled whole)",
    init: () => delete WebAssembly.compileStreaming,
  },
  {
    name: "with a compilation that ends after the page is parsed",
    readyWhenParsed: false,
    init: () => {
      const compile = WebAssembly.compileStreaming;
      WebAssembly.compileStreaming = (source) =>
        compile(source).then((module) => new Promise((resolve) => setTimeout(() => resolve(module), 300)));
      document.addEventListener("DOMContentLoaded", () => {
        document.documentElement.dataset.readyWhenParsed = String(document.documentElement.dataset.ready === "true");
      });
    },
  },
];

for (const start of starts) {
  test(`the page starts ${start.name}`, async () => {
    const { page, context, problems } = await openPage(chromium.browser, { init: start.init });
    try {
      if (start.readyWhenParsed !== undefined) {
        assert.equal(
          await page.evaluate(() => document.documentElement.dataset.readyWhenParsed),
          String(start.readyWhenParsed),
        );
      }
      for (const [id, text] of [
        ["IDC_DAYS", "30"],
        ["IDC_BITRATE", "512"],
        ["IDC_CHANNELS", "4"],
      ]) {
        await page.click(`#${id}`);
        await page.fill(`#${id}`, text);
      }
      await page.keyboard.press("Enter");
      await until(page, () => document.getElementById("IDC_SIZE_MB").value !== "0");
      assert.equal(await page.inputValue("#IDC_SIZE_MB"), "648000");
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
}
