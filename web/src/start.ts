// The page's first script, in its head: starts compiling the core's
// WebAssembly (inline, gzipped, in base64) before the browser parses the
// rest of the page; main.ts takes the compilation over.

import wasmGzipBase64 from "dravelin-core.wasm";
import { startCompiling } from "./core-start";

startCompiling(wasmGzipBase64);
