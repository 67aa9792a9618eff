// The project in and out of the page without a server: a share link, the
// page's address with the project file's text in its fragment
// ("#project=" and the text in URL-safe base64), and the button that opens
// a project file from disk.

import { isProject } from "./plan-model";
import { decodeShare, element, encodeShare, type JsonObject } from "./project-edit";

// The project that the share link `hash` (location.hash) holds: null when
// it is no share link, "damaged" when it holds no project.
export function sharedProject(hash: string): JsonObject | "damaged" | null {
  const shared = /^#project=([A-Za-z0-9_-]+)$/.exec(hash);
  if (shared === null) {
    return null;
  }
  try {
    const project: unknown = JSON.parse(decodeShare(shared[1]));
    return isProject(project) ? project : "damaged";
  } catch {
    return "damaged";
  }
}

// Puts the share link of `projectText` into the page's address and shows
// it, selected, in `note` when there is one.
export function share(note: HTMLElement | null, projectText: string): void {
  const url = new URL(location.href);
  url.hash = `project=${encodeShare(projectText)}`;
  history.replaceState(null, "", url.href);
  if (note === null) {
    return;
  }
  note.hidden = false;
  note.textContent = "";
  const link = element("input", { type: "text", readonly: "", "aria-label": "Share link", id: "plan-share-link" });
  link.value = url.href;
  note.append("This page's address now holds the project; nothing was sent anywhere. ", link);
  link.focus();
  link.select();
}

// The button that opens a project file from disk, whose text it gives to
// `open`.
export function openButton(open: (text: string) => void): HTMLLabelElement {
  const input = element("input", { type: "file", accept: ".json,application/json", id: "plan-open" });
  input.addEventListener("change", async () => {
    const file = input.files?.[0];
    if (file !== undefined) {
      open(await file.text());
    }
    input.value = "";
  });
  return element("label", { class: "file-button" }, "Open…", input);
}
