// Reads a compressed glTF and the plain one of the same toadstool with gltf-transform,
// meshoptimizer's decoder registered, and prints as JSON how far each decoded position
// (its node's transform applied) lies from the plain one, against the file's tolerance.
//   node decode_compressed.mjs NODE_MODULES COMPRESSED PLAIN
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";

const modules = path.resolve(process.argv[2]);
const load = async (name) => {
  const require = createRequire(path.join(modules, "index.js"));
  return import(pathToFileURL(require.resolve(name)).href);
};
const { NodeIO } = await load("@gltf-transform/core");
const { ALL_EXTENSIONS } = await load("@gltf-transform/extensions");
const { MeshoptDecoder } = await load("meshoptimizer");
await MeshoptDecoder.ready;
const io = new NodeIO().registerExtensions(ALL_EXTENSIONS)
  .registerDependencies({ "meshopt.decoder": MeshoptDecoder });

// Every part's positions in world space, node by node.
async function positions(file) {
  const document = await io.read(file);
  const parts = [];
  for (const node of document.getRoot().listNodes()) {
    const mesh = node.getMesh();
    if (!mesh) continue;
    const m = node.getWorldMatrix();
    const accessor = mesh.listPrimitives()[0].getAttribute("POSITION");
    const values = [];
    for (let i = 0; i < accessor.getCount(); ++i) {
      const [x, y, z] = accessor.getElement(i, []);
      values.push([m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                   m[2] * x + m[6] * y + m[10] * z + m[14]]);
    }
    parts.push({ name: mesh.getName(), values });
  }
  return { parts, extras: document.getRoot().getAsset().extras ?? {},
           extensions: document.getRoot().listExtensionsUsed().map((e) => e.extensionName) };
}

const compressed = await positions(process.argv[3]);
const plain = await positions(process.argv[4]);
let farthest = 0;
let count = 0;
if (compressed.parts.length !== plain.parts.length) throw new Error("the parts differ");
for (const [k, { name, values }] of plain.parts.entries()) {
  const decoded = compressed.parts[k].values;
  if (compressed.parts[k].name !== name || decoded.length !== values.length) {
    throw new Error(`part ${k} (${name}) differs`);
  }
  values.forEach((p, i) => {
    farthest = Math.max(farthest, Math.hypot(p[0] - decoded[i][0], p[1] - decoded[i][1],
                                             p[2] - decoded[i][2]));
    count += 1;
  });
}
console.log(JSON.stringify({ farthest, count, tolerance: compressed.extras.positionTolerance,
                             extensions: compressed.extensions.sort() }));
