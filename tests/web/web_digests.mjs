// The SHA-256 of the web package's .glb for each case read from standard input, one
// "SEED GENERATION DETAIL SCALE [TRAITS]" a line (DETAIL a list for levels of detail, TRAITS
// the rest of the line, a JSON object), as library_digests gives the native library's.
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
  const [seed, generation, detailText, scale, ...rest] = line.trim().split(/\s+/);
  const details = detailText.split(",").map(Number);
  const traits = rest.length ? JSON.parse(rest.join(" ")) : undefined;
  const t = z.grow(Number(seed), Number(generation), traits);
  const glb = details.length > 1
    ? z.gltfLodBytes(t, details, { scale: Number(scale) })
    : z.gltfBytes(z.buildMesh(t, { scale: Number(scale), detail: details[0] }), true);
  console.log(createHash("sha256").update(glb).digest("hex"));
}
