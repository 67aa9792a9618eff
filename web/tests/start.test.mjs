// The page's start in headless Chromium where the browser lacks what it
// uses when it can, refuses to compile the calculator's module on the
// page's thread, or compiles the planner's later than the page parses:
// each way, the calculator answers the worked example and the planner its
// project, and the page sends nothing and logs no error. Then the page
// opened on the planner: by a share link, and by the planner's shortcut.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { launch, openPage, pageFile, until } from "./browser.mjs";

let chromium;
before(async () => {
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
});

// Each `init` runs in the page before its scripts; `readyWhenParsed`
// records whether the calculator's first answer was there by the end of
// parsing.
const starts = [
  { name: "as it is", readyWhenParsed: true, init: () => {} },
  { name: "without Uint8Array.fromBase64 (atob)", readyWhenParsed: true, init: () => delete Uint8Array.fromBase64 },
  {
    name: "without WebAssembly.compileStreaming (the inflated bytes compiled whole)",
    init: () => delete WebAssembly.compileStreaming,
  },
  {
    name: "where the page's thread may not compile the calculator's module (compiled later)",
    init: () => {
      const Module = WebAssembly.Module;
      WebAssembly.Module = function () {
        throw new RangeError("WebAssembly.Compile is disallowed on the main thread");
      };
      WebAssembly.Module.prototype = Module.prototype;
      Object.setPrototypeOf(WebAssembly.Module, Module);
    },
  },
  {
    name: "with the planner's compilation ending after the page is parsed",
    readyWhenParsed: true,
    init: () => {
      const compile = WebAssembly.compileStreaming;
      WebAssembly.compileStreaming = (source) =>
        compile(source).then((module) => new Promise((resolve) => setTimeout(() => resolve(module), 300)));
    },
  },
];
const recordReadyWhenParsed = () => {
  document.addEventListener("DOMContentLoaded", () => {
    document.documentElement.dataset.readyWhenParsed = String(document.documentElement.dataset.ready === "true");
  });
};

for (const start of starts) {
  test(`the page starts ${start.name}`, async () => {
    const { page, context, problems } = await openPage(chromium.browser, {
      init: `(${start.init})(); (${recordReadyWhenParsed})();`,
    });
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

      await page.click("#tab-planner");
      await until(page, () => document.querySelector("#plan-report")?.textContent.startsWith("Warehouse") ?? false);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
}

test("a share link opens on the planner while its module compiles after the page is parsed", async () => {
  const link = await (async () => {
    const { page, context } = await openPage(chromium.browser);
    try {
      await page.click("#tab-planner");
      await page.click("#plan-share");
      return await page.inputValue("#plan-share-link");
    } finally {
      await context.close();
    }
  })();
  const { page, context, problems } = await openPage(chromium.browser, {
    url: link,
    init: () => {
      const compile = WebAssembly.compileStreaming;
      WebAssembly.compileStreaming = (source) =>
        compile(source).then((module) => new Promise((resolve) => setTimeout(() => resolve(module), 300)));
    },
  });
  try {
    // The page is ready once the view it opens on has answered.
    assert.equal(await page.isVisible("#planner-view"), true);
    assert.match(await page.textContent("#plan-report"), /^Warehouse/);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("the planner's shortcut, dravelin-planner.html beside the page, opens the page on the planner", async () => {
  const dir = mkdtempSync(join(tmpdir(), "dravelin-shortcut-"));
  try {
    copyFileSync(pageFile, join(dir, "dravelin.html"));
    copyFileSync(resolve("web/dravelin-planner.html"), join(dir, "dravelin-planner.html"));
    const { page, context, problems } = await openPage(chromium.browser, {
      url: pathToFileURL(join(dir, "dravelin-planner.html")).href,
      allow: [pathToFileURL(join(dir, "dravelin.html")).href],
    });
    try {
      assert.equal(new URL(page.url()).hash, "#planner");
      assert.equal(await page.getAttribute("#tab-planner", "aria-selected"), "true");
      assert.equal(await page.isVisible("#planner-view"), true);
      assert.match(await page.textContent("#plan-report"), /^Warehouse/);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
