// What the web package gives and refuses, as JSON: the types of a mesh's arrays, and the
// error each bad call throws.
//   node web_api.mjs PACKAGE_DIR
import { pathToFileURL } from "node:url";
import path from "node:path";

const { default: createZelkrin } = await import(
  pathToFileURL(path.join(process.argv[2], "index.js")).href);
const z = await createZelkrin();

function thrown(call) {
  try {
    call();
    return null;
  } catch (error) {
    return { type: error?.constructor?.name, isError: error instanceof Error, message: String(error?.message ?? error) };
  }
}

const t = z.grow(4294967295, 3);
const mesh = z.buildMesh(t, { scale: 2, detail: 16 });
const glb = z.gltfBytes(mesh, true);
const gltf = z.gltfBytes(mesh, false);
console.log(JSON.stringify({
  version: z.version(),
  toadstool: t,
  parts: mesh.parts.map((p) => ({
    name: p.name,
    color: p.color,
    types: [p.positions, p.normals, p.uvs, p.indices].map((a) => a.constructor.name),
    vertices: p.positions.length / 3,
    uvs: p.uvs.length / 2,
    triangles: p.indices.length / 3,
  })),
  glb: { type: glb.constructor.name, magic: String.fromCharCode(...glb.slice(0, 4)) },
  gltf: String.fromCharCode(...gltf.slice(0, 1)),
  defaults: z.buildMesh(z.grow(7, 1)).parts.map((p) => p.indices.length / 3),
  // A toadstool that grow gave and one of the caller's own make the same mesh.
  heldIsPlain: JSON.stringify(z.gltfBytes(z.buildMesh(t, { detail: 16 }), true)) ===
    JSON.stringify(z.gltfBytes(z.buildMesh({ seed: 4294967295, generation: 3 }, { detail: 16 }), true)),
  frozen: Object.isFrozen(t),
  traits: z.grow(5, 1, { spotCount: 2, stemColor: "#102030" }).traits,
  traitsOfSpots: z.traitsOf(z.grow(5, 1, { spotCount: 2 })).spots.length,
  // The toadstool's own traits grow it again on another seed: the same mesh.
  traitsAgain: JSON.stringify(Array.from(z.buildMesh(z.grow(9, 1, z.traitsOf(t))).parts[0].positions)) ===
    JSON.stringify(Array.from(z.buildMesh(t).parts[0].positions)),
  presetNames: Object.keys(z.presets()),
  errors: {
    "seed -1": thrown(() => z.grow(-1, 1)),
    "seed 2^32": thrown(() => z.grow(4294967296, 1)),
    "seed 1.5": thrown(() => z.grow(1.5, 1)),
    "seed text": thrown(() => z.grow("5", 1)),
    "seed BigInt": thrown(() => z.grow(5n, 1)),
    "generation 0": thrown(() => z.grow(5, 0)),
    "generation 1.5": thrown(() => z.grow(5, 1.5)),
    "no generation": thrown(() => z.grow(5)),
    "generation NaN": thrown(() => z.grow(5, NaN)),
    "detail as text": thrown(() => z.buildMesh(t, { detail: "64" })),
    "detail 7": thrown(() => z.buildMesh(t, { detail: 7 })),
    "options a number": thrown(() => z.buildMesh(t, 128)),
    "an unknown option": thrown(() => z.buildMesh(t, { detial: 128 })),
    "scale 0": thrown(() => z.buildMesh(t, { scale: 0 })),
    "scale BigInt": thrown(() => z.buildMesh(t, { scale: 2n })),
    "origin middle": thrown(() => z.buildMesh(t, { origin: "middle" })),
    "no toadstool": thrown(() => z.buildMesh(null)),
    "a toadstool of the caller's with a generation 0": thrown(() => z.buildMesh({ seed: 5, generation: 0 })),
    "levels coarsest first": thrown(() => z.gltfLodBytes(t, [16, 64])),
    "a level's detail 7": thrown(() => z.gltfLodBytes(t, [64, 7])),
    "details a number": thrown(() => z.gltfLodBytes(t, 64)),
    "binary as text": thrown(() => z.gltfLodBytes(t, [64, 16], { binary: "no" })),
    "gltfBytes binary as text": thrown(() => z.gltfBytes(mesh, "no")),
    "trait out of range": thrown(() => z.grow(5, 1, { capWidth: 12 })),
    "trait unknown": thrown(() => z.grow(5, 1, { capWidht: 9 })),
    "trait NaN": thrown(() => z.grow(5, 1, { capWidth: NaN })),
    "trait as text": thrown(() => z.grow(5, 1, { spotCount: "3" })),
    "trait BigInt": thrown(() => z.grow(5, 1, { capWidth: 9n })),
    "trait colour": thrown(() => z.grow(5, 1, { capColor: "red" })),
    "trait colour a number": thrown(() => z.grow(5, 1, { capColor: 0xc8102e })),
    "a spot's size as text": thrown(() => z.grow(5, 1, { spots: [{ size: "2" }] })),
    "traits an array": thrown(() => z.grow(5, 1, [1])),
    "traits a Map": thrown(() => z.grow(5, 1, new Map([["spotCount", 2]]))),
    "an index past the vertices": thrown(() => {
      const bad = z.buildMesh(t, { detail: 8 });
      bad.parts[0].indices[0] = 1e6;
      z.gltfBytes(bad, true);
    }),
    "a part left out": thrown(() => z.gltfBytes({ ...mesh, parts: [undefined] })),
    "positions as text": thrown(() => z.gltfBytes({ ...mesh, parts: [{ ...mesh.parts[0], positions: "abc" }] })),
    "indices of a length past memory": thrown(() =>
      z.gltfBytes({ ...mesh, parts: [{ ...mesh.parts[0], indices: { length: 1e12 } }] })),
    "an index of -1": thrown(() => z.gltfBytes({ ...mesh, parts: [{ ...mesh.parts[0], indices: [0, 1, -1] }] })),
  },
}));
