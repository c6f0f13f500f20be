// The SHA-256 of the web package's .glb for each case read from standard input, one
// "SEED GENERATION DETAIL SCALE" a line, as library_digests gives the native library's.
//   node web_digests.mjs PACKAGE_DIR < cases
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import path from "node:path";

const { default: createZelkrin } = await import(
  pathToFileURL(path.join(process.argv[2], "index.js")).href);
const z = await createZelkrin();
const lines = readFileSync(0, "utf8").split("\n").filter((line) => line.trim());
for (const line of lines) {
  const [seed, generation, detail, scale] = line.trim().split(/\s+/).map(Number);
  const glb = z.gltfBytes(z.buildMesh(z.grow(seed, generation), { scale, detail }), true);
  console.log(createHash("sha256").update(glb).digest("hex"));
}
