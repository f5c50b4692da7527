// `morvek serve` in a real headless Chromium: the live page of a database shows an event
// saved after it opened within a second (a new observer's track, its marker and its
// current position), talks to nothing but its own server, and the server answers only
// requests addressed to it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { request } from "node:http";
import { Walks, importWalk, launchBrowser, screenshotPath, browserSkipReason, startMorvek, testFolder, walksDatabase } from "./support.mjs";

const skip = await browserSkipReason();

function firstLine(child) {
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.split("\n")[0]);
    });
    child.on("exit", (code) => reject(new Error(`morvek serve ended with ${code}`)));
  });
}

function get(url, host) {
  return new Promise((resolve, reject) => {
    const r = request(url, { headers: host ? { Host: host } : {} }, (response) => {
      response.resume();
      resolve(response.statusCode);
    });
    r.on("error", reject);
    r.end();
  });
}

describe("morvek serve", { skip: skip ?? false }, () => {
  let server, url, browser, page, dir, db;
  const requests = [];

  before(async () => {
    dir = testFolder("serve");
    db = walksDatabase(dir);
    server = startMorvek("serve", "--db", db, "--listen", "127.0.0.1:0");
    server.stderr.on("data", () => {});
    url = await firstLine(server);
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
    page.on("request", (r) => requests.push(r.url()));
    await page.goto(url);
    await page.waitForFunction(() => window.morvekPage?.ready);
    await page.waitForSelector("#status.live");
  });

  after(async () => {
    await browser?.close();
    server?.kill("SIGINT");
  });

  test("an event saved after the page opened appears on it within a second", async () => {
    const before = await page.evaluate(() => window.morvekPage.markers().length);
    const late = { observer: "late", lat: 35.775, lon: -78.65, fixes: 10, step: 0.0008, heading: 90, start: 13 * 3600 };
    importWalk(db, dir, late, [["2", "1"]]);  // every fix a waypoint
    const saved = Date.now();
    await page.waitForFunction(() => document.querySelector(".current-position[data-observer='late']") &&
      window.morvekPage.tracks().some((t) => t.observer === "late" && t.fixes === 10), null, { timeout: 1000 });
    console.log(`# appeared ${Date.now() - saved} ms after the save`);
    assert.equal(await page.evaluate(() => window.morvekPage.markers().length), before + 10);
    assert.ok(await page.$(".legend-observer[data-observer='late']"));
    await page.screenshot({ path: screenshotPath("serve-page.png") });
  });

  test("the current position moves as an observer's fixes arrive", async () => {
    const where = () => page.$eval(".current-position[data-observer='ann']", (e) => { const r = e.getBoundingClientRect(); return [r.x, r.y]; });
    const was = await where();
    importWalk(db, dir, { ...Walks[0], fixes: 70, start: 14 * 3600 }, [["1", "69"]]);  // fix 70, farther on
    await page.waitForFunction(() => window.morvekPage.tracks().find((t) => t.observer === "ann").fixes > 67, null, { timeout: 1000 });
    assert.notDeepEqual(await where(), was);
  });

  test("the page talks to its own server only", async () => {
    assert.deepEqual(requests.filter((u) => !u.startsWith(url) && !u.startsWith("data:")), []);
    assert.ok(requests.some((u) => u.startsWith(url + "events?after=")));
  });

  test("requests addressed to another host are refused", async () => {
    assert.equal(await get(url), 200);
    assert.equal(await get(url, "attacker.example:80"), 421);
    assert.equal(await get(url + "events?after=x"), 400);
  });
});

if (skip) console.log(`# SKIP ${skip}`);
