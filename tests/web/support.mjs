// What the page tests share: the built `morvek` command, a folder per test, databases
// filled by importing generated logs (as a user fills one), and Debian's Chromium driven
// by playwright-core (from web/node_modules), started headless with no network of its
// own. Where Chromium or the npm packages are absent, the tests are skipped with a
// message.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const morvekPath = () => process.env.MORVEK_COMMAND;
const webModules = join(here, "..", "..", "web", "node_modules");

function findChromium() {
  if (process.env.MORVEK_CHROMIUM) return process.env.MORVEK_CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(":"))
    for (const name of ["chromium", "chromium-browser", "google-chrome"])
      if (dir && existsSync(join(dir, name))) return join(dir, name);
  return null;
}

// Why the browser tests cannot run here, or null.
export function skipReason() {
  if (!morvekPath() || !existsSync(morvekPath())) return "MORVEK_COMMAND does not name the built morvek";
  if (!findChromium()) return "chromium is not installed (apt install chromium)";
  if (!existsSync(join(webModules, "playwright-core"))) return "web/node_modules is missing (run scripts/bootstrap)";
  return null;
}

// Why Chromium cannot start here, or null: a machine without the user namespaces that
// its sandbox needs (a chroot, some containers) cannot run the tests as a user, and the
// sandbox is left on for users (only root runs without it).
export async function browserSkipReason() {
  const reason = skipReason();
  if (reason) return reason;
  try {
    const browser = await launchBrowser();
    await browser.close();
    return null;
  } catch (e) {
    if (/sandbox/i.test(String(e?.message ?? e)))
      return "Chromium's sandbox cannot start on this machine (no user namespaces: install chromium-sandbox, or run where they are allowed)";
    throw e;
  }
}

export async function launchBrowser() {
  const require = createRequire(join(webModules, "x.js"));
  const { chromium } = require("playwright-core");
  const root = process.getuid?.() === 0;
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !root,  // Chromium refuses to start as root with its sandbox
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
}

export function testFolder(name) {
  const base = process.env.MORVEK_TEST_TMP ?? "/tmp";
  const dir = join(base, "web", name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  return dir;
}

export function morvek(...args) {
  return execFileSync(morvekPath(), args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
}

export function startMorvek(...args) {
  return spawn(morvekPath(), args, { stdio: ["ignore", "pipe", "pipe"] });
}

// An NMEA sentence of `body` with its checksum ("$body*hh", no line end).
export function sentence(body) {
  let sum = 0;
  for (const c of body) sum ^= c.charCodeAt(0);
  return "$" + body + "*" + sum.toString(16).toUpperCase().padStart(2, "0");
}

// A latitude (`latitude` true) or longitude in degrees as NMEA fields: "ddmm.mmmm,N".
export function angle(v, latitude) {
  const a = Math.abs(v), whole = Math.floor(a), minutes = ((a - whole) * 60).toFixed(4).padStart(7, "0");
  return String(whole).padStart(latitude ? 2 : 3, "0") + minutes + "," + (latitude ? (v < 0 ? "S" : "N") : (v < 0 ? "W" : "E"));
}

// A curving walk of `fixes` $GPRMC fixes 10 s apart from `start` seconds after midnight of
// 1 August 2024, speeds cycling through 3..7 knots.
export function curveLog(lat, lon, fixes, step, heading, start = 12 * 3600) {
  let log = "";
  for (let i = 0; i < fixes; i++) {
    const a = ((heading + i * 2) * Math.PI) / 180, t = start + i * 10;
    const hms = [Math.floor(t / 3600), Math.floor(t / 60) % 60, t % 60].map((v) => String(v).padStart(2, "0")).join("");
    log += sentence(`GPRMC,${hms}.00,A,${angle(lat + step * i * Math.cos(a), true)},${angle(lon + step * i * Math.sin(a), false)},${3 + (i % 5)}.0,${heading.toFixed(1)},010824,,,A`) + "\r\n";
  }
  return log;
}

// Three observers around Raleigh, one with a hostile name: their fixes as track points
// and every 9th as a waypoint.
export const Walks = [
  { observer: "ann", lat: 35.78, lon: -78.64, fixes: 60, step: 0.0008, heading: 30 },
  { observer: "bob", lat: 35.79, lon: -78.62, fixes: 50, step: 0.0007, heading: 120 },
  { observer: "<img src=x onerror=alert(1)><script>alert(2)</script>", lat: 35.77, lon: -78.66, fixes: 40, step: 0.0009, heading: 250 },
];

export function importWalk(db, dir, walk, types = [["1", "1"], ["2", "9"]]) {
  const log = join(dir, `walk-${Walks.indexOf(walk)}-${walk.fixes}.nmea`);
  writeFileSync(log, curveLog(walk.lat, walk.lon, walk.fixes, walk.step, walk.heading, walk.start));
  for (const [type, every] of types)
    morvek("import", log, "--db", db, "--observer", walk.observer, "--type", type, "--every", every, "--rules", "0");
  return log;
}

export function walksDatabase(dir) {
  const db = join(dir, "walks.db");
  morvek("db", "init", db);
  for (const w of Walks) importWalk(db, dir, w);
  return db;
}

// The number of events of `type` in the database, from its CSV export.
export function countOfType(db, type) {
  const lines = morvek("export", "--db", db, "--format", "csv").trim().split("\n");
  const header = lines[0].split(",");
  const column = header.indexOf("event_type");
  return lines.slice(1).filter((l) => l.split(",")[column] === String(type)).length;
}

export function screenshotPath(name) {
  const dir = process.env.MORVEK_SCREENSHOT_DIR ?? process.env.MORVEK_TEST_TMP ?? "/tmp";
  return join(dir, name);
}
