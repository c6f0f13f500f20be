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

// Near the last generation, growing costs most: a mesh of the toadstool that grow gave
// against one of a plain { seed, generation }, which is grown again, as every buildMesh
// did before grow's value held its toadstool. Milliseconds, medians of three.
const late = { seed: 1797933600, generation: 999999 };
function median(call) {
  const runs = [0, 1, 2].map(() => {
    const start = performance.now();
    call();
    return performance.now() - start;
  });
  return runs.sort((a, b) => a - b)[1];
}
const held = z.grow(late.seed, late.generation);
console.log(`generation ${late.generation}: grow ${median(() => z.grow(late.seed, late.generation)).toFixed(1)}` +
            `, buildMesh of grow's value ${median(() => z.buildMesh(held)).toFixed(1)}` +
            `, buildMesh of a plain value ${median(() => z.buildMesh(late)).toFixed(1)}`);
