// Many failing calls of each kind that the module itself refuses, with good toadstools grown
// and let go between them, then a good call: its bytes must be those of the same call
// before. Prints JSON: for each kind, how many calls threw an Error and what the first one
// said; and whether the good call's bytes stayed the same.
//   node --expose-gc failing_calls.mjs PACKAGE_DIR CALLS
import { createHash } from "node:crypto";
import { pathToFileURL } from "node:url";
import path from "node:path";

const { default: createZelkrin } = await import(
  pathToFileURL(path.join(process.argv[2], "index.js")).href);
const calls = Number(process.argv[3]);
const z = await createZelkrin();
const t = z.grow(1797933600, 2, { spotCount: 7 });
const digest = () =>
  createHash("sha256").update(z.gltfLodBytes(t, [64, 16])).update(z.gltfBytes(z.buildMesh(t))).digest("hex");
const before = digest();
const bad = z.buildMesh(t, { detail: 8 });
bad.parts[0].indices[0] = 1e6;
const kinds = {
  "a trait out of range": () => z.grow(5, 1, { capWidth: 12 }),
  "an unknown trait": () => z.grow(5, 1, { capWidht: 9 }),
  "one level": () => z.gltfLodBytes(t, [64]),
  "levels coarsest first": () => z.gltfLodBytes(t, [16, 64]),
  "an index past the vertices": () => z.gltfBytes(bad, true),
  "a caller's toadstool with a trait out of range": () =>
    z.buildMesh({ seed: 5, generation: 1, traits: { spotCount: 13 } }),
};
const report = {};
for (const [name, call] of Object.entries(kinds)) {
  report[name] = { errors: 0, first: null };
  for (let i = 0; i < calls; ++i) {
    try {
      call();
    } catch (error) {
      if (error instanceof Error) report[name].errors += 1;
      report[name].first ??= `${error?.constructor?.name}: ${error?.message ?? error}`;
    }
    // Good toadstools let go of, whose handles the finalizer frees meanwhile.
    if (i % 1000 === 0) {
      z.grow(i, 1);
      globalThis.gc?.();
      await new Promise((resolve) => setImmediate(resolve));
    }
  }
}
console.log(JSON.stringify({ kinds: report, same: digest() === before }));
