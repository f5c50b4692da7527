// The page of `morvek view` in a real headless Chromium: one track per observer, one
// marker per waypoint, the colour toggle, the replay slider and the chart linked to the
// map; no network request at all; a hostile observer name shown as text. A screenshot
// of the page is written beside the build and its path printed.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { Walks, countOfType, curveLog, launchBrowser, morvek, screenshotPath, browserSkipReason, testFolder, walksDatabase } from "./support.mjs";

const skip = await browserSkipReason();

describe("morvek view", { skip: skip ?? false }, () => {
  let browser, dir, db, page, requests, dialogs, violations, requested;

  before(async () => {
    dir = testFolder("view");
    db = walksDatabase(dir);
    const html = join(dir, "walks.html");
    morvek("view", "--db", db, "-o", html);
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
    requests = [];
    dialogs = [];
    page.on("request", (r) => requests.push(r.url()));
    page.on("dialog", (d) => { dialogs.push(d.message()); d.dismiss(); });
    await page.goto(pathToFileURL(html).href);
    await page.waitForFunction(() => window.morvekPage?.ready);
    requested = [...requests];
    violations = await page.evaluate(() => new Promise((resolve) => {
      const seen = [];
      document.addEventListener("securitypolicyviolation", (e) => seen.push(e.violatedDirective));
      // What a script of the page could try: each is refused by the page's policy.
      fetch("http://127.0.0.1:9/").catch(() => {});
      new Image().src = "http://127.0.0.1:9/x.png";
      try { new WebSocket("ws://127.0.0.1:9/"); } catch {}
      setTimeout(() => resolve(seen), 300);
    }));
  });

  after(async () => { await browser?.close(); });

  test("one track per observer, in distinct colours, with a legend line each", async () => {
    const tracks = await page.evaluate(() => window.morvekPage.tracks());
    assert.deepEqual(tracks.map((t) => t.observer), Walks.map((w) => w.observer));
    assert.deepEqual(tracks.map((t) => t.fixes), Walks.map((w) => w.fixes + Math.ceil(w.fixes / 9)));
    assert.equal(new Set(tracks.map((t) => t.colour)).size, tracks.length);
    assert.ok(tracks.every((t) => t.segments > 10));
    const legend = await page.$$eval(".legend-observer", (rows) => rows.map((r) => [r.dataset.observer, r.querySelector(".swatch").style.background]));
    assert.deepEqual(legend.map((l) => l[0]), Walks.map((w) => w.observer));
  });

  test("one marker per waypoint event, drawn in its type's colour, labelled", async () => {
    const markers = await page.evaluate(() => window.morvekPage.markers());
    assert.equal(markers.length, countOfType(db, 2));
    assert.ok(markers.every((m) => m.type === "Waypoint"));
    const fill = await page.evaluate(() => window.morvekPage.meta.types.find((t) => t.name === "Waypoint").fill);
    const pixel = await page.evaluate(({ x, y }) => {
      const canvas = document.querySelector(".morvek-canvas.tracks");
      const r = window.devicePixelRatio || 1;
      return Array.from(canvas.getContext("2d").getImageData(Math.round(x * r), Math.round(y * r), 1, 1).data);
    }, markers[3]);
    assert.equal("#" + pixel.slice(0, 3).map((v) => v.toString(16).padStart(2, "0")).join(""), fill);
    const labels = await page.$$eval(".map-label", (ls) => ls.map((l) => l.textContent));
    assert.ok(labels.length > 0 && labels.every((l) => l.startsWith("Waypoint")), labels.join("|"));
  });

  test("a hostile observer name shows as text and runs nothing", async () => {
    const hostile = Walks[2].observer;
    const shown = await page.$$eval(".legend-observer .name", (names) => names.map((n) => n.textContent));
    assert.ok(shown.includes(hostile));
    assert.equal(await page.$$eval("img", (imgs) => imgs.length), 0);
    assert.equal(await page.$$eval("script", (s) => s.length), 3);  // the data and the page's own
    assert.deepEqual(dialogs, []);
  });

  test("the page makes no network request, and its policy refuses any", async () => {
    assert.deepEqual(requested.filter((u) => !u.startsWith("file://") && !u.startsWith("data:")), []);
    assert.ok(violations.includes("connect-src"), violations.join(","));
    assert.ok(violations.includes("img-src"), violations.join(","));
  });

  test("the colour toggle colours the track by speed, with its scale", async () => {
    const map = await page.$("#map");
    const before = await map.screenshot();
    await page.click("#colour-speed");
    assert.equal(await page.evaluate(() => window.morvekPage.colourMode()), "speed");
    assert.deepEqual(await page.$$eval("#scale .ends span", (s) => s.map((e) => e.textContent)), ["3.0 kn", "7.0 kn"]);
    assert.notDeepEqual(await map.screenshot(), before);
    assert.equal(await page.$eval("#colour-altitude", (e) => e.disabled), true);  // no altitudes here
    await page.click("#colour-observer");
    assert.equal(await page.$("#scale canvas"), null);
  });

  test("the replay slider and the play button move the markers along the tracks", async () => {
    const where = () => page.$eval(".replay-marker[data-observer='ann']", (e) => { const r = e.getBoundingClientRect(); return [r.x, r.y]; });
    const start = await where();
    await page.$eval("#replay-slider", (s) => { s.value = "5000"; s.dispatchEvent(new Event("input")); });
    const middle = await where();
    assert.notDeepEqual(middle, start);
    const label = await page.$eval("#replay .time", (e) => e.textContent);
    await page.selectOption("#replay-factor", "300");
    await page.click("#replay-play");
    await page.waitForFunction((l) => document.querySelector("#replay .time").textContent !== l, label);
    await page.click("#replay-play");
    assert.notDeepEqual(await where(), middle);
  });

  test("the chart and the map point at the same fix", async () => {
    const box = await (await page.$("#chart .u-over")).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForSelector(".hover-marker");
    const fromChart = await page.evaluate(() => window.morvekPage.hovered);
    assert.ok(fromChart > 0);
    // Hovering near a fix of the charted track on the map moves the chart's cursor.
    const cursor = () => page.$eval("#chart .u-cursor-x", (e) => e.style.transform || e.style.left);
    const before = await cursor();
    const marker = (await page.evaluate(() => window.morvekPage.markers()))[1];
    const mapBox = await (await page.$("#map")).boundingBox();
    await page.mouse.move(mapBox.x + marker.x, mapBox.y + marker.y);
    assert.notEqual(await cursor(), before);
  });

  test("a screenshot of the page", async () => {
    const path = screenshotPath("view-page.png");
    await page.screenshot({ path });
    console.log(`screenshot: ${path}`);
  });
});

describe("morvek view of a log", { skip: skip ?? false }, () => {
  test("one track of the log's fixes, no markers, and an empty page for an empty log", async () => {
    const dir = testFolder("view-log");
    const log = join(dir, "drive.nmea");
    writeFileSync(log, curveLog(52.5, 13.4, 30, 0.001, 10));
    const html = join(dir, "drive.html");
    morvek("view", log, "-o", html);
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage();
      await page.goto(pathToFileURL(html).href);
      await page.waitForFunction(() => window.morvekPage?.ready);
      const tracks = await page.evaluate(() => window.morvekPage.tracks());
      assert.deepEqual(tracks.map((t) => [t.observer, t.fixes]), [["drive.nmea", 30]]);
      assert.equal((await page.evaluate(() => window.morvekPage.markers())).length, 0);

      const empty = join(dir, "empty.db");
      morvek("db", "init", empty);
      morvek("view", "--db", empty, "-o", join(dir, "empty.html"));
      await page.goto(pathToFileURL(join(dir, "empty.html")).href);
      await page.waitForFunction(() => window.morvekPage?.ready);
      assert.equal(await page.$eval("#empty", (e) => e.textContent), "No fixes with a position in this selection");
    } finally {
      await browser.close();
    }
  });
});

if (skip) console.log(`# SKIP ${skip}`);
