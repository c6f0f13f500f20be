// The package's one entry point: an async factory that loads the WebAssembly module and
// gives its functions.
//
//     import createZelkrin from "zelkrin";
//     const z = await createZelkrin();
//     const m = z.buildMesh(z.grow(seed, generation), { scale: 1, detail: 64 });
//     const red = z.grow(seed, 1, { capColor: "#c8102e", spotCount: 7 });
import createZelkrinModule from "./zelkrin_wasm.mjs";

const isNode = typeof process === "object" && typeof process.versions?.node === "string";

// The module is built for the web, where it fetches its .wasm beside it; in Node it is
// handed the bytes, which it cannot fetch from a file URL.
async function nodeWasmBinary() {
  const { readFile } = await import("node:fs/promises");
  return readFile(new URL("./zelkrin_wasm.wasm", import.meta.url));
}

// The traits set, as the module reads them: JSON of a plain object, or none.
function traitsText(traits) {
  if (traits === undefined || traits === null) return undefined;
  if (typeof traits !== "object" || Array.isArray(traits)) {
    throw new TypeError("traits must be an object of traits, as { capColor: \"#c8102e\" }");
  }
  return JSON.stringify(traits, (key, value) =>
    typeof value === "number" && !Number.isFinite(value) ? String(value) : value);
}

export default async function createZelkrin(options = {}) {
  const settings = { ...options };
  if (isNode && !settings.wasmBinary) settings.wasmBinary = await nodeWasmBinary();
  const module = await createZelkrinModule(settings);
  // Each value that grow gives holds its grown toadstool in the module, so that buildMesh
  // need not grow it again (which takes time in proportion to the generation); it is freed
  // once the value is collected, so there is still nothing to free. A toadstool of the
  // caller's own ({ seed, generation }) is grown again.
  const grown = new WeakMap();
  const release = new FinalizationRegistry((handle) => handle.delete());
  function grow(seed, generation, traits) {
    const handle = module.grow(seed, generation, traitsText(traits));
    const set = traits === undefined || traits === null ? {} : structuredClone(traits);
    const toadstool = Object.freeze({ ...module.describe(handle), traits: Object.freeze(set) });
    grown.set(toadstool, handle);
    release.register(toadstool, handle);
    return toadstool;
  }
  // The grown toadstool that a call takes: the one a value of grow's holds, or one grown for
  // a caller's own { seed, generation } and freed when the call is done.
  function withGrown(toadstool, call) {
    const held = grown.get(toadstool);
    if (held) return call(held);
    if (typeof toadstool !== "object" || toadstool === null) {
      throw new TypeError("the toadstool must be what grow returns");
    }
    const handle = module.grow(toadstool.seed, toadstool.generation, traitsText(toadstool.traits));
    try {
      return call(handle);
    } finally {
      handle.delete();
    }
  }
  const buildMesh = (toadstool, meshOptions) =>
    withGrown(toadstool, (handle) => module.buildMesh(handle, meshOptions));
  const gltfLodBytes = (toadstool, details, lodOptions) =>
    withGrown(toadstool, (handle) => module.gltfLodBytes(handle, details, lodOptions));
  const traitsOf = (toadstool) => withGrown(toadstool, (handle) => JSON.parse(module.traitsOf(handle)));
  return Object.freeze({
    grow,
    traitsOf,
    traitRanges: () => JSON.parse(module.traitRanges()),
    presets: () => JSON.parse(module.presets()),
    buildMesh,
    gltfBytes: (mesh, binary = true) => module.gltfBytes(mesh, binary),
    gltfLodBytes,
    version: () => module.version(),
  });
}
