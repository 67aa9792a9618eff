// node web/bundle.mjs CORE_JS OUT_HTML: bundles the page's TypeScript with
// the core's module factory (CORE_JS) and its WebAssembly (the .wasm beside
// it, inline as base64) into one script and writes the page, with
// its style and script inline and a Content-Security-Policy that allows
// exactly those two (by hash) and the compiling of WebAssembly, and forbids
// every request.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync, renameSync } from "node:fs";
import { dirname, resolve } from "node:path";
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
    }));
  },
};

const result = await esbuild.build({
  entryPoints: [resolve(here, "src/main.ts")],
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
  loader: { ".wasm": "binary" },
  logLevel: "warning",
});
// "</script" cannot occur inside an inline script.
const script = result.outputFiles[0].text.replaceAll("</script", "<\\/script");
const style = readFileSync(resolve(here, "src/style.css"), "utf8");
const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;
const csp = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "connect-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");
const page = readFileSync(resolve(here, "src/page.html"), "utf8");
const html = page
  .replace("{{CSP}}", () => csp)
  .replace("{{STYLE}}", () => style)
  .replace("{{SCRIPT}}", () => script);
writeFileSync(`${outHtml}.tmp`, html);
renameSync(`${outHtml}.tmp`, outHtml);
console.log(`${outHtml}: ${Buffer.byteLength(html)} bytes`);
