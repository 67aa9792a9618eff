// The planner view in headless Chromium: the worked example with the
// command line's numbers, validation next to the field, editing groups and
// streams by keyboard, and the project file and share link round trips.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { after, before, test } from "node:test";
import { launch, openPage, until } from "./browser.mjs";
import { loadCore } from "./core.mjs";

const golden = (name) => {
  const text = readFileSync(resolve("tests/cli/golden", name), "utf8");
  return text.split(/^--- stdout\n/m)[1].split(/^--- stderr$/m)[0];
};
const example = (name) => readFileSync(resolve("docs/plan/examples", name), "utf8");

let chromium;
let core;
before(async () => {
  chromium = await launch();
  core = await loadCore();
});
after(async () => {
  await chromium?.close();
});

const shotDir = process.env.DRAVELIN_WEB_BUILD ?? "build/web";

async function withPlanner(body, url, width = 1024) {
  const { page, context, problems } = await openPage(chromium.browser, url ? { url, width } : { width });
  try {
    if (!url) {
      await page.click("#tab-planner");
    }
    await body(page);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
}

// The report as the page shows it, digit groups taken out.
const report = async (page) => (await page.textContent("#plan-report")).replaceAll("\u202f", "");
const active = (page) => page.evaluate(() => document.activeElement.getAttribute("aria-label") ?? document.activeElement.id);

test("the worked example: the command line's size, time and bitrate reports", async () => {
  await withPlanner(async (page) => {
    assert.equal(await report(page), golden("plan_size_worked_example.txt"));
    await page.click("#plan-question-time");
    await page.fill("#plan-storage-amount", "6");
    assert.equal(await report(page), golden("plan_time_worked_example.txt"));
    await page.click("#plan-question-bitrate");
    assert.equal(await report(page), golden("plan_bitrate_worked_example.txt"));
    await page.click("#plan-question-size");
    await page.getByLabel("Entrances: cameras", { exact: true }).fill("1600");
    assert.match(await page.textContent("#plan-report"), /^Total .* 69\u202f163\.2 /m, "large numbers grouped for reading");
    assert.equal(await page.locator("#plan-charts svg").count(), 2);
  });
});

test("360 pixels wide: the page does not scroll sideways, the table scrolls in its box", async () => {
  await withPlanner(async (page) => {
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360);
    await page.screenshot({ path: `${shotDir}/dravelin-web-planner-360.png`, fullPage: true });
  }, undefined, 360);
  await withPlanner(async (page) => {
    await page.screenshot({ path: `${shotDir}/dravelin-web-planner.png`, fullPage: true });
  });
});

test("a bad value: the reader's message next to the field at fault", async () => {
  const cases = [
    { label: "Entrances: cameras", text: "abc", path: ["groups", 0, "cameras"] },
    { label: "Yard stream 1: activity %", text: "0", path: ["groups", 1, "streams", 0, "recording", "activity_percent"] },
    { label: "Disk size (TB)", text: "-8", path: ["storage", "disk_tb"] },
  ];
  await withPlanner(async (page) => {
    for (const { label, text, path } of cases) {
      const project = JSON.parse(example("warehouse.json"));
      let node = project;
      path.slice(0, -1).forEach((k) => (node = node[k]));
      node[path.at(-1)] = /^-?[0-9.]+$/.test(text) ? Number(text) : text;
      const expected = core.planProject(JSON.stringify(project), "size", "", "", false, false, "").error;
      assert.notEqual(expected, "", label);
      const field = page.getByLabel(label, { exact: true });
      const before = await field.inputValue();
      await field.fill(text);
      assert.equal(await page.textContent("#plan-error"), expected, label);
      assert.equal(await field.getAttribute("aria-invalid"), "true", label);
      assert.equal(await page.textContent("#field-error"), expected.slice(expected.indexOf(": ") + 2), label);
      assert.equal(await page.textContent("#plan-report"), "", label);
      await field.fill(before);
      assert.equal(await report(page), golden("plan_size_worked_example.txt"), label);
    }
  });
});

test("the keyboard alone: the tab, then groups and streams added, duplicated and removed", async () => {
  const { page, context, problems } = await openPage(chromium.browser);
  try {
    await page.focus("#tab-calculator");
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.isVisible("#planner-view"), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), "tab-planner");
    // Tab to a control, then press it.
    const press = async (label, key = "Enter") => {
      for (let i = 0; i < 60 && (await active(page)) !== label; ++i) {
        await page.keyboard.press("Tab");
      }
      assert.equal(await active(page), label);
      await page.keyboard.press(key);
    };
    await press("Duplicate Yard");
    assert.match(await report(page), /^Yard \(copy\) +1 +8 .*$/m);
    assert.match(await report(page), /^Total +32 /m);
    await press("Add a stream to Entrances", " ");
    assert.match(await report(page), /^Entrances +2 +16 +continuous +4000 /m);
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Shift+Tab");
    await press("Remove stream 2 of Entrances");
    await press("Remove Yard (copy)");
    await press("Add a group");
    assert.match(await report(page), /^Group 3 +1 +1 +continuous +2000 /m);
    await page.keyboard.press("Shift+Tab");
    await press("Remove Group 3");
    assert.equal(await report(page), golden("plan_size_worked_example.txt"));
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("open and save: the project file read, and written as the planner writes it", async () => {
  await withPlanner(async (page) => {
    await page.setInputFiles("#plan-open", resolve("docs/plan/examples/dual-stream.json"));
    await until(page, () => document.querySelector("#plan-report").textContent.startsWith("Office building"));
    assert.equal(await report(page), golden("plan_size_dual_stream.txt"));
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#plan-save")]);
    const saved = readFileSync(await download.path(), "utf8");
    assert.equal(saved, core.planProject(example("dual-stream.json"), "size", "", "", false, false, "").project);
    const [html] = await Promise.all([page.waitForEvent("download"), page.click("#plan-html")]);
    const expected = core.planProject(example("dual-stream.json"), "size", "", "", false, true, "").html;
    assert.match(expected, /<svg/);
    assert.equal(readFileSync(await html.path(), "utf8"), expected);
    await page.setInputFiles("#plan-open", { name: "bad.json", mimeType: "application/json", buffer: Buffer.from("{\n  \"format\": 1,,\n}") });
    await until(page, () => !document.querySelector("#plan-error").hidden);
    assert.equal(
      await page.textContent("#plan-error"),
      core.planProject("{\n  \"format\": 1,,\n}", "size", "", "", false, false, "").error,
    );
    assert.equal(await report(page), golden("plan_size_dual_stream.txt"), "the open project stays");
  });
});

test("recordings read in the browser: the check holds them against the plan as the command line does", async () => {
  await withPlanner(async (page) => {
    await page.setInputFiles("#plan-open", resolve("docs/plan/examples/warehouse-recorded.json"));
    await page.check("#plan-question-check");
    await page.setInputFiles("#plan-recordings", resolve("docs/plan/examples/warehouse-recordings.csv"));
    await until(page, () => document.querySelector("#plan-report").textContent.includes("Measured:"));
    assert.equal(await page.textContent("#plan-recordings-name"), "warehouse-recordings.csv");
    assert.equal(await report(page), golden("plan_check_recordings.txt"));
    await page.setInputFiles("#plan-recordings", {
      name: "bad.csv",
      mimeType: "text/csv",
      buffer: Buffer.from("camera,start,end,bytes\ngate-1,2026-03-01T12:00:00Z,2026-03-01T11:00:00Z,1000\n"),
    });
    await until(page, () => !document.querySelector("#plan-error").hidden);
    assert.equal(await page.textContent("#plan-error"), "recordings, line 2: end is before start");
    // Dropped, the check is the hand-typed one again, which this project
    // does not give.
    await page.click("#plan-recordings-drop");
    await until(page, () => document.querySelector("#plan-error").textContent.startsWith("check: no group has a measurement"));
    assert.equal(await page.textContent("#plan-recordings-name"), "none");
  });
});

test("a share link opens the same project, with nothing sent", async () => {
  let link;
  await withPlanner(async (page) => {
    await page.getByLabel("Entrances: cameras", { exact: true }).fill("20");
    await page.click("#plan-share");
    link = await page.inputValue("#plan-share-link");
    assert.match(link, /^file:\/\/.*#project=[A-Za-z0-9_-]+$/);
    assert.equal(await page.evaluate(() => location.href), link);
  });
  await withPlanner(async (page) => {
    assert.equal(await page.isVisible("#planner-view"), true);
    assert.equal(await page.getByLabel("Entrances: cameras", { exact: true }).inputValue(), "20");
    assert.match(await report(page), /^Total +28 /m);
  }, link);
});
