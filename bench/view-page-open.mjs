#!/usr/bin/env node
// How long the page of `morvek view` takes to open in headless Chromium with 1,000,000
// fixes: from the start of navigation to the page's first complete drawing (map, tracks,
// chart), the median of a few fresh loads. Beside it, the raw baseline of the same run:
// a page of the same size that only decodes its base64 data, the least any page holding
// those bytes costs. The goal is under 3 s.
//
//   node bench/view-page-open.mjs [--morvek build/tools/morvek] [--fixes 1000000] [--rounds 3]
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { angle, launchBrowser, sentence, skipReason } from "../tests/web/support.mjs";

const options = { morvek: "build/tools/morvek", fixes: "1000000", rounds: "3", dir: "build/bench-view" };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
process.env.MORVEK_COMMAND = resolve(options.morvek);
const why = skipReason();
if (why) {
  console.log(`view-page-open: skipped: ${why}`);
  process.exit(0);
}
const fixes = Number(options.fixes), rounds = Number(options.rounds);
mkdirSync(options.dir, { recursive: true });

// A drive at 1 Hz, wandering and changing speed, day after day.
const log = join(options.dir, `drive-${fixes}.nmea`);
let chunks = [], lat = 35.78, lon = -78.64, heading = 0, speed = 20;
const start = Date.UTC(2024, 7, 1, 0, 0, 0);
for (let i = 0; i < fixes; i++) {
  heading += Math.sin(i / 97) * 3 + Math.cos(i / 1301) * 2;
  speed = Math.max(0, 25 + 20 * Math.sin(i / 613) + 5 * Math.sin(i / 37));
  const step = (speed * 1852) / 3600 / 111320;
  lat += step * Math.cos((heading * Math.PI) / 180);
  lon += (step * Math.sin((heading * Math.PI) / 180)) / Math.cos((lat * Math.PI) / 180);
  const t = new Date(start + i * 1000);
  const hms = [t.getUTCHours(), t.getUTCMinutes(), t.getUTCSeconds()].map((v) => String(v).padStart(2, "0")).join("");
  const dmy = [t.getUTCDate(), t.getUTCMonth() + 1, t.getUTCFullYear() % 100].map((v) => String(v).padStart(2, "0")).join("");
  chunks.push(sentence(`GPRMC,${hms}.00,A,${angle(lat, true)},${angle(lon, false)},${speed.toFixed(1)},${(((heading % 360) + 360) % 360).toFixed(1)},${dmy},,,A`) + "\r\n");
}
writeFileSync(log, chunks.join(""));
chunks = null;
const page = join(options.dir, `drive-${fixes}.html`);
const made = Date.now();
execFileSync(process.env.MORVEK_COMMAND, ["view", log, "-o", page], { stdio: ["ignore", "ignore", "inherit"] });
const writeSeconds = (Date.now() - made) / 1000;

// The raw baseline: the same base64 bytes in a page whose only script decodes them.
const html = readFileSync(page, "utf8");
const data = html.slice(html.indexOf('<script type="application/octet-stream"'), html.indexOf("</script>", html.indexOf('id="morvek-data"')) + 9);
const raw = join(options.dir, `raw-${fixes}.html`);
writeFileSync(raw, `<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>${data}<script>
const t = document.getElementById("morvek-data").textContent, s = atob(t.replace(/\\s/g, "")), b = new Uint8Array(s.length);
for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);
window.morvekPage = { ready: true, bytes: b.length };
</script></body></html>`);

const browser = await launchBrowser();
async function open(file) {
  const tab = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const began = Date.now();
  await tab.goto(pathToFileURL(resolve(file)).href, { timeout: 60000 });
  await tab.waitForFunction(() => window.morvekPage?.ready, null, { timeout: 60000, polling: 20 });
  const seconds = (Date.now() - began) / 1000;
  await tab.close();
  return seconds;
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const pageTimes = [], rawTimes = [];
for (let r = 0; r < rounds; r++) {
  // Alternate which goes first, so that a loaded machine's drift touches both alike.
  if (r % 2 === 0) { pageTimes.push(await open(page)); rawTimes.push(await open(raw)); }
  else { rawTimes.push(await open(raw)); pageTimes.push(await open(page)); }
}
await browser.close();
const mb = (f) => (statSync(f).size / 1048576).toFixed(1);
console.log(`view-page-open: ${fixes} fixes; morvek view wrote ${mb(page)} MiB in ${writeSeconds.toFixed(2)} s`);
console.log(`  page opens in       ${median(pageTimes).toFixed(2)} s (median of ${rounds}: ${pageTimes.map((t) => t.toFixed(2)).join(", ")}) goal < 3 s: ${median(pageTimes) < 3 ? "met" : "NOT met"}`);
console.log(`  raw baseline        ${median(rawTimes).toFixed(2)} s (the same bytes, decoded only; ${mb(raw)} MiB)`);
console.log(`  ratio page / raw    ${(median(pageTimes) / median(rawTimes)).toFixed(2)}`);
