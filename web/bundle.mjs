// node web/bundle.mjs MODULE_DIR OUT_HTML: bundles the page's TypeScript
// into two scripts, each with one of the WebAssembly modules that web/build
// writes into MODULE_DIR (the factory's .js, the .wasm in base64): the main
// one (src/main.ts, in place of {{SCRIPT}}) with the calculator and its
// module (dravelin-calc), and the planner's (src/plan-start.ts, in place of
// {{PLAN_SCRIPT}}, the page's last) with the planner and its module
// (dravelin-plan, gzipped). Writes the page with its style and scripts
// inline and a Content-Security-Policy that allows exactly those three (by
// hash) and the compiling of WebAssembly, and forbids every request. The
// page must be ASCII throughout (other characters as escapes or character
// references): the browser then keeps it, and every script in it, as
// one-byte text.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync, renameSync } from "node:fs";
import { basename, dirname, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";

const here = dirname(fileURLToPath(import.meta.url));
const [moduleDir, outHtml] = process.argv.slice(2);
if (!moduleDir || !outHtml) {
  console.error("usage: node web/bundle.mjs MODULE_DIR OUT_HTML");
  process.exit(2);
}
const modules = ["dravelin-calc", "dravelin-plan"];
// The planner's module is inflated as it compiles; the calculator's is
// small, and compiled at once from its own bytes.
const gzipped = new Set(["dravelin-plan"]);

const modulesPlugin = {
  name: "dravelin-modules",
  setup(build) {
    build.onResolve({ filter: /^dravelin-(calc|plan)$/ }, (args) => ({
      path: resolve(moduleDir, `${args.path}.js`),
    }));
    build.onResolve({ filter: /^dravelin-example$/ }, () => ({
      path: resolve(here, "../docs/plan/examples/warehouse.json"),
      namespace: "example",
    }));
    build.onLoad({ filter: /.*/, namespace: "example" }, (args) => ({
      contents: readFileSync(args.path, "utf8"),
      loader: "text",
    }));
    build.onResolve({ filter: /^dravelin-(calc|plan)\.wasm$/ }, (args) => ({
      path: resolve(moduleDir, args.path),
      namespace: "wasm",
    }));
    build.onLoad({ filter: /.*/, namespace: "wasm" }, (args) => {
      const bytes = readFileSync(args.path);
      const name = basename(args.path, ".wasm");
      if (!modules.includes(name)) {
        throw new Error(`unknown module ${name}`);
      }
      return {
        contents: (gzipped.has(name) ? gzipSync(bytes, { level: 9 }) : bytes).toString("base64"),
        loader: "text",
      };
    });
  },
};

const result = await esbuild.build({
  entryPoints: [resolve(here, "src/main.ts"), resolve(here, "src/plan-start.ts")],
  outdir: "out",
  bundle: true,
  write: false,
  format: "iife",
  platform: "browser",
  target: "es2022",
  minify: true,
  legalComments: "none",
  // The module's Node-only branches; never taken in a page.
  external: ["fs", "path", "crypto"],
  plugins: [modulesPlugin],
  logLevel: "warning",
});
// "</script" cannot occur inside an inline script.
const output = (name) =>
  result.outputFiles.find((file) => file.path.endsWith(`/${name}.js`)).text.replaceAll("</script", "<\\/script");
// The main script runs nearly all its functions as the page opens: the
// comment asks the browser (Chromium's explicit compile hints) to compile
// them as it parses the script rather than each on its first call.
const script = `//# allFunctionsCalledOnLoad\n${output("main")}`;
const planScript = output("plan-start");
const style = readFileSync(resolve(here, "src/style.css"), "utf8");
const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;
const csp = [
  "default-src 'none'",
  `script-src ${hash(script)} ${hash(planScript)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "connect-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");
const page = readFileSync(resolve(here, "src/page.html"), "utf8");
const html = page
  .replace("{{CSP}}", () => csp)
  .replace("{{STYLE}}", () => style)
  .replace("{{SCRIPT}}", () => script)
  .replace("{{PLAN_SCRIPT}}", () => planScript);
const nonAscii = /[^\x00-\x7f]/.exec(html);
if (nonAscii !== null) {
  const line = html.slice(0, nonAscii.index).split("\n").length;
  throw new Error(`the page is not ASCII: U+${nonAscii[0].codePointAt(0).toString(16).toUpperCase()} on line ${line}`);
}
writeFileSync(`${outHtml}.tmp`, html);
renameSync(`${outHtml}.tmp`, outHtml);
console.log(`${outHtml}: ${Buffer.byteLength(html)} bytes`);
