// The package's one entry point: an async factory that loads the WebAssembly module and
// gives its functions.
//
//     import createZelkrin from "zelkrin";
//     const z = await createZelkrin();
//     const m = z.buildMesh(z.grow(seed, generation), { scale: 1, detail: 64 });
//     const red = z.grow(seed, 1, { capColor: "#c8102e", spotCount: 7 });
//
// This is the package's edge: every argument is checked here, before the module sees it,
// and every refusal is thrown here, once, as a TypeError (not of the kind asked for) or a
// RangeError (of the kind, but not a value the library takes), its message naming the
// function and the argument in the exporter's words. The module is handed only values of
// the types it takes, and returns its own refusals rather than throwing them (see
// bindings.cpp), so that a failing call leaves the module as it was.
import createZelkrinModule from "./zelkrin_wasm.mjs";

const isNode = typeof process === "object" && typeof process.versions?.node === "string";

// The module is built for the web, where it fetches its .wasm beside it; in Node it is
// handed the bytes, which it cannot fetch from a file URL.
async function nodeWasmBinary() {
  const { readFile } = await import("node:fs/promises");
  return readFile(new URL("./zelkrin_wasm.wasm", import.meta.url));
}

// What a value is, as a message says what was given instead: "a string", "an array", "a Map".
function described(value) {
  if (value === undefined) return "left out";
  if (value === null) return "null";
  if (Array.isArray(value)) return "an array";
  const type = typeof value;
  if (type === "object") {
    const name = Object.getPrototypeOf(value)?.constructor?.name;
    return name && name !== "Object" ? `a ${name}` : "an object";
  }
  return /^[aeiou]/.test(type) ? `an ${type}` : `a ${type}`;
}

function isPlainObject(value) {
  if (typeof value !== "object" || value === null) return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

function refuse(Kind, call, message) {
  throw new Kind(`${call}: ${message}`);
}

// The module's { value } or its refusal, thrown.
function valueOf(outcome) {
  if ("error" in outcome) {
    throw new (outcome.kind === "RangeError" ? RangeError : Error)(outcome.error);
  }
  return outcome.value;
}

export default async function createZelkrin(options = {}) {
  const settings = { ...options };
  if (isNode && !settings.wasmBinary) settings.wasmBinary = await nodeWasmBinary();
  const module = await createZelkrinModule(settings);
  const limits = module.limits();
  const ranges = JSON.parse(module.traitRanges());
  const numberTraits = new Set(Object.keys(ranges).filter((name) => name !== "spots"));
  const spotMembers = new Set(Object.keys(ranges.spots));
  const colorTraits = new Set(module.colorTraitNames());

  // A whole number in [low, high].
  function wholeNumber(call, name, value, [low, high]) {
    const range = `a whole number from ${low} to ${high}`;
    if (typeof value !== "number") refuse(TypeError, call, `${name} must be ${range}, not ${described(value)}`);
    if (!(Number.isInteger(value) && value >= low && value <= high)) {
      refuse(RangeError, call, `${name} must be ${range}, not ${value}`);
    }
    return value;
  }

  function scaleOf(call, value) {
    const range = `a number from ${limits.scaleText}`;
    if (typeof value !== "number") refuse(TypeError, call, `scale must be ${range}, not ${described(value)}`);
    if (!(value >= limits.scale[0] && value <= limits.scale[1])) {
      refuse(RangeError, call, `scale must be ${range}, not ${value}`);
    }
    return value;
  }

  function booleanOf(call, name, value) {
    if (typeof value !== "boolean") refuse(TypeError, call, `${name} must be true or false, not ${described(value)}`);
    return value;
  }

  // True for "centre", false for "foot".
  function centreOf(call, value) {
    const wanted = 'origin must be "foot" or "centre"';
    if (typeof value !== "string") refuse(TypeError, call, `${wanted}, not ${described(value)}`);
    if (value !== "foot" && value !== "centre") refuse(RangeError, call, `${wanted}, not ${JSON.stringify(value)}`);
    return value === "centre";
  }

  // An options object's members, each one of those named, with its default where left out.
  function optionsOf(call, given, defaults) {
    const names = Object.keys(defaults);
    if (given === undefined) return { ...defaults };
    if (!isPlainObject(given)) {
      refuse(TypeError, call, `the options must be an object of ${names.join(", ")}, not ${described(given)}`);
    }
    for (const name of Object.keys(given)) {
      if (!names.includes(name)) refuse(TypeError, call, `unknown option ${name}; the options are ${names.join(", ")}`);
    }
    const out = { ...defaults };
    for (const name of names) if (given[name] !== undefined) out[name] = given[name];
    return out;
  }

  // The kinds of the traits set, which the library's JSON reader cannot tell apart from a
  // JavaScript value; their ranges, names and forms are the library's to check.
  function checkNumber(call, name, value) {
    if (typeof value !== "number") refuse(TypeError, call, `${name} must be a number, not ${described(value)}`);
    if (!Number.isFinite(value)) refuse(RangeError, call, `${name} must be a finite number, not ${value}`);
  }

  function checkSpots(call, spots) {
    if (!Array.isArray(spots)) refuse(TypeError, call, `spots must be an array of spots, not ${described(spots)}`);
    spots.forEach((spot, k) => {
      if (spot === null) return;
      if (!isPlainObject(spot)) {
        refuse(TypeError, call, `spots[${k}] must be an object of ${[...spotMembers].join(" and ")}, not ${described(spot)}`);
      }
      for (const [member, value] of Object.entries(spot)) {
        if (spotMembers.has(member) && value !== undefined) checkNumber(call, `spots[${k}].${member}`, value);
      }
    });
  }

  function checkTrait(call, name, value) {
    if (numberTraits.has(name)) checkNumber(call, name, value);
    if (colorTraits.has(name)) {
      const isColour = typeof value === "string" ||
        (Array.isArray(value) && value.length === 3 && value.every((c) => typeof c === "number"));
      if (!isColour) {
        refuse(TypeError, call, `${name} must be a colour as "#rrggbb" or [r, g, b], not ${described(value)}`);
      }
    }
    if (name === "spots") checkSpots(call, value);
  }

  // The traits set as JSON for the module, or "" for none.
  function traitsText(call, traits) {
    if (traits === undefined || traits === null) return "";
    if (!isPlainObject(traits)) {
      refuse(TypeError, call, `traits must be a plain object of traits, as { capColor: "#c8102e" }, not ${described(traits)}`);
    }
    for (const [name, value] of Object.entries(traits)) {
      if (value !== undefined) checkTrait(call, name, value);
    }
    return JSON.stringify(traits);
  }

  function grownHandle(call, seed, generation, traits) {
    const s = wholeNumber(call, "seed", seed, limits.seed);
    const g = wholeNumber(call, "generation", generation, limits.generation);
    const text = traitsText(call, traits);
    return { handle: valueOf(module.grow(s, g, text)), text };
  }

  function deepFrozen(value) {
    if (typeof value === "object" && value !== null) Object.values(value).forEach(deepFrozen);
    return Object.freeze(value);
  }

  // Each value that grow gives holds its grown toadstool in the module, so that buildMesh
  // need not grow it again (which takes time in proportion to the generation); it is freed
  // once the value is collected, so there is still nothing to free. A toadstool of the
  // caller's own ({ seed, generation, traits }) is grown again.
  const grown = new WeakMap();
  const release = new FinalizationRegistry((handle) => handle.delete());
  function grow(seed, generation, traits) {
    const { handle, text } = grownHandle("grow", seed, generation, traits);
    const set = deepFrozen(text ? JSON.parse(text) : {});
    const toadstool = Object.freeze({ ...module.describe(handle), traits: set });
    grown.set(toadstool, handle);
    release.register(toadstool, handle);
    return toadstool;
  }

  // The grown toadstool that a call takes, and the traits it was grown with: the one a value
  // of grow's holds, or one grown for a caller's own { seed, generation, traits } and freed
  // when the call is done.
  function withGrown(call, toadstool, use) {
    const held = grown.get(toadstool);
    if (held) return use(held, toadstool.traits);
    if (!isPlainObject(toadstool)) {
      refuse(TypeError, call, `the toadstool must be what grow returns, not ${described(toadstool)}`);
    }
    const { handle, text } = grownHandle(call, toadstool.seed, toadstool.generation, toadstool.traits);
    try {
      return use(handle, text ? JSON.parse(text) : {});
    } finally {
      handle.delete();
    }
  }

  // The mesh carries the traits of its toadstool, which its files record.
  function buildMesh(toadstool, meshOptions) {
    const o = optionsOf("buildMesh", meshOptions, { scale: 1, detail: 64, origin: "foot" });
    const scale = scaleOf("buildMesh", o.scale);
    const detail = wholeNumber("buildMesh", "detail", o.detail, limits.detail);
    const centre = centreOf("buildMesh", o.origin);
    return withGrown("buildMesh", toadstool, (handle, traits) =>
      ({ ...valueOf(module.buildMesh(handle, scale, detail, centre)), traits }));
  }

  // An array of numbers as the module takes it, a `Type` (Float32Array or Uint32Array): as
  // it is, or copied from an array or another typed array whose every element is a number
  // that the type holds.
  function numbers(call, name, value, Type) {
    if (value instanceof Type) return value;
    if (!Array.isArray(value) && !(ArrayBuffer.isView(value) && !(value instanceof DataView))) {
      refuse(TypeError, call, `${name} must be a ${Type.name} or an array of numbers, not ${described(value)}`);
    }
    for (let i = 0; i < value.length; ++i) {
      const v = value[i];
      if (typeof v !== "number") refuse(TypeError, call, `${name}[${i}] must be a number, not ${described(v)}`);
      if (Type === Uint32Array && !(Number.isInteger(v) && v >= 0 && v <= 4294967295)) {
        refuse(RangeError, call, `${name}[${i}] must be a whole number from 0 to 4294967295, not ${v}`);
      }
    }
    return Type.from(value);
  }

  // A caller's mesh as the module takes it, its arrays of the types that the library
  // stores; the library checks the rest (finite positions, unit normals, indices in range).
  function meshParts(call, mesh) {
    if (!isPlainObject(mesh) || !Array.isArray(mesh.parts)) {
      refuse(TypeError, call, `the mesh must be what buildMesh returns, with its parts, not ${described(mesh)}`);
    }
    wholeNumber(call, "the mesh's seed", mesh.seed, limits.seed);
    wholeNumber(call, "the mesh's generation", mesh.generation, [0, 2147483647]);
    return mesh.parts.map((part, k) => {
      const name = `parts[${k}]`;
      if (!isPlainObject(part)) refuse(TypeError, call, `${name} must be a part as buildMesh gives it, not ${described(part)}`);
      if (typeof part.name !== "string") refuse(TypeError, call, `${name}.name must be a string, not ${described(part.name)}`);
      const color = numbers(call, `${name}.color`, part.color, Float32Array);
      if (color.length !== 3) refuse(RangeError, call, `${name}.color must be three numbers, not ${color.length}`);
      return {
        name: part.name,
        color,
        positions: numbers(call, `${name}.positions`, part.positions, Float32Array),
        normals: numbers(call, `${name}.normals`, part.normals, Float32Array),
        uvs: part.uvs === undefined ? new Float32Array(0) : numbers(call, `${name}.uvs`, part.uvs, Float32Array),
        indices: numbers(call, `${name}.indices`, part.indices, Uint32Array),
      };
    });
  }

  function gltfLodBytes(toadstool, details, lodOptions) {
    const call = "gltfLodBytes";
    if (!Array.isArray(details)) refuse(TypeError, call, `details must be an array of details, finest first, not ${described(details)}`);
    details.forEach((detail, k) => wholeNumber(call, `details[${k}]`, detail, limits.detail));
    const o = optionsOf(call, lodOptions, { scale: 1, origin: "foot", binary: true });
    const scale = scaleOf(call, o.scale);
    const centre = centreOf(call, o.origin);
    const binary = booleanOf(call, "binary", o.binary);
    return withGrown(call, toadstool, (handle) =>
      valueOf(module.gltfLodBytes(handle, details, scale, centre, binary)));
  }

  const traitsOf = (toadstool) =>
    withGrown("traitsOf", toadstool, (handle) => JSON.parse(module.traitsOf(handle)));
  return Object.freeze({
    grow,
    traitsOf,
    traitRanges: () => JSON.parse(module.traitRanges()),
    presets: () => JSON.parse(module.presets()),
    buildMesh,
    gltfBytes: (mesh, binary = true) => {
      const parts = meshParts("gltfBytes", mesh);
      const traits = traitsText("gltfBytes", mesh.traits);
      return valueOf(module.gltfBytes(mesh.seed, mesh.generation, traits, parts,
                                      booleanOf("gltfBytes", "binary", binary)));
    },
    gltfLodBytes,
    version: () => module.version(),
  });
}
