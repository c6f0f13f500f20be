// Opens lod_scene.html in headless Chromium and reports the levels that its two instances
// draw with the camera at each distance and zoom given.
//   node lod_scene.mjs NODE_MODULES CHROMIUM URL CASES_JSON
// CASES_JSON: [[distance, zoom], ...]. Prints JSON: {"seen": [{whole, scaled}, ...], "errors"}.
import { createRequire } from "node:module";
import path from "node:path";

const [modules, executable, url, casesJson] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), "index.js"));
const { chromium } = require("playwright-core");

const browser = await chromium.launch({
  executablePath: executable,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
         "--no-sandbox"],
});
const page = await browser.newPage();
const errors = [];
page.on("pageerror", (error) => errors.push(String(error)));
page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
await page.goto(url);
await page.waitForSelector("body[data-ready=true]", { timeout: 60000, state: "attached" }).catch((e) => { console.log(JSON.stringify({ seen: [], errors: [...errors, String(e)] })); process.exit(1); });
const seen = [];
for (const [distance, zoom] of JSON.parse(casesJson)) {
  seen.push(await page.evaluate(([d, z]) => window.levelsAt(d, z), [distance, zoom]));
}
await browser.close();
console.log(JSON.stringify({ seen, errors }));
