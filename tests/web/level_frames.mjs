// Shows files in the package's page in headless Chromium at several zooms and reports, for
// each file and zoom, how its frame differs from the first file's at the same zoom: the
// pixels either frame covers, those off by more than 16/255 in a channel, those that one
// frame covers and the other does not (the outline's difference) and the farthest of them
// from the first frame's outline in steps of a pixel, the length of that outline, and the
// level of detail the page names and the triangles it drew.
//   node level_frames.mjs NODE_MODULES CHROMIUM PAGE_URL JOB_JSON
// JOB_JSON: {"files": ["/finest.glb", "/levels.glb", ...], "zooms": [0.5, 1, 3, ...],
//            "turn": [dx, dy]}   (an optional left drag before the zooms, in pixels)
// Prints JSON: {"frames": [{"file", "zoom", "level", "triangles", "covered", "differing",
//                           "outline", "deepest", "edge"}], "errors"}.
import { createRequire } from "node:module";
import path from "node:path";

const [modules, executable, url, jobJson] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), "index.js"));
const { chromium } = require("playwright-core");
const job = JSON.parse(jobJson);

const browser = await chromium.launch({
  executablePath: executable,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
         "--no-sandbox"],
});
const errors = [];

async function nextFrame(page, action) {
  const before = await page.locator("#frame").getAttribute("data-frames");
  await action();
  await page.waitForFunction((seen) => document.getElementById("frame").dataset.frames !== seen,
                             before);
}

// The frame's pixels, RGBA, and the level named beside the fields.
async function frame(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("frame");
    const copy = Object.assign(document.createElement("canvas"),
                               { width: canvas.width, height: canvas.height });
    const context = copy.getContext("2d");
    context.drawImage(canvas, 0, 0);
    const { data } = context.getImageData(0, 0, copy.width, copy.height);
    return { pixels: Array.from(data), level: document.getElementById("level").textContent,
             triangles: Number(canvas.dataset.triangles) };
  });
}

// Each zoom's frame of a file, reached by the wheel from the page's first zoom, 3.
async function framesOf(file) {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 }, deviceScaleFactor: 1 });
  page.on("pageerror", (error) => errors.push(`${file}: ${error}`));
  await page.goto(`${url}?glb=${encodeURIComponent(file)}`);
  await page.waitForSelector("body[data-ready=true]", { timeout: 60000 });
  const box = await page.locator("#frame").boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  if (job.turn) {
    await nextFrame(page, async () => {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + job.turn[0], y - job.turn[1], { steps: 4 });
      await page.mouse.up();
    });
  }
  await page.mouse.move(x, y);
  let zoom = 3;
  const frames = [];
  for (const wanted of job.zooms) {
    if (wanted !== zoom) {
      // The wheel zooms by 0.01 for each tenth of its delta, up for a negative one.
      await nextFrame(page, () => page.mouse.wheel(0, Math.round((zoom - wanted) * 1000)));
      zoom = wanted;
    }
    frames.push({ zoom, ...(await frame(page)) });
  }
  await page.close();
  return frames;
}

// How far each pixel lies from the nearest pixel that `lit` says differently of, in
// pixels (Manhattan steps), for the pixels of `inside` only.
function depths(lit, width, height) {
  const depth = new Int32Array(width * height).fill(-1);
  let front = [];
  for (let i = 0; i < lit.length; ++i) {
    const x = i % width;
    const y = (i - x) / width;
    const edge = [[x - 1, y], [x + 1, y], [x, y - 1], [x, y + 1]].some(
      ([u, v]) => u >= 0 && v >= 0 && u < width && v < height && lit[v * width + u] !== lit[i]);
    if (edge) {
      depth[i] = 1;
      front.push(i);
    }
  }
  for (let d = 2; front.length; ++d) {
    const next = [];
    for (const i of front) {
      const x = i % width;
      for (const j of [x > 0 ? i - 1 : -1, x < width - 1 ? i + 1 : -1, i - width, i + width]) {
        if (j >= 0 && j < lit.length && depth[j] < 0 && lit[j] === lit[i]) {
          depth[j] = d;
          next.push(j);
        }
      }
    }
    front = next;
  }
  return depth;
}

function compared(frame, reference, width, height) {
  const [a, b] = [frame.pixels, reference.pixels];
  const litOf = (p) => Uint8Array.from({ length: p.length / 4 },
                                       (_, k) => Math.max(p[4 * k], p[4 * k + 1], p[4 * k + 2]) > 0);
  const [here, there] = [litOf(a), litOf(b)];
  const depth = depths(there, width, height);
  let differing = 0, covered = 0, outline = 0, deepest = 0, edge = 0;
  for (let k = 0; k < here.length; ++k) {
    const i = 4 * k;
    if (here[k] || there[k]) ++covered;
    if (there[k] && depth[k] === 1) ++edge;
    if (here[k] !== there[k]) {
      ++outline;
      deepest = Math.max(deepest, depth[k]);
    }
    const off = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]),
                         Math.abs(a[i + 2] - b[i + 2]));
    if (off > 16) ++differing;
  }
  return { differing, covered, outline, deepest, edge };
}

const reference = await framesOf(job.files[0]);
const report = [];
for (const file of job.files) {
  const frames = file === job.files[0] ? reference : await framesOf(file);
  frames.forEach((f, k) => report.push({ file, zoom: f.zoom, level: f.level, triangles: f.triangles,
                                         ...compared(f, reference[k], 640, 480) }));
}
await browser.close();
console.log(JSON.stringify({ frames: report, errors }));
