// Opens the package's page in headless Chromium and saves its canvas, at 640 x 480, for
// each step given: the page at a seed and generation, then keys and drags.
//   node page_frames.mjs NODE_MODULES CHROMIUM URL OUT_DIR STEPS_JSON
// STEPS_JSON: [{"name": "first"}, {"name": "next", "key": "r"},
//              {"name": "turned", "drag": [dx, dy]}, {"name": "zoomed", "drag": [dx, dy], "button": "right"},
//              {"name": "other", "visit": "glb=/other.glb"},   (the page again, at another query)
//              {"name": "wide", "set": ["#trait-capWidth", "10"]}]   (a control moved to a value)
// Prints JSON: each step's name, the page's seed, generation and traits, and its file.
import { createRequire } from "node:module";
import { writeFileSync } from "node:fs";
import path from "node:path";

const [modules, executable, url, out, stepsJson] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), "index.js"));
const { chromium } = require("playwright-core");

// WebGL without a GPU: SwiftShader, which Chromium brings.
const browser = await chromium.launch({
  executablePath: executable,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
         "--no-sandbox"],
});
const page = await browser.newPage({ viewport: { width: 800, height: 600 }, deviceScaleFactor: 1 });
const errors = [];
page.on("pageerror", (error) => errors.push(String(error)));
page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
await page.goto(url);
await page.waitForSelector("body[data-ready=true]", { timeout: 60000 });
const canvas = page.locator("#frame");
const box = await canvas.boundingBox();
const report = [];
for (const step of JSON.parse(stepsJson)) {
  if (step.visit) {
    await page.goto(new URL(`?${step.visit}`, url).href);
    await page.waitForSelector("body[data-ready=true]", { timeout: 60000 });
  }
  const frames = await canvas.getAttribute("data-frames");
  if (step.key) await page.keyboard.press(step.key);
  if (step.set) {
    await page.locator(step.set[0]).evaluate((control, value) => {
      if (control.type === "checkbox") control.checked = value === "on";
      else control.value = value;
      control.dispatchEvent(new Event(control.type === "checkbox" ? "change" : "input",
                                      { bubbles: true }));
      control.dispatchEvent(new Event("change", { bubbles: true }));
    }, step.set[1]);
  }
  if (step.drag) {
    const button = step.button ?? "left";
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    await page.mouse.move(x, y);
    await page.mouse.down({ button });
    await page.mouse.move(x + step.drag[0], y - step.drag[1], { steps: 4 });
    await page.mouse.up({ button });
  }
  if (step.key || step.drag || step.set) {
    await page.waitForFunction((before) => document.getElementById("frame").dataset.frames !== before,
                               frames);
  }
  const pixels = await page.evaluate(() => document.getElementById("frame").toDataURL("image/png"));
  const file = path.join(out, `${step.name}.png`);
  writeFileSync(file, Buffer.from(pixels.split(",")[1], "base64"));
  const address = new URL(page.url());
  report.push({ name: step.name, file, seed: address.searchParams.get("seed"),
                generation: address.searchParams.get("generation"),
                traits: address.searchParams.get("traits"),
                status: await page.locator("#status").textContent() });
}
await browser.close();
console.log(JSON.stringify({ steps: report, errors }));
