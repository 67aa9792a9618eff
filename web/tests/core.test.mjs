// The WebAssembly core gives the command line's texts: every answered
// size, time and bitrate command of the command line's golden files,
// replayed through the calculator form as a user would enter it.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { before, test } from "node:test";
import { FakeHost, loadCore } from "./core.mjs";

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

let core;
before(async () => {
  core = await loadCore();
});

test("the golden files' answers, replayed in the form, read as the command line prints them", () => {
  const cases = goldenAnswers();
  assert.ok(cases.length >= 10, `only ${cases.length} golden answers found`);
  for (const { file, mode, options, expected } of cases) {
    const host = new FakeHost();
    const calculator = new core.Calculator(host);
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
      disks: Number(option("disks")?.[1] ?? 0),
      usableBytes: Number(option("usable-tb")?.[1] ?? 0) * 1e12,
      binary: option("binary") !== null,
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
  for (const c of cases) {
    const answer = core.planProject(c.project, c.question, c.disks, c.usableBytes, c.binary, false);
    assert.equal(answer.error, c.error, c.file);
    if (c.error === "") {
      assert.equal(c.json ? answer.json : answer.text, c.stdout, c.file);
    }
  }
});
