// The package's one entry point: an async factory that loads the WebAssembly module and
// gives its functions.
//
//     import createZelkrin from "zelkrin";
//     const z = await createZelkrin();
//     const m = z.buildMesh(z.grow(seed, generation), { scale: 1, detail: 64 });
import createZelkrinModule from "./zelkrin_wasm.mjs";

const isNode = typeof process === "object" && typeof process.versions?.node === "string";

// The module is built for the web, where it fetches its .wasm beside it; in Node it is
// handed the bytes, which it cannot fetch from a file URL.
async function nodeWasmBinary() {
  const { readFile } = await import("node:fs/promises");
  return readFile(new URL("./zelkrin_wasm.wasm", import.meta.url));
}

export default async function createZelkrin(options = {}) {
  const settings = { ...options };
  if (isNode && !settings.wasmBinary) settings.wasmBinary = await nodeWasmBinary();
  const module = await createZelkrinModule(settings);
  return Object.freeze({
    grow: (seed, generation) => module.grow(seed, generation),
    buildMesh: (toadstool, meshOptions) => module.buildMesh(toadstool, meshOptions),
    gltfBytes: (mesh, binary = true) => module.gltfBytes(mesh, binary),
    version: () => module.version(),
  });
}
