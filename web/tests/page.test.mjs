// The page in headless Chromium: the calculator by mouse and by keyboard,
// the read-only switching, the "Enter a number." message, the narrow
// arrangement, and a page that sends nothing and logs no error.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launch, openPage, until } from "./browser.mjs";
import { loadCalc } from "./core.mjs";

const shotDir = process.env.DRAVELIN_WEB_BUILD ?? "build/web";

const switched = ["IDC_BITRATE", "IDC_DAYS", "IDC_HOURS", "IDC_MINUTES", "IDC_SIZE_GB", "IDC_SIZE_MB"];
const workedExample = {
  IDC_SIZE_MB: "648000",
  IDC_SIZE_GB: "632.813",
  IDC_HDD_160G: "3.95508",
  IDC_HDD_1000G: "0.632813",
};

let chromium;
before(async () => {
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
});

// Runs `body` on a fresh page `width` pixels wide, then checks that the page
// made no request and logged no error.
async function withPage(body, width = 1024) {
  const { page, context, problems } = await openPage(chromium.browser, { width });
  try {
    await body(page);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
}

const value = (page, id) => page.inputValue(`#${id}`);

async function readOnlyFields(page) {
  return page.evaluate(
    (ids) => ids.filter((id) => document.getElementById(id).readOnly),
    switched,
  );
}

async function expectTexts(page, texts) {
  for (const [id, text] of Object.entries(texts)) {
    assert.equal(await value(page, id), text, id);
  }
}

// Replaces a field's text by clicking it and typing, as a user does.
async function typeInto(page, id, text) {
  await page.click(`#${id}`);
  await page.keyboard.press("Control+A");
  await page.keyboard.type(text);
}

// Enters the worked example by clicks and keys (the Day field, 30, 512, 4,
// Enter) and waits for its answer.
async function enterWorkedExample(page) {
  await typeInto(page, "IDC_DAYS", "30");
  await typeInto(page, "IDC_BITRATE", "512");
  await typeInto(page, "IDC_CHANNELS", "4");
  await page.keyboard.press("Enter");
  await until(page, () => document.getElementById("IDC_SIZE_MB").value !== "0");
}

test("the worked example by clicks and keys: Day field, 30, 512, 4, Enter", async () => {
  await withPage(async (page) => {
    await enterWorkedExample(page);
    await expectTexts(page, workedExample);
    await page.screenshot({ path: `${shotDir}/dravelin-web.png`, fullPage: true });
  });
});

test("the keyboard alone: tab order, Tab into Day, the mode by arrow keys, Enter", async () => {
  await withPage(async (page) => {
    const core = await loadCalc();
    const tabStops = core.calcLayout().filter((c) => c.tabStop).map((c) => c.name);
    assert.equal(await page.evaluate(() => document.activeElement.id), "IDOK");
    const reached = ["IDOK"];
    for (let i = 1; i < tabStops.length; ++i) {
      await page.keyboard.press("Tab");
      reached.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(reached, tabStops);

    // Back to Bitrate, then forward through every duration field to the
    // channels, and back to Day: the last field entered is the source.
    await page.focus("#IDC_BITRATE");
    await page.keyboard.type("512");
    for (let i = 0; i < 6; ++i) {
      await page.keyboard.press("Tab");
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), "IDC_CHANNELS");
    await page.keyboard.type("4");
    assert.deepEqual(await readOnlyFields(page), ["IDC_DAYS", "IDC_HOURS", "IDC_SIZE_GB", "IDC_SIZE_MB"]);
    for (let i = 0; i < 5; ++i) {
      await page.keyboard.press("Shift+Tab");
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), "IDC_DAYS");
    await page.keyboard.type("30");
    await page.keyboard.press("Enter");
    await until(page, () => document.getElementById("IDC_SIZE_MB").value !== "0");
    await expectTexts(page, workedExample);

    // Shift+Tab from OK reaches the checked mode; an arrow key changes it.
    await page.focus("#IDOK");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "IDC_MODE_SIZE");
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.isChecked("#IDC_MODE_TIME"), true);
    assert.deepEqual(await readOnlyFields(page), ["IDC_DAYS", "IDC_HOURS", "IDC_MINUTES"]);
  });
});

test("entering a field by click or Tab switches read-only fields in each mode", async () => {
  // The mode is clicked, then `enter` is entered `by` a click or a Tab
  // from the field before it in the tab order.
  const cases = [
    { mode: "IDC_MODE_SIZE", enter: "IDC_HOURS", by: "click", readOnly: ["IDC_DAYS", "IDC_MINUTES", "IDC_SIZE_GB", "IDC_SIZE_MB"] },
    { mode: "IDC_MODE_SIZE", enter: "IDC_MINUTES", by: "tab", readOnly: ["IDC_DAYS", "IDC_HOURS", "IDC_SIZE_GB", "IDC_SIZE_MB"] },
    { mode: "IDC_MODE_SIZE", enter: "IDC_SIZE_GB", by: "click", readOnly: ["IDC_SIZE_GB", "IDC_SIZE_MB"] },
    { mode: "IDC_MODE_TIME", enter: "IDC_SIZE_MB", by: "click", readOnly: ["IDC_DAYS", "IDC_HOURS", "IDC_MINUTES", "IDC_SIZE_GB"] },
    { mode: "IDC_MODE_TIME", enter: "IDC_SIZE_GB", by: "tab", readOnly: ["IDC_DAYS", "IDC_HOURS", "IDC_MINUTES", "IDC_SIZE_MB"] },
    { mode: "IDC_MODE_TIME", enter: "IDC_DAYS", by: "click", readOnly: ["IDC_DAYS", "IDC_HOURS", "IDC_MINUTES"] },
    { mode: "IDC_MODE_BITRATE", enter: "IDC_MINUTES", by: "click", readOnly: ["IDC_BITRATE", "IDC_DAYS", "IDC_HOURS"] },
    { mode: "IDC_MODE_BITRATE", enter: "IDC_SIZE_MB", by: "tab", readOnly: ["IDC_BITRATE", "IDC_SIZE_GB"] },
    { mode: "IDC_MODE_BITRATE", enter: "IDC_HOURS", by: "tab", readOnly: ["IDC_BITRATE", "IDC_DAYS", "IDC_MINUTES"] },
  ];
  const modeRows = {
    IDC_MODE_SIZE: ["IDC_SIZE_GB", "IDC_SIZE_MB"],
    IDC_MODE_TIME: ["IDC_DAYS", "IDC_HOURS", "IDC_MINUTES"],
    IDC_MODE_BITRATE: ["IDC_BITRATE"],
  };
  await withPage(async (page) => {
    for (const { mode, enter, by, readOnly } of cases) {
      const row = `${mode}, ${enter} by ${by}`;
      await page.click(`#${mode}`);
      assert.deepEqual(await readOnlyFields(page), modeRows[mode], row);
      if (by === "click") {
        await page.click(`#${enter}`);
      } else {
        const previous = switched.indexOf(enter) - 1;
        await page.focus(`#${switched[previous]}`);
        await page.keyboard.press("Tab");
      }
      assert.equal(await page.evaluate(() => document.activeElement.id), enter, row);
      assert.deepEqual(await readOnlyFields(page), readOnly, row);
    }
  });
});

test('"Enter a number.": a click on the message or behind it leaves the focus on OK, so Enter still closes it', async () => {
  await withPage(async (page) => {
    for (const where of ["#message-text", "#message-caption", "backdrop"]) {
      await typeInto(page, "IDC_BITRATE", "abc");
      await page.click("#IDOK");
      await page.waitForSelector("#message[open]");
      if (where === "backdrop") {
        await page.mouse.click(5, 5);
      } else {
        await page.click(where);
      }
      assert.equal(await page.evaluate(() => document.activeElement.id), "message-ok", where);
      await page.keyboard.press("Enter");
      await page.waitForSelector("#message:not([open])", { state: "attached" });
      assert.equal(await page.evaluate(() => document.activeElement.id), "IDC_BITRATE", where);
      await typeInto(page, "IDC_BITRATE", "0");
    }
  });
});

test('a text that is no number: "Enter a number.", nothing calculated, the text kept and selected', async () => {
  const cases = [
    { mode: "IDC_MODE_SIZE", field: "IDC_BITRATE", text: "abc", close: "Enter" },
    { mode: "IDC_MODE_TIME", field: "IDC_CHANNELS", text: "x4", close: "click" },
    { mode: "IDC_MODE_BITRATE", field: "IDC_DAYS", text: "  ", close: "Escape" },
  ];
  await withPage(async (page) => {
    for (const { mode, field, text, close } of cases) {
      const row = `${field} "${text}"`;
      await page.click(`#${mode}`);
      await typeInto(page, field, text);
      await page.click("#IDOK");
      await page.waitForSelector("#message[open]");
      assert.equal(await page.textContent("#message-text"), "Enter a number.", row);
      assert.equal(await page.evaluate(() => document.activeElement.id), "message-ok", row);
      await expectTexts(page, { IDC_SIZE_GB: "0", IDC_HDD_160G: "0", IDC_BITRATE: field === "IDC_BITRATE" ? text : "0" });
      if (close === "click") {
        await page.click("#message-ok");
      } else {
        await page.keyboard.press(close);
      }
      await page.waitForSelector("#message:not([open])", { state: "attached" });
      const focus = await page.evaluate(() => {
        const active = document.activeElement;
        return { id: active.id, value: active.value, start: active.selectionStart, end: active.selectionEnd };
      });
      assert.deepEqual(focus, { id: field, value: text, start: 0, end: text.length }, row);
      await typeInto(page, field, field === "IDC_BITRATE" ? "0" : "1");
    }
  });
});

test("Cancel starts over with the values the page opened with", async () => {
  await withPage(async (page) => {
    await page.click("#IDC_MODE_BITRATE");
    await typeInto(page, "IDC_SIZE_GB", "500");
    await page.click("#IDCANCEL");
    assert.equal(await page.isChecked("#IDC_MODE_SIZE"), true);
    assert.deepEqual(await readOnlyFields(page), ["IDC_SIZE_GB", "IDC_SIZE_MB"]);
    await expectTexts(page, { IDC_SIZE_GB: "0", IDC_CHANNELS: "1" });
  });
});

test("360 pixels wide: every control on screen, nothing scrolls sideways", async () => {
  await withPage(async (page) => {
    await enterWorkedExample(page);
    const overflow = await page.evaluate(() => {
      const outside = [...document.querySelectorAll("#calc-form input, #calc-form button, #calc-form .label")]
        .filter((e) => {
          const box = e.getBoundingClientRect();
          return box.left < 0 || box.right > window.innerWidth || box.width === 0;
        })
        .map((e) => e.id || e.textContent);
      return { outside, scrollWidth: document.documentElement.scrollWidth };
    });
    assert.deepEqual(overflow, { outside: [], scrollWidth: 360 });
    await page.screenshot({ path: `${shotDir}/dravelin-web-360.png`, fullPage: true });
  }, 360);
});

test("the page's policy refuses every request it could make", async () => {
  const { page, context, problems } = await openPage(chromium.browser);
  try {
    const refused = await page.evaluate(async () => {
      const attempts = [
        () => fetch("http://127.0.0.1:9/"),
        () => new Promise((resolve, reject) => {
          const image = new Image();
          image.onload = resolve;
          image.onerror = reject;
          image.src = "http://127.0.0.1:9/x.png";
        }),
      ];
      let count = 0;
      for (const attempt of attempts) {
        await attempt().catch(() => ++count);
      }
      return count;
    });
    assert.equal(refused, 2);
    assert.deepEqual(problems.filter((p) => p.startsWith("request")), []);
  } finally {
    await context.close();
  }
});
