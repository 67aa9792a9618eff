// The planner's project as the view edits it: the project file's JSON
// object, a new project, group and stream, the shape the view can edit,
// and where a stream's bitrate comes from.

import { getAt, type JsonObject } from "./project-edit";

// A stream of a new group: one continuous stream at a given bitrate.
export function newStream(): JsonObject {
  return { bitrate_kbps: 2000, recording: { mode: "continuous" }, retention_days: 30 };
}

export function newGroup(name: string): JsonObject {
  return { name, cameras: 1, streams: [newStream()] };
}

// The smallest project the planner answers: one group of one camera.
export function newProject(): JsonObject {
  return {
    format: 1,
    name: "New site",
    groups: [newGroup("Group 1")],
    storage: { disk_tb: 8, raid: "raid5" },
  };
}

export const estimateKeys = ["resolution", "fps", "codec", "smart_factor", "scene_activity", "estimate"];
export const bitrateKeys = ["bitrate_kbps", "bitrate_mbps", "bitrate_spread_percent"];
export const weekdays = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"];

const isObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isListOfObjects = (value: unknown): value is JsonObject[] =>
  Array.isArray(value) && value.every(isObject);

// Whether `value` has the shape the view edits: an object whose groups,
// when given, are a list of objects, each with its streams, when given, a
// list of objects. The planner names every other fault at its field.
export function isProject(value: unknown): value is JsonObject {
  return (
    isObject(value) &&
    (value.groups === undefined ||
      (isListOfObjects(value.groups) &&
        value.groups.every((g) => g.streams === undefined || isListOfObjects(g.streams))))
  );
}

// The project's list of groups, made empty where it has none.
export function groupsOf(project: JsonObject): JsonObject[] {
  if (!Array.isArray(project.groups)) {
    project.groups = [];
  }
  return project.groups as JsonObject[];
}

// Group `g`'s name, or "Group N" while it has none.
export function groupName(project: JsonObject, g: number): string {
  const name = getAt(project, ["groups", g, "name"]);
  return typeof name === "string" && name !== "" ? name : `Group ${g + 1}`;
}

// Where a stream's bitrate comes from: given, estimated, or given with the
// estimate kept beside it.
export type BitrateSource = "given" | "estimate" | "both";

export function sourceOf(stream: JsonObject): BitrateSource {
  const given = stream.bitrate_kbps !== undefined || stream.bitrate_mbps !== undefined;
  const estimated = estimateKeys.some((k) => stream[k] !== undefined);
  return given && estimated ? "both" : estimated ? "estimate" : "given";
}

// Makes `stream` take its bitrate from `source`; a stream given a bitrate
// starts from `planned`, the one its estimate planned with (kbps), when
// known.
export function setSource(stream: JsonObject, source: string, planned: number | undefined): void {
  if (source !== "estimate" && stream.bitrate_kbps === undefined && stream.bitrate_mbps === undefined) {
    stream.bitrate_kbps = planned === undefined ? 2000 : Math.round(planned);
  }
  if (source === "estimate") {
    for (const key of bitrateKeys) {
      delete stream[key];
    }
  }
  if (source === "given") {
    for (const key of estimateKeys) {
      delete stream[key];
    }
  } else {
    stream.resolution ??= "1080p";
    stream.fps ??= 15;
    stream.codec ??= "h264";
  }
}
