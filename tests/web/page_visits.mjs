// Visits the package's page in headless Chromium and reports what each visit leaves: the
// fields, the status line, the address, a download's bytes, what the renderer holds.
//   node page_visits.mjs NODE_MODULES CHROMIUM BASE_URL OUT_DIR VISITS_JSON
// VISITS_JSON: [{"name": ..., "query": "seed=...", "steps": [STEP, ...]}], where a STEP is
//   {"fill": [seedText, generationText]}  types into the fields and presses Show
//   {"key": "r"}                         presses a key
//   {"reload": true}                     loads the page's own address again
//   {"download": true}                   clicks Download and keeps the file
//   {"wheel": deltaY}                    turns the wheel over the frame
//   {"presses": N, "memory": true}       N presses of r in the page, then the JS heap after
//                                        a garbage collection and the renderer's counts
// Prints JSON: for each visit, its name and a report of each step (after it): the fields,
// the status, the level named, the address and its traits, the traits ticked with their
// controls' values.
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import path from "node:path";

const [modules, executable, base, out, visitsJson] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), "index.js"));
const { chromium } = require("playwright-core");

const browser = await chromium.launch({
  executablePath: executable,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
         "--no-sandbox", "--js-flags=--expose-gc", "--enable-precise-memory-info"],
});

async function ready(page) {
  await page.waitForSelector("body[data-ready=true]", { timeout: 60000 });
}

async function seen(page) {
  return page.evaluate(() => ({
    seed: document.getElementById("seed").value,
    generation: document.getElementById("generation").value,
    status: document.getElementById("status").textContent,
    level: document.getElementById("level").textContent,
    address: location.search,
    traits: new URLSearchParams(location.search).get("traits"),
    // The traits whose boxes are ticked, and each one's control.
    set: Object.fromEntries([...document.querySelectorAll("#traits input[type=checkbox]:checked")]
      .map((box) => [box.id.slice("set-".length),
                     document.getElementById(`trait-${box.id.slice("set-".length)}`).value])),
    frames: Number(document.getElementById("frame").dataset.frames ?? 0),
  }));
}

async function step(page, s, index) {
  const report = {};
  if (s.fill) {
    await page.fill("#seed", s.fill[0]);
    await page.fill("#generation", s.fill[1]);
    await page.click("button[type=submit]");
  }
  if (s.key) {
    await page.locator("#frame").focus();
    await page.keyboard.press(s.key);
  }
  if (s.wheel) {
    const frames = await page.locator("#frame").getAttribute("data-frames");
    const box = await page.locator("#frame").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, s.wheel);
    await page.waitForFunction((before) => document.getElementById("frame").dataset.frames !== before,
                               frames);
  }
  if (s.reload) {
    await page.reload();
    await ready(page);
  }
  if (s.download) {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const file = path.join(out, `download-${index}`);
    await download.saveAs(file);
    report.download = { name: download.suggestedFilename(), bytes: readFileSync(file).length, file };
  }
  if (s.presses) {
    // Presses in batches, each let go of before the next, as a user's would be.
    report.memory = await page.evaluate(async (presses) => {
      const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
      const measure = async () => {
        for (let i = 0; i < 3; ++i) {
          gc();
          await settled();
        }
        const frame = document.getElementById("frame").dataset;
        return { heap: performance.memory.usedJSHeapSize, geometries: Number(frame.geometries),
                 programs: Number(frame.programs) };
      };
      const pressed = async (count) => {
        for (let i = 0; i < count; ++i) {
          window.dispatchEvent(new KeyboardEvent("keydown", { key: "r" }));
          if (i % 10 === 9) await settled();
        }
      };
      await pressed(100);
      const early = await measure();
      await pressed(presses - 100);
      return { early, late: await measure() };
    }, s.presses);
  }
  return { ...report, ...(await seen(page)) };
}

const results = [];
const errors = [];
for (const visit of JSON.parse(visitsJson)) {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 }, deviceScaleFactor: 1 });
  page.on("pageerror", (error) => errors.push(`${visit.name}: ${error}`));
  await page.goto(`${base}?${visit.query}`);
  await ready(page);
  const steps = [await seen(page)];
  for (const [i, s] of (visit.steps ?? []).entries()) steps.push(await step(page, s, `${results.length}-${i}`));
  results.push({ name: visit.name, steps });
  await page.close();
}
await browser.close();
console.log(JSON.stringify({ visits: results, errors }));
