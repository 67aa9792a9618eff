// The project file's JSON Schema (docs/plan/project.schema.json) against the
// examples in the repository and against files the reader refuses: every
// example is valid, and each refused change is invalid to the schema too.
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { resolve } from "node:path";
import { test } from "node:test";
import Ajv2020 from "ajv/dist/2020.js";

const schema = JSON.parse(readFileSync(resolve("docs/plan/project.schema.json"), "utf8"));
const ajv = new Ajv2020({ allErrors: true, strict: false });
const validate = ajv.compile(schema);
const examples = resolve("docs/plan/examples");
const read = (name) => JSON.parse(readFileSync(resolve(examples, name), "utf8"));

test("the schema validates every example", () => {
  const names = readdirSync(examples).filter((name) => name.endsWith(".json"));
  assert.ok(names.length >= 9, names.join(", "));
  for (const name of names) {
    assert.ok(validate(read(name)), `${name}: ${ajv.errorsText(validate.errors)}`);
  }
});

test("the schema refuses what the reader refuses", () => {
  const changes = [
    ["an unknown recorder key", (p) => { p.recorder.max_camera = 16; }],
    ["no ingest", (p) => { p.recorder.max_ingest_mbps = 0; }],
    ["viewing without its bitrate", (p) => { p.recorder.viewing = { streams: 4 }; }],
    ["a link limit above 100%", (p) => { p.network = { max_link_percent: 101 }; }],
    ["no years", (p) => { p.cost.years = 0; }],
    ["a negative price", (p) => { p.cost.disk_price = -1; }],
    ["a failure rate of 0", (p) => { p.storage.afr_percent = 0; }],
    ["a negative uplink", (p) => { p.groups[1].uplink_mbps = -5; }],
    ["too many groups", (p) => { p.groups = Array.from({ length: 20001 }, () => p.groups[0]); }],
    ["a long name", (p) => { p.groups[0].name = "n".repeat(201); }],
    ["a long site", (p) => { p.site = "s".repeat(201); }],
    ["notes that are not a text", (p) => { p.notes = ["a", "b"]; }],
    ["long notes", (p) => { p.notes = "n".repeat(2001); }],
  ];
  for (const [what, change] of changes) {
    const project = read("school-recorders.json");
    change(project);
    assert.equal(validate(project), false, what);
  }
});
