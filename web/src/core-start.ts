// The core's WebAssembly from the page's first script to its main one. The
// first script (start.ts, in the head) starts compiling it while the
// browser goes on parsing the page; the main script (main.ts) takes the
// compilation and instantiates the module, at once when it is compiled by
// then.

// What the first script hands over: the compilation, and its module once
// it is done.
export interface CoreCompilation {
  compiled: Promise<WebAssembly.Module>;
  module: WebAssembly.Module | null;
}

// The window property that carries the handover between the two scripts,
// which share nothing else; the main script removes it.
const handoverKey = "dravelinCoreCompilation";

type Handover = { [handoverKey]?: CoreCompilation };

// The bytes of base64 `text`.
function fromBase64(text: string): Uint8Array {
  const native = Uint8Array as { fromBase64?: (text: string) => Uint8Array };
  if (native.fromBase64 !== undefined) {
    return native.fromBase64(text);
  }
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) {
    bytes[i] = binary.charCodeAt(i);
  }
  return bytes;
}

// Compiles the module of gzipped, base64 `gzipBase64`: the browser inflates
// the bytes and compiles them as they come (streaming), off the page's
// thread.
async function compile(gzipBase64: string): Promise<WebAssembly.Module> {
  const bytes = fromBase64(gzipBase64);
  const gzipped = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(bytes);
      controller.close();
    },
  });
  const inflated = gzipped.pipeThrough(new DecompressionStream("gzip"));
  const wasm = new Response(inflated, { headers: { "Content-Type": "application/wasm" } });
  if (typeof WebAssembly.compileStreaming === "function") {
    return WebAssembly.compileStreaming(wasm);
  }
  return WebAssembly.compile(await wasm.arrayBuffer());
}

// Starts compiling `gzipBase64` and hands the compilation over.
export function startCompiling(gzipBase64: string): void {
  const compilation: CoreCompilation = { compiled: compile(gzipBase64), module: null };
  // The main script reports a failure; until it takes the compilation,
  // the failure is not an unhandled one.
  compilation.compiled.then(
    (module) => {
      compilation.module = module;
    },
    () => {},
  );
  (window as Handover)[handoverKey] = compilation;
}

// The compilation that the first script started; throws when there is none.
export function takeCompilation(): CoreCompilation {
  const handover = window as Handover;
  const compilation = handover[handoverKey];
  if (compilation === undefined) {
    throw new Error("the page lacks its core's WebAssembly");
  }
  delete handover[handoverKey];
  return compilation;
}
