// Headless Debian Chromium through playwright-core, for the page's tests and
// measurements: a fresh profile, no background traffic, and a page that
// records every request leaving it and every console error.
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

export const pageFile = resolve(process.env.DRAVELIN_WEB_PAGE ?? "build/web/dravelin.html");
export const pageUrl = pathToFileURL(pageFile).href;

// Starts the browser (Playwright gives it a fresh profile of its own);
// close it with close().
export async function launch() {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid?.() === 0) {
    args.push("--no-sandbox");
  }
  const browser = await chromium.launch({
    executablePath: process.env.DRAVELIN_CHROMIUM ?? "/usr/bin/chromium",
    args,
    timeout: 30000,
  });
  return {
    browser,
    async close() {
      await browser.close();
    },
  };
}

// A new page in its own context, `width` pixels wide, watched: `problems`
// collects each request to anything but the page itself (and the files of
// `allow`, URLs without their fragments), each console error and each
// uncaught exception. `init`, when given, runs in the page before
// its own scripts. Returns once the page has loaded and, unless `ready` is
// false (a page other than ours), the page is ready.
export async function openPage(
  browser,
  { width = 1024, height = 768, url = pageUrl, ready = true, init, allow = [] } = {},
) {
  const context = await browser.newContext({ viewport: { width, height } });
  if (init !== undefined) {
    await context.addInitScript(init);
  }
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = [];
  await context.route("**/*", (route) => {
    const requested = route.request().url();
    if (requested === url.split("#")[0] || allow.includes(requested)) {
      return route.continue();
    }
    problems.push(`request: ${requested}`);
    return route.abort();
  });
  page.on("console", (message) => {
    if (message.type() === "error") {
      problems.push(`console error: ${message.text()}`);
    }
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  await page.goto(url);
  if (ready) {
    await page.waitForSelector("html[data-ready]", { timeout: 10000 });
  }
  return { page, context, problems };
}

// Waits until `condition` (run in the page with `arg`) returns true,
// checking every 20 ms for at most `timeout` ms; fails after that. (The
// page's policy forbids the eval that Playwright's waitForFunction uses.)
export async function until(page, condition, arg, timeout = 5000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(condition, arg)) {
      return;
    }
    if (Date.now() > deadline) {
      throw new Error(`condition not met within ${timeout} ms: ${condition}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
