// The planner view in headless Chromium: the worked example with the
// command line's numbers, validation next to the field, editing groups and
// streams by keyboard, the project file and share link round trips, and
// every key of the project file entered by clicks and keys, its answer
// compared with the command line's on the saved file.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { launch, openPage, pageUrl, until } from "./browser.mjs";
import { loadPlan } from "./core.mjs";

const golden = (name) => {
  const text = readFileSync(resolve("tests/cli/golden", name), "utf8");
  return text.split(/^--- stdout\n/m)[1].split(/^--- stderr$/m)[0];
};
const example = (name) => readFileSync(resolve("docs/plan/examples", name), "utf8");

let chromium;
let core;
before(async () => {
  chromium = await launch();
  core = await loadPlan();
});
after(async () => {
  await chromium?.close();
  rmSync(scratch, { recursive: true, force: true });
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

// The command line, to compare the page's answers with (build_native builds
// it; DRAVELIN_CLI names another).
const cliPath = resolve(process.env.DRAVELIN_CLI ?? "build/native/cli/dravelin-cli");
const needsCli = existsSync(cliPath) ? {} : { skip: `needs ${cliPath} (scripts/lib.sh: build_native)` };
const cli = (...args) => execFileSync(cliPath, args, { encoding: "utf8" });
const scratch = mkdtempSync(join(tmpdir(), "dravelin-planner-"));

// Replaces the text of a field (its accessible name, or "#id") by clicking
// it and typing, as a user does.
async function typeInto(page, label, text) {
  await (label.startsWith("#") ? page.locator(label) : page.getByLabel(label, { exact: true })).click();
  await page.keyboard.press("Control+A");
  if (text === "") {
    await page.keyboard.press("Backspace");
  } else {
    await page.keyboard.type(text);
  }
}
const choose = (page, label, value) => page.getByLabel(label, { exact: true }).selectOption(value);

async function openExample(page, name) {
  await page.setInputFiles("#plan-open", resolve("docs/plan/examples", name));
  const expected = JSON.parse(example(name)).name;
  await until(page, (n) => document.querySelector("#plan-name").value === n, expected);
}

// The project file as the page saves it, written to a scratch file.
async function save(page, name = "saved.json") {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#plan-save")]);
  const path = join(scratch, name);
  writeFileSync(path, readFileSync(await download.path(), "utf8"));
  return path;
}

// The report as the page shows it.
const report = async (page) => page.textContent("#plan-report");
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
    // The fixed-width report as the command line prints it: no digit groups
    // that would push the later cells of a row out of their columns.
    assert.match(await page.textContent("#plan-report"), /^Total .* 69163\.2 /m);
    assert.equal(await page.locator("#plan-charts svg").count(), 2);
  });
});

test("360 pixels wide: the page does not scroll sideways, the table scrolls in its box", async () => {
  await withPlanner(async (page) => {
    await openExample(page, "school-site.json");
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360);
    await page.screenshot({ path: `${shotDir}/dravelin-web-planner-360.png`, fullPage: true });
  }, undefined, 360);
});

test("1024 and 1280 pixels wide: every column of the table whole, long names whole in their tooltips", async () => {
  for (const width of [1024, 1280]) {
    await withPlanner(async (page) => {
      await openExample(page, "school-site.json");
      const long = "Science block, north corridor and stairs";
      await typeInto(page, "Group 1 name", long);
      const box = await page.evaluate(() => {
        const scroll = document.querySelector(".table-scroll");
        return { scroll: scroll.scrollWidth, client: scroll.clientWidth, page: document.documentElement.scrollWidth };
      });
      assert.ok(box.scroll <= box.client, `${width}: the table is ${box.scroll} px in ${box.client} px`);
      assert.equal(box.page, width);
      assert.equal(await page.getByLabel("Group 1 name", { exact: true }).getAttribute("title"), long);
      assert.equal(await page.locator("#plan-charts svg text title", { hasText: long }).count(), 2);
    }, undefined, width);
  }
  await withPlanner(async (page) => {
    await openExample(page, "school-site.json");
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
      const expected = core.planProject(JSON.stringify(project), "size", "", "", false, false, "", "").error;
      assert.notEqual(expected, "", label);
      const field = page.getByLabel(label, { exact: true });
      const before = await field.inputValue();
      await field.fill(text);
      assert.equal(await page.textContent("#plan-error"), expected, label);
      assert.equal(await field.getAttribute("aria-invalid"), "true", label);
      assert.equal(await page.textContent("#field-error"), expected.slice(expected.indexOf(": ") + 2), label);
      // The last good answer stays, greyed out.
      assert.equal(await report(page), golden("plan_size_worked_example.txt"), label);
      assert.match(await page.getAttribute("#plan-report", "class"), /\bstale\b/, label);
      await field.fill(before);
      assert.doesNotMatch(await page.getAttribute("#plan-report", "class"), /\bstale\b/, label);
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
    const press = async (label, key = "Enter", step = "Tab") => {
      for (let i = 0; i < 120 && (await active(page)) !== label; ++i) {
        await page.keyboard.press(step);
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
    await press("Remove group Yard (copy)");
    await press("Add a group");
    assert.match(await report(page), /^Group 3 +1 +1 +continuous +2000 /m);
    await press("Remove group Group 3", "Enter", "Shift+Tab");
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
    assert.equal(saved, core.planProject(example("dual-stream.json"), "size", "", "", false, false, "", "").project);
    const [html] = await Promise.all([page.waitForEvent("download"), page.click("#plan-html")]);
    const expected = core.planProject(example("dual-stream.json"), "size", "", "", false, true, "", "").html;
    assert.match(expected, /<svg/);
    assert.equal(readFileSync(await html.path(), "utf8"), expected);
    await page.setInputFiles("#plan-open", { name: "bad.json", mimeType: "application/json", buffer: Buffer.from("{\n  \"format\": 1,,\n}") });
    await until(page, () => !document.querySelector("#plan-error").hidden);
    assert.equal(
      await page.textContent("#plan-error"),
      core.planProject("{\n  \"format\": 1,,\n}", "size", "", "", false, false, "", "").error,
    );
    assert.equal(await report(page), golden("plan_size_dual_stream.txt"), "the open project stays");
    // JSON that is no project: the reader's message, the open project kept.
    for (const text of ["null", '"Warehouse"', "[]", '{"format": 1, "groups": "Entrances"}', '{"format": 1, "groups": [{"streams": [1]}]}']) {
      await page.evaluate(() => {
        document.querySelector("#plan-error").hidden = true;
      });
      await page.setInputFiles("#plan-open", { name: "odd.json", mimeType: "application/json", buffer: Buffer.from(text) });
      await until(page, () => !document.querySelector("#plan-error").hidden);
      const expected = core.planProject(text, "size", "", "", false, false, "", "").error;
      assert.equal(await page.textContent("#plan-error"), expected !== "" ? expected : "The file holds no project.", text);
      assert.equal(await report(page), golden("plan_size_dual_stream.txt"), text);
    }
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

// A link whose project cannot be taken as one (not base64 of JSON, or JSON
// that is no project object, or whose groups or streams are of another
// kind) opens the example project, and says so.
test("a share link that holds no project opens the example, and says so", async () => {
  const share = (text) => Buffer.from(text, "utf8").toString("base64url");
  // prettier-ignore
  const cases = [
    ["not base64 of JSON", "AAAA"],
    ["JSON that is cut off", share('{"format": 1, "groups": [')],
    ["null", share("null")],
    ["a text", share('"Warehouse"')],
    ["a number", share("42")],
    ["a list", share('[{"name": "Entrances"}]')],
    ["groups as a text", share('{"format": 1, "name": "Site", "groups": "Entrances"}')],
    ["groups as an object", share('{"format": 1, "name": "Site", "groups": {"name": "Entrances"}}')],
    ["groups of numbers", share('{"format": 1, "name": "Site", "groups": [1, 2]}')],
    ["groups holding null", share('{"format": 1, "name": "Site", "groups": [null]}')],
    ["groups holding a list", share('{"format": 1, "name": "Site", "groups": [[]]}')],
    ["streams as a text", share('{"format": 1, "groups": [{"name": "Gate", "streams": "main"}]}')],
    ["streams of texts", share('{"format": 1, "groups": [{"name": "Gate", "streams": ["main"]}]}')],
  ];
  for (const [name, link] of cases) {
    await withPlanner(async (page) => {
      assert.equal(await page.isVisible("#planner-view"), true, name);
      assert.equal(await page.isVisible("#plan-share-note"), true, name);
      assert.equal(
        await page.textContent("#plan-share-note"),
        "The link's project could not be opened: this is the example project.",
        name,
      );
      assert.equal(await page.getByLabel("Entrances: cameras", { exact: true }).inputValue(), "16", name);
      assert.equal(await report(page), golden("plan_size_worked_example.txt"), name);
    }, `${pageUrl}#project=${link}`);
  }
});

test("a school site entered from New project by clicks and keys: the command line's answer on the saved file", needsCli, async () => {
  await withPlanner(async (page) => {
    await page.click("#plan-new");
    assert.equal(await page.getByLabel("Group 1 stream 1: bitrate (kbps)", { exact: true }).inputValue(), "2000");
    await typeInto(page, "Project", "School");
    // 40 cameras of 4MP (2688x1520) H.265 at 15 fps, continuous, kept 30
    // days, and a sub-stream kept 90.
    await typeInto(page, "Group 1 name", "Classrooms");
    await typeInto(page, "Classrooms: cameras", "40");
    await choose(page, "Classrooms stream 1: bitrate from", "estimate");
    await typeInto(page, "Classrooms stream 1: resolution", "2688x1520");
    await typeInto(page, "Classrooms stream 1: fps", "15");
    await choose(page, "Classrooms stream 1: codec", "h265");
    await typeInto(page, "Classrooms stream 1: retention (days)", "30");
    await page.click('[aria-label="Add a stream to Classrooms"]');
    await choose(page, "Classrooms stream 2: bitrate from", "given");
    await typeInto(page, "Classrooms stream 2: bitrate (kbps)", "512");
    await typeInto(page, "Classrooms stream 2: retention (days)", "90");
    // 12 cameras of 4K (3840x2160) on motion, kept 60 days, and a
    // sub-stream kept 90.
    await page.click('[aria-label="Add a group"]');
    await typeInto(page, "Group 2 name", "Corridors 4K");
    await typeInto(page, "Corridors 4K: cameras", "12");
    await choose(page, "Corridors 4K stream 1: bitrate from", "estimate");
    await typeInto(page, "Corridors 4K stream 1: resolution", "3840x2160");
    await typeInto(page, "Corridors 4K stream 1: fps", "15");
    await choose(page, "Corridors 4K stream 1: codec", "h265");
    await choose(page, "Corridors 4K stream 1: recording", "event");
    await typeInto(page, "Corridors 4K stream 1: activity %", "20");
    await typeInto(page, "Corridors 4K stream 1: retention (days)", "60");
    await page.click('[aria-label="Add a stream to Corridors 4K"]');
    await choose(page, "Corridors 4K stream 2: bitrate from", "given");
    await typeInto(page, "Corridors 4K stream 2: bitrate (kbps)", "512");
    await choose(page, "Corridors 4K stream 2: recording", "continuous");
    await typeInto(page, "Corridors 4K stream 2: retention (days)", "90");
    // 12 TB disks in RAID 6.
    await typeInto(page, "Disk size (TB)", "12");
    await choose(page, "RAID", "raid6");
    await typeInto(page, "Hot spares", "1");
    // The report's details for the customer.
    await typeInto(page, "Customer", "Northside School");
    await typeInto(page, "Site", "Main building");
    await typeInto(page, "Prepared by", "A. Planner");
    assert.equal(await page.textContent("#plan-error"), "");
    // The estimated bitrates are marked so in the table, their range beside them.
    assert.match(await page.textContent('[data-estimate="0.0"][data-kind="planned"]'), /^[0-9.]+ kbps, estimated$/);
    assert.match(await page.textContent('[data-estimate="1.0"][data-kind="range"]'), /^low [0-9.]+, typical [0-9.]+, high [0-9.]+ kbps$/);
    const saved = await save(page, "school.json");
    if (process.env.DRAVELIN_UPDATE_EXAMPLES === "1") {
      writeFileSync(resolve("docs/plan/examples/school-site.json"), readFileSync(saved, "utf8"));
    }
    assert.equal(readFileSync(saved, "utf8"), example("school-site.json"), "docs/plan/examples/school-site.json is this site");
    assert.equal(await report(page), cli("plan", "size", saved));
    // The report to hand over: its title block, the summary and the totals,
    // as the command line writes it for the saved file (both dated today).
    const [html] = await Promise.all([page.waitForEvent("download"), page.click("#plan-html")]);
    const handed = readFileSync(await html.path(), "utf8");
    for (const text of ["Northside School", "Main building", "A. Planner", "52 cameras, 30 to 90 days", "Total"]) {
      assert.ok(handed.includes(text), text);
    }
    assert.equal(handed, cli("plan", "size", saved, "--html", "-"));
  });
});

test("every key of the project file from its field: the saved file holds it, the command line gives the page's answer", needsCli, async () => {
  // label, text typed, path in the saved file, value there
  const fields = [
    ["Entrances stream 1: audio (kbps)", "64", "groups.0.streams.0.audio_kbps", 64],
    ["Entrances: uplink (Mbps)", "1000", "groups.0.uplink_mbps", 1000],
    ["Yard stream 1: pre-record (s)", "5", "groups.1.streams.0.recording.pre_record_s", 5],
    ["Yard stream 1: post-record (s)", "10", "groups.1.streams.0.recording.post_record_s", 10],
    ["Yard stream 1: events per hour", "2", "groups.1.streams.0.recording.events_per_hour", 2],
    ["Fill target (%)", "90", "storage.fill_target_percent", 90],
    ["Bays per recorder", "8", "storage.bays_per_recorder", 8],
    ["Workload rating (TB/year)", "180", "storage.workload_tb_per_year", 180],
    ["Failure rate, AFR (%)", "2", "storage.afr_percent", 2],
    ["Read errors per bit", "1e-14", "storage.ure_per_bit", 1e-14],
    ["Rebuild rate (MB/s)", "80", "storage.rebuild_mb_per_s", 80],
    ["Hours to replace", "48", "storage.replace_hours", 48],
    ["Played back (%)", "10", "storage.playback_percent", 10],
    ["Cameras, at most", "64", "recorder.max_cameras", 64],
    ["Ingest (Mbps), at most", "400", "recorder.max_ingest_mbps", 400],
    ["Network interface (Mbps)", "1000", "recorder.nic_mbps", 1000],
    ["Recorder bays", "8", "recorder.bays", 8],
    ["Hot spares", "", "storage.hot_spares", 0],
    ["Hot spares per recorder", "1", "recorder.hot_spares", 1],
    ["Live viewing streams", "4", "recorder.viewing.streams", 4],
    ["Live viewing (kbps each)", "2000", "recorder.viewing.kbps", 2000],
    ["Link use at peak, at most (%)", "60", "network.max_link_percent", 60],
    ["Currency", "EUR", "cost.currency", "EUR"],
    ["Disk price", "250", "cost.disk_price", 250],
    ["Recorder price", "1500", "cost.recorder_price", 1500],
    ["Camera licence price", "30", "cost.camera_price", 30],
    ["Disk power (W)", "7", "cost.disk_watts", 7],
    ["Recorder power (W)", "60", "cost.recorder_watts", 60],
    ["Energy price (per kWh)", "0.3", "cost.kwh_price", 0.3],
    ["Years", "6", "cost.years", 6],
  ];
  await withPlanner(async (page) => {
    await page.click("#plan-question-time");
    await typeInto(page, "#plan-storage-amount", "6");
    for (const [label, text] of fields) {
      await typeInto(page, label, text);
    }
    assert.equal(await page.textContent("#plan-error"), "");
    // Weekday hours only for a schedule by weekday.
    await choose(page, "Entrances stream 1: recording", "schedule");
    assert.equal(await page.getByLabel("Entrances stream 1: Monday hours", { exact: true }).count(), 0);
    await choose(page, "Entrances stream 1: schedule", "weekday");
    assert.equal(await page.getByLabel("Entrances stream 1: hours a day", { exact: true }).count(), 0);
    await typeInto(page, "Entrances stream 1: Saturday hours", "4");
    await typeInto(page, "Entrances stream 1: Sunday hours", "0");
    // The camera names of a group, for the recordings.
    await choose(page, "Entrances: recorded cameras by", "names");
    await typeInto(page, "Entrances: camera names, comma-separated", "gate-1, gate-2");
    await choose(page, "Yard: recorded cameras by", "match");
    await typeInto(page, "Yard: camera pattern (* and ?)", "yard-*");
    await choose(page, "Disk size in", "disk_tib");
    await typeInto(page, "Disk size (TiB)", "7.2");
    assert.equal(await page.textContent("#plan-error"), "");
    const saved = await save(page);
    const project = JSON.parse(readFileSync(saved, "utf8"));
    const at = (path) => path.split(".").reduce((node, key) => node?.[key], project);
    for (const [label, , path, value] of fields) {
      assert.deepEqual(at(path), value, label);
    }
    assert.deepEqual(at("groups.0.streams.0.recording"), { mode: "schedule", week_hours: [12, 12, 12, 12, 12, 4, 0] });
    assert.equal(at("groups.1.camera_match"), "yard-*");
    assert.deepEqual(at("groups.0.camera_names"), ["gate-1", "gate-2"]);
    assert.equal(at("storage.disk_tib"), 7.2);
    assert.equal(await report(page), cli("plan", "time", saved, "--disks", "6"));
  });
});

test("an estimated stream: its inputs shown and edited, only while it is estimated", needsCli, async () => {
  await withPlanner(async (page) => {
    await openExample(page, "estimated-bitrates.json");
    // The given bitrate overriding an estimate keeps both.
    assert.equal(await page.getByLabel("Yard stream 1: bitrate from", { exact: true }).inputValue(), "both");
    assert.equal(await page.getByLabel("Barns stream 1: resolution", { exact: true }).inputValue(), "4MP");
    assert.equal(await page.getByLabel("Barns stream 1: bitrate (kbps)", { exact: true }).count(), 0, "no empty bitrate field");
    assert.equal(await page.textContent('[data-estimate="0.0"][data-kind="planned"]'), "712.861 kbps, estimated");
    assert.equal(await page.textContent('[data-estimate="0.0"][data-kind="range"]'), "low 422.315, typical 712.861, high 1203.3 kbps");
    await choose(page, "Barns stream 1: scene activity", "high");
    await choose(page, "Barns stream 1: estimate level", "high");
    await typeInto(page, "Barns stream 1: smart factor", "0.5");
    await choose(page, "Estimates plan with", "low");
    // A given bitrate's spread, for the given bitrate alone.
    await typeInto(page, "Yard stream 1: bitrate spread (± %)", "");
    assert.equal(await page.getByLabel("Barns stream 1: bitrate spread (± %)", { exact: true }).count(), 0);
    await choose(page, "Yard stream 1: bitrate from", "given");
    assert.equal(await page.getByLabel("Yard stream 1: resolution", { exact: true }).count(), 0);
    // Given a bitrate, an estimated stream starts from the one it planned with.
    await choose(page, "Gates stream 1: bitrate from", "given");
    assert.equal(await page.getByLabel("Gates stream 1: bitrate (kbps)", { exact: true }).inputValue(), "7258");
    const saved = await save(page);
    const project = JSON.parse(readFileSync(saved, "utf8"));
    assert.equal(project.estimate, "low");
    assert.equal(project.groups[0].streams[0].scene_activity, "high");
    assert.equal(project.groups[0].streams[0].estimate, "high");
    assert.equal(project.groups[0].streams[0].smart_factor, 0.5);
    assert.equal(project.groups[2].streams[0].resolution, undefined);
    assert.equal(await report(page), cli("plan", "size", saved));
  });
});

test("sizing at a confidence, as --confidence does; the field only for size", async () => {
  await withPlanner(async (page) => {
    await openExample(page, "estimated-bitrates.json");
    await typeInto(page, "#plan-confidence", "90");
    assert.equal(await report(page), golden("plan_size_confidence.txt"));
    await page.click("#plan-question-time");
    assert.equal(await page.isVisible("#plan-confidence"), false);
    await page.click("#plan-question-size");
    await typeInto(page, "#plan-confidence", "100");
    assert.equal(
      await page.textContent("#plan-error"),
      'confidence: "100" is not a percentage more than 0 and less than 100',
    );
    await typeInto(page, "#plan-confidence", "");
    assert.equal(await report(page), golden("plan_size_estimates.txt"));
  });
});

test("RAID 50 and 60: the set size asked for, and only for them", needsCli, async () => {
  await withPlanner(async (page) => {
    for (const [raid, setSize] of [["raid50", "Disks per RAID 5 set"], ["raid60", "Disks per RAID 6 set"]]) {
      await choose(page, "RAID", raid);
      assert.equal(await page.textContent("#plan-error"), "", raid);
      assert.match(await page.getByLabel(setSize, { exact: true }).inputValue(), /^[3-6]$/, raid);
      await typeInto(page, setSize, "5");
      await typeInto(page, "Disks per array, at most", "10");
      const saved = await save(page);
      assert.equal(JSON.parse(readFileSync(saved, "utf8")).storage.raid_set_size, 5, raid);
      assert.equal(await report(page), cli("plan", "size", saved), raid);
    }
    await choose(page, "RAID", "raid6");
    assert.equal(await page.getByText("Disks per RAID").count(), 0);
    assert.equal(JSON.parse(readFileSync(await save(page), "utf8")).storage.raid_set_size, undefined);
  });
});

test("check with a measurement typed per group: the command line's check", needsCli, async () => {
  await withPlanner(async (page) => {
    await page.click("#plan-question-check");
    assert.match(await page.textContent("#plan-error"), /^check: no group has a measurement/);
    await typeInto(page, "Entrances: measured GB written", "1200");
    assert.match(await page.textContent("#plan-error"), /^groups\[0\]\.measured\.hours: /);
    assert.equal(await page.getByLabel("Entrances: measured over hours", { exact: true }).getAttribute("aria-invalid"), "true");
    await typeInto(page, "Entrances: measured over hours", "24");
    await page.getByLabel("Yard: measured per camera", { exact: true }).check();
    await typeInto(page, "Yard: measured GB written", "20");
    await typeInto(page, "Yard: measured over hours", "24");
    assert.equal(await page.textContent("#plan-error"), "");
    const saved = await save(page);
    assert.deepEqual(JSON.parse(readFileSync(saved, "utf8")).groups[1].measured, { written_gb: 20, hours: 24, per_camera: true });
    assert.equal(await report(page), cli("plan", "check", saved));
  });
});

test("a decimal comma: \"use a point\" at the field, the last answer kept greyed", async () => {
  await withPlanner(async (page) => {
    await typeInto(page, "Disk size (TB)", "4,5");
    assert.equal(await page.textContent("#field-error"), "use a point: 4.5");
    assert.equal(await page.textContent("#plan-error"), "storage.disk_tb: use a point: 4.5");
    // The last good answer: the one on "4", before the comma.
    const four = JSON.parse(example("warehouse.json"));
    four.storage.disk_tb = 4;
    assert.equal(await report(page), core.planProject(JSON.stringify(four), "size", "", "", false, false, "", "").text);
    assert.match(await page.getAttribute("#plan-report", "class"), /\bstale\b/);
    await typeInto(page, "Disk size (TB)", "8");
    assert.equal(await page.locator("#field-error").count(), 0);
    assert.equal(await report(page), golden("plan_size_worked_example.txt"));
  });
});

test("the report's columns line up as the command line's; names shown as typed", needsCli, async () => {
  const cases = [
    // example, question, disks
    ["campus-raid10.json", "bitrate", "11"],
    ["dual-stream.json", "bitrate", "7"],
    ["estimated-bitrates.json", "bitrate", "4"],
    ["parking-events.json", "bitrate", "7"],
  ];
  await withPlanner(async (page) => {
    for (const [name, question, disks] of cases) {
      await openExample(page, name);
      await page.click(`#plan-question-${question}`);
      await typeInto(page, "#plan-storage-amount", disks);
      const shown = await page.textContent("#plan-report");
      assert.equal(shown, cli("plan", question, resolve("docs/plan/examples", name), "--disks", disks), name);
    }
    await openExample(page, "warehouse.json");
    await page.click("#plan-question-size");
    await typeInto(page, "Project", "Site 2024 No. 100000");
    await typeInto(page, "Group 1 name", "Dock 12345");
    const shown = await page.textContent("#plan-report");
    assert.match(shown, /^Site 2024 No\. 100000: /);
    assert.match(shown, /^Dock 12345 /m);
    assert.equal(shown, cli("plan", "size", await save(page)));
  });
});

test("buttons are named after the group's name as it is now", async () => {
  await withPlanner(async (page) => {
    await typeInto(page, "Group 1 name", "Dock 3");
    for (const label of ["Remove group Dock 3", "Duplicate Dock 3", "Add a stream to Dock 3", "Dock 3: cameras", "Dock 3 stream 1: bitrate (kbps)"]) {
      assert.equal(await page.getByLabel(label, { exact: true }).count(), 1, label);
    }
    await page.keyboard.type("4");
    assert.equal(await page.getByLabel("Remove group Dock 34", { exact: true }).count(), 1);
    assert.equal(await page.getByLabel("Remove group Dock 3", { exact: true }).count(), 0);
  });
});

test("the report's metadata and a given bitrate's spread: written into the file as named", async () => {
  const fields = [
    ["Customer", "Northside School", "customer"],
    ["Site", "Main campus", "site"],
    ["Prepared by", "A. Planner", "prepared_by"],
    ["Notes", "Quote valid 30 days.", "notes"],
  ];
  await withPlanner(async (page) => {
    for (const [label, text] of fields) {
      await typeInto(page, label, text);
    }
    await typeInto(page, "Entrances stream 1: bitrate spread (± %)", "15");
    const saved = JSON.parse(readFileSync(await save(page), "utf8"));
    for (const [label, text, key] of fields) {
      assert.equal(saved[key], text, label);
    }
    assert.equal(saved.groups[0].streams[0].bitrate_spread_percent, 15);
    // Emptied, the keys leave the file.
    for (const [label] of fields) {
      await typeInto(page, label, "");
    }
    await typeInto(page, "Entrances stream 1: bitrate spread (± %)", "");
    assert.equal(await report(page), golden("plan_size_worked_example.txt"));
  });
});
