// node web/bundle.mjs CORE_JS OUT_HTML: bundles the page's TypeScript into
// two scripts: the first (src/start.ts), which goes at the end of the
// page's head, holds the core's WebAssembly (the .wasm beside CORE_JS,
// gzipped, in base64) and starts compiling it; the main one (src/main.ts,
// in place of {{SCRIPT}}) holds the core's module factory (CORE_JS) and
// the rest. Writes the page with its style and scripts inline and a
// Content-Security-Policy that allows exactly those three (by hash) and the
// compiling of WebAssembly, and forbids every request.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync, renameSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";

const here = dirname(fileURLToPath(import.meta.url));
const [coreJs, outHtml] = process.argv.slice(2);
if (!coreJs || !outHtml) {
  console.error("usage: node web/bundle.mjs CORE_JS OUT_HTML");
  process.exit(2);
}

const coreModule = {
  name: "dravelin-core",
  setup(build) {
    build.onResolve({ filter: /^dravelin-core$/ }, () => ({ path: resolve(coreJs) }));
    build.onResolve({ filter: /^dravelin-example$/ }, () => ({
      path: resolve(here, "../docs/plan/examples/warehouse.json"),
      namespace: "example",
    }));
    build.onLoad({ filter: /.*/, namespace: "example" }, (args) => ({
      contents: readFileSync(args.path, "utf8"),
      loader: "text",
    }));
    build.onResolve({ filter: /^dravelin-core\.wasm$/ }, () => ({
      path: resolve(coreJs.replace(/\.js$/, ".wasm")),
      namespace: "wasm",
    }));
    build.onLoad({ filter: /.*/, namespace: "wasm" }, (args) => ({
      contents: gzipSync(readFileSync(args.path), { level: 9 }).toString("base64"),
      loader: "text",
    }));
  },
};

const result = await esbuild.build({
  entryPoints: [resolve(here, "src/start.ts"), resolve(here, "src/main.ts")],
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
  plugins: [coreModule],
  logLevel: "warning",
});
// "</script" cannot occur inside an inline script.
const output = (name) =>
  result.outputFiles.find((file) => file.path.endsWith(`/${name}.js`)).text.replaceAll("</script", "<\\/script");
const start = output("start");
// The main script runs nearly all its functions as the page opens: the
// comment asks the browser (Chromium's explicit compile hints) to compile
// them as it parses the script rather than each on its first call.
const script = `//# allFunctionsCalledOnLoad\n${output("main")}`;
const style = readFileSync(resolve(here, "src/style.css"), "utf8");
const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;
const csp = [
  "default-src 'none'",
  `script-src ${hash(start)} ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "connect-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");
const page = readFileSync(resolve(here, "src/page.html"), "utf8");
if (!page.includes("</head>")) {
  throw new Error("src/page.html lacks </head>");
}
const html = page
  .replace("</head>", () => `<script>${start}</script>\n</head>`)
  .replace("{{CSP}}", () => csp)
  .replace("{{STYLE}}", () => style)
  .replace("{{SCRIPT}}", () => script);
writeFileSync(`${outHtml}.tmp`, html);
renameSync(`${outHtml}.tmp`, outHtml);
console.log(`${outHtml}: ${Buffer.byteLength(html)} bytes`);
