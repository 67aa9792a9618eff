// The page's WebAssembly modules, inline in base64, from their bytes to a
// started emscripten module. The calculator's module is small and compiled
// at once, so that the first answer comes in the main script's own task
// (main.ts); the planner's is large and compiled as it inflates, off the
// page's thread, by the page's last script (plan-start.ts), which holds the
// planner's view as well and hands it over to the main script, which
// builds it when the planner is first shown.

// The bytes of base64 `text`.
export function fromBase64(text: string): Uint8Array {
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

// The module of base64 `text`, compiled on this thread now; where the
// browser refuses to compile a module of its size on the page's thread (a
// RangeError), a compilation that ends later.
export function compileNow(text: string): WebAssembly.Module | Promise<WebAssembly.Module> {
  const bytes = fromBase64(text);
  try {
    return new WebAssembly.Module(bytes);
  } catch (error) {
    if (error instanceof RangeError) {
      return WebAssembly.compile(bytes);
    }
    throw error;
  }
}

// Compiles the module of gzipped, base64 `gzipBase64`: the browser inflates
// the bytes and compiles them as they come (streaming), off the page's
// thread.
export async function compileGzipped(gzipBase64: string): Promise<WebAssembly.Module> {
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

// An emscripten module factory (MODULARIZE): the options it takes include
// instantiateWasm, through which the page gives it its compiled module.
export type ModuleFactory<T> = (options: object) => Promise<T>;

// Starts the emscripten module of `factory` on `module` with the imports
// that the factory asks for: at once when the module is compiled, so that
// the module is ready within the current task's microtasks; otherwise when
// it is. Settles when the module is ready, or fails with the first error.
export function startModule<T>(
  factory: ModuleFactory<T>,
  module: WebAssembly.Module | Promise<WebAssembly.Module>,
): Promise<T> {
  let failed: (reason: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => {
    failed = reject;
  });
  const ready = factory({
    instantiateWasm(imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance) => void) {
      if (module instanceof WebAssembly.Module) {
        try {
          receive(new WebAssembly.Instance(module, imports));
        } catch (error) {
          failed(error);
        }
      } else {
        module.then((compiled) => receive(new WebAssembly.Instance(compiled, imports))).catch(failed);
      }
      return {};
    },
  });
  return Promise.race([ready, failure]);
}

// What the planner's script hands over: builds the planner into `root`
// once the planner's module is started; fails with the first error.
export type PlannerStart = (root: HTMLElement) => Promise<void>;

// The window property that carries the handover between the two scripts,
// which share nothing else; the main script removes it.
const handoverKey = "dravelinPlanner";

type Handover = { [handoverKey]?: PlannerStart };

// Hands `start` over to the main script.
export function handOver(start: PlannerStart): void {
  (window as Handover)[handoverKey] = start;
}

// What the planner's script handed over, once the page is parsed (that
// script is the page's last); fails when there is none.
export async function takeOver(): Promise<PlannerStart> {
  if (document.readyState === "loading") {
    await new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve, { once: true }));
  }
  const handover = window as Handover;
  const start = handover[handoverKey];
  if (start === undefined) {
    throw new Error("the page lacks its planner");
  }
  delete handover[handoverKey];
  return start;
}
