// Writes the web package's files for each case given, as the exporter would for the same
// options, into a folder.
//   node web_files.mjs PACKAGE_DIR OUT_DIR CASES_JSON
// CASES_JSON: [{"file": "a.glb", "seed": 5, "generation": 1, "traits": {...},
//               "detail": 64 | "lods": [256, 64, 16], "scale": 1}]; a file's extension
//               says whether it is binary.
import { writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import path from "node:path";

const [packageDir, out, casesJson] = process.argv.slice(2);
const { default: createZelkrin } = await import(pathToFileURL(path.join(packageDir, "index.js")).href);
const z = await createZelkrin();
for (const c of JSON.parse(casesJson)) {
  const t = z.grow(c.seed, c.generation, c.traits);
  const binary = c.file.endsWith(".glb");
  const bytes = c.lods
    ? z.gltfLodBytes(t, c.lods, { scale: c.scale, binary })
    : z.gltfBytes(z.buildMesh(t, { scale: c.scale, detail: c.detail }), binary);
  writeFileSync(path.join(out, c.file), bytes);
}
