// grow + buildMesh at detail 64 in Node through the web package, as mesh_bench times the
// native library: prints the median of ROUNDS rounds of COUNT meshes, in ms a mesh.
//   node web_bench.mjs PACKAGE_DIR [COUNT] [ROUNDS]
import { pathToFileURL } from "node:url";
import path from "node:path";

const { default: createZelkrin } = await import(
  pathToFileURL(path.join(process.argv[2], "index.js")).href);
const count = Number(process.argv[3] ?? 50);
const rounds = Number(process.argv[4] ?? 9);
const z = await createZelkrin();
const times = [];
for (let round = 0; round <= rounds; ++round) {
  const start = performance.now();
  for (let i = 0; i < count; ++i) z.buildMesh(z.grow(1797933600, 1), { detail: 64 });
  if (round > 0) times.push((performance.now() - start) / count);  // the first warms up
}
times.sort((a, b) => a - b);
console.log(times[Math.floor(times.length / 2)].toFixed(3));
