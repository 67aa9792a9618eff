// The WebAssembly core gives the command line's texts: every answered
// size, time and bitrate command of the command line's golden files,
// replayed through the calculator form as a user would enter it.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { before, test } from "node:test";
import { FakeHost, loadCalc, loadPlan } from "./core.mjs";

const goldenDir = resolve("tests/cli/golden");

const ids = {
  bitrate: 1003,
  days: 1004,
  hours: 1005,
  minutes: 1006,
  gb: 1007,
  mb: 1008,
  channels: 1009,
};
const modeRadio = { size: 1000, time: 1001, bitrate: 1002 };
const unitField = { Kbps: 1003, days: 1004, hours: 1005, minutes: 1006, GB: 1007, MB: 1008 };
const diskField = { 160: 1010, 250: 1011, 320: 1012, 400: 1013, 500: 1014, 750: 1015, 1000: 1016 };

// The plain table answers of the golden files: the command's options and
// the field texts that its output shows.
function goldenAnswers() {
  const cases = [];
  for (const file of readdirSync(goldenDir).filter((f) => f.endsWith(".txt")).sort()) {
    const text = readFileSync(resolve(goldenDir, file), "utf8");
    const command = /^\$ dravelin-cli (size|time|bitrate)((?: --[a-z]+[ =]\S+)*)$/m.exec(text);
    if (command === null || !/^--- status 0$/m.test(text) || /^--- stdin/m.test(text)) {
      continue;
    }
    const options = [...command[2].matchAll(/--([a-z]+)[ =](\S+)/g)].map((m) => [m[1], m[2]]);
    if (options.some(([name]) => !(name in ids))) {
      continue; // --disks, --decimal and the like: not the window's
    }
    const stdout = text.split(/^--- stdout$/m)[1].split(/^--- stderr$/m)[0];
    const expected = new Map();
    const answer = stdout.split(/^Answer$/m)[1].split(/^Number of disks.*$/m);
    for (const line of answer[0].trim().split("\n")) {
      const [value, unit] = line.trim().split(/\s+/).slice(-2);
      expected.set(unitField[unit], value);
    }
    for (const line of answer[1].trim().split("\n")) {
      const tokens = line.trim().split(/\s+/);
      expected.set(diskField[tokens[0]], tokens[tokens.length - 1]);
    }
    cases.push({ file, mode: command[1], options, expected });
  }
  return cases;
}

let calc;
let plan;
before(async () => {
  [calc, plan] = await Promise.all([loadCalc(), loadPlan()]);
});

test("the golden files' answers, replayed in the form, read as the command line prints them", () => {
  const cases = goldenAnswers();
  assert.ok(cases.length >= 10, `only ${cases.length} golden answers found`);
  for (const { file, mode, options, expected } of cases) {
    const host = new FakeHost();
    const calculator = new calc.Calculator(host);
    try {
      assert.equal(calculator.init(), true);
      host.checked.set(modeRadio.size, false);
      host.checked.set(modeRadio[mode], true);
      calculator.modeClicked();
      for (const [name, value] of options) {
        calculator.fieldEntered(ids[name]);
        host.texts.set(ids[name], value);
      }
      calculator.calculate();
      assert.deepEqual(host.warnings, [], file);
      for (const [id, text] of expected) {
        assert.equal(host.texts.get(id), text, `${file}: field ${id}`);
      }
    } finally {
      calculator.delete();
    }
  }
});

// The planner's golden files that answer or refuse a project: the command,
// the project file's text, and the expected report or error message.
function goldenPlans() {
  const cases = [];
  for (const file of readdirSync(goldenDir).filter((f) => f.startsWith("plan_")).sort()) {
    const text = readFileSync(resolve(goldenDir, file), "utf8");
    const command = /^\$ dravelin-cli plan (size|time|bitrate|check) (\S+)((?: --[a-z-]+(?: [0-9.]+)?)*)$/m.exec(text);
    // The page gives no CSV.
    if (command === null || command[3].includes("--csv")) {
      continue;
    }
    const path = resolve(goldenDir, command[2]);
    let project;
    try {
      project = readFileSync(path, "utf8");
    } catch {
      continue; // a missing file: the command line's case alone
    }
    const option = (name) => new RegExp(`--${name}(?: ([0-9.]+))?`).exec(command[3]);
    const stdout = text.split(/^--- stdout\n/m)[1].split(/^--- stderr$/m)[0];
    const stderr = text.split(/^--- stderr\n/m)[1].split(/^--- status/m)[0];
    const prefix = `dravelin-cli plan: ${command[2]}: `;
    if (stderr !== "" && !stderr.startsWith(prefix)) {
      continue; // refused by the command line's options, before the planner
    }
    cases.push({
      file,
      question: command[1],
      project,
      storageKind: option("disks") ? "disks" : option("usable-tb") ? "tb" : "",
      storageText: option("disks")?.[1] ?? option("usable-tb")?.[1] ?? "",
      binary: option("binary") !== null,
      confidence: option("confidence")?.[1] ?? "",
      json: option("json") !== null,
      stdout,
      error: stderr.slice(prefix.length).trimEnd(),
    });
  }
  return cases;
}

test("the planner's golden files: the same reports and the same errors", () => {
  const cases = goldenPlans();
  assert.ok(cases.length >= 12, `only ${cases.length} planner golden files found`);
  assert.ok(cases.some((c) => c.confidence !== ""), "no golden file sizes at a confidence");
  for (const c of cases) {
    const answer = plan.planProject(c.project, c.question, c.storageKind, c.storageText, c.binary, false, "", c.confidence);
    assert.equal(answer.error, c.error, c.file);
    if (c.error === "") {
      assert.equal(c.json ? answer.json : answer.text, c.stdout, c.file);
    }
  }
});

test("the planner's names and its checks of the question and the storage typed on the page", () => {
  const names = plan.planNames();
  assert.deepEqual(
    names.questions.map((q) => [q.key, q.storage]),
    [["size", "none"], ["time", "required"], ["bitrate", "required"], ["check", "optional"]],
  );
  assert.deepEqual(names.raid.map((r) => r.key), ["none", "raid0", "raid1", "raid5", "raid6", "raid10", "raid50", "raid60"]);
  assert.equal(names.raid.find((r) => r.key === "raid6").title, "RAID 6");
  assert.deepEqual(names.recording.map((r) => r.key), ["continuous", "schedule", "event"]);
  assert.deepEqual(names.codec.map((r) => r.key), ["mjpeg", "h264", "h265"]);
  const warehouse = readFileSync(resolve("docs/plan/examples/warehouse.json"), "utf8");
  const cases = [
    // question, storage kind, storage text, error (empty: answered)
    ["time", "disks", "6", ""],
    ["time", "disks", " 6 ", ""],
    ["time", "tb", "22.8", ""],
    ["check", "", "", "check: no group has a measurement (\"measured\": written_gb, hours)"],
    ["time", "disks", "2.5", '"2.5" is not a whole number of disks more than 0'],
    ["time", "disks", "-3", '"-3" is not a whole number of disks more than 0'],
    ["time", "disks", "9223372036854775808", '"9223372036854775808" is not a whole number of disks more than 0'],
    ["time", "disks", "20000000", "disks: must be at least 1 and at most 10000000"],
    ["time", "tb", "4,5", '"4,5" is not a size more than 0'],
    ["time", "tb", "2e12", "usable size: must be more than 0 and at most 1000000000 TB"],
    ["time", "tb", "1e400", "usable size: must be more than 0 and at most 1000000000 TB"],
    ["time", "tb", "0", '"0" is not a size more than 0'],
    ["time", "tb", "-5", '"-5" is not a size more than 0'],
    ["time", "disks", "", "time needs the storage: give a number of disks or a usable size"],
    ["size", "disks", "6", "size finds the storage itself: a number of disks or a usable size does not apply"],
    ["sizes", "", "", 'unknown question "sizes"; the questions are size, time, bitrate and check'],
    ["size", "", "", "", "90"],
    ["size", "", "", "", " 50 "],
    ["size", "", "", 'confidence: "4,5" is not a percentage more than 0 and less than 100', "4,5"],
    ["size", "", "", 'confidence: "100" is not a percentage more than 0 and less than 100', "100"],
    ["size", "", "", 'confidence: "0" is not a percentage more than 0 and less than 100', "0"],
    ["size", "", "", 'confidence: "-5" is not a percentage more than 0 and less than 100', "-5"],
  ];
  for (const [question, kind, text, error, confidence = ""] of cases) {
    const answer = plan.planProject(warehouse, question, kind, text, false, false, "", confidence);
    assert.equal(answer.error, error, `${question} ${kind} ${JSON.stringify(text)}`);
  }
});

test("the resolutions and RAID sets that the page offers are the planner's: the project reader takes each", () => {
  const names = plan.planNames();
  const warehouse = JSON.parse(readFileSync(resolve("docs/plan/examples/warehouse.json"), "utf8"));
  const answer = (project) => plan.planProject(JSON.stringify(project), "size", "", "", false, false, "", "").error;
  assert.ok(names.resolutions.includes("1080p"));
  for (const resolution of names.resolutions) {
    const project = structuredClone(warehouse);
    const stream = project.groups[0].streams[0];
    delete stream.bitrate_kbps;
    Object.assign(stream, { resolution, fps: 15, codec: "h264" });
    assert.equal(answer(project), "", resolution);
  }
  const nested = names.raid.filter((r) => r.sets !== undefined);
  assert.deepEqual(nested.map((r) => [r.key, r.sets.inner]), [["raid50", "raid5"], ["raid60", "raid6"]]);
  // The set size a level starts from is one that the planner takes on
  // arrays of the project's largest size, given or the default.
  for (const { key, sets } of nested) {
    for (const most of [undefined, 24, 9, 8]) {
      const project = structuredClone(warehouse);
      const size = plan.raidSetSize(key, most);
      assert.ok(size >= sets.least && size <= sets.most, `${key} ${most}`);
      Object.assign(project.storage, { raid: key, raid_set_size: size, max_disks_per_array: most });
      assert.equal(answer(project), "", `${key} ${most}`);
    }
    const tooSmall = structuredClone(warehouse);
    Object.assign(tooSmall.storage, { raid: key, raid_set_size: sets.least - 1 });
    assert.match(answer(tooSmall), /^storage\.raid_set_size: /, key);
  }
  assert.equal(plan.raidSetSize("raid6", 16), 0);
});

test("the planner's errors come with their parts: the path of a bad value, the line and column of a syntax error", () => {
  const warehouse = JSON.parse(readFileSync(resolve("docs/plan/examples/warehouse.json"), "utf8"));
  warehouse.groups[1].streams[0].retention_days = 40000;
  const value = plan.planProject(JSON.stringify(warehouse), "size", "", "", false, false, "", "");
  assert.equal(value.error, "groups[1].streams[0].retention_days: must be at most 36500");
  assert.equal(value.stage, "project");
  assert.equal(value.path, "groups[1].streams[0].retention_days");
  assert.equal(value.what, "must be at most 36500");
  assert.equal(value.rule, "at_most");
  assert.equal(value.limit, 36500);
  const syntax = plan.planProject('{"format": 1,\n  "groups": [}', "size", "", "", false, false, "", "");
  assert.equal(syntax.error, "line 2, column 14: expected a value, found '}'");
  assert.equal(syntax.line, 2);
  assert.equal(syntax.column, 14);
  assert.equal(syntax.path, undefined);
  const recorded = readFileSync(resolve("docs/plan/examples/warehouse-recorded.json"), "utf8");
  const rows = "camera,start,end,bytes\ngate1,2026-03-01T14:00:00Z,2026-03-01T13:00:00Z,1\n";
  const recordings = plan.planProject(recorded, "check", "", "", false, false, rows, "");
  assert.equal(recordings.error, "recordings, line 2: end is before start");
  assert.equal(recordings.stage, "recordings");
  assert.equal(recordings.line, 2);
});
