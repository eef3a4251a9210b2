// The site as an app on a phone: installable, playable offline after a first visit, updated
// from one release to the next without mixing their files, and a failed download said plainly
// with a retry that works.
import assert from "node:assert/strict";
import { appendFileSync, cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, test } from "node:test";

import { makeRelease } from "../release.mjs";
import {
  LONG, SITE, STAGE, TO_LEVEL_ONE, browser, browserDriver, browserSuite, freshPage, ok, openAutomated, phonePage,
  scene, scriptTap, settleOn, shot, site, tapThrough, touchNode, winLevel, withPageLog,
} from "./harness.mjs";
import { serveSite } from "./server.mjs";

const SHELL = new URL("../shell/", import.meta.url).pathname;
const RESOURCES = new URL("../../Resources/", import.meta.url).pathname;

browserSuite();
const scratch = mkdtempSync(join(tmpdir(), "web-app-"));

after(() => rmSync(scratch, { recursive: true, force: true }));

// The release the page runs, and the hashed files it has loaded.
const releaseOf = (page) => page.evaluate(() => JSON.parse(document.getElementById("release").textContent).id);
const loadedFiles = (page) => page.evaluate(() => performance.getEntriesByType("resource")
  .map((e) => new URL(e.name).pathname.replace(/^.*\//, "")).filter((n) => /\.[0-9a-f]{12}\.[a-z0-9]+$/.test(n)));
// Until the service worker keeps the whole release and controls the page.
const offlineReady = (page) => page.waitForFunction(async () => {
  if (!navigator.serviceWorker.controller) return false;
  const marker = await caches.match(new URL("latest-release", location.href).href);
  return marker !== undefined;
}, { timeout: 120000, polling: 250 });

// Waits for the page to start again on release `id` (a reload the page makes itself); gives
// the release it runs then.
async function restartedOn(page, id) {
  for (let i = 0; i < 600; ++i) {
    const now = await page.evaluate(() => window.gameReady === true &&
      JSON.parse(document.getElementById("release").textContent).id).catch(() => null);
    if (now === id) return now;
    await new Promise((done) => setTimeout(done, 100));
  }
  return releaseOf(page);
}

// Release B from the same build: each of the game's files changed the least that still runs
// (a comment, a custom section, one more file in each package).
function releaseB() {
  const stage = join(scratch, "stage-b");
  cpSync(STAGE, stage, { recursive: true });
  appendFileSync(join(stage, "game.js"), "\n// release B\n");
  appendFileSync(join(stage, "game.wasm"), Buffer.from([0, 9, 7, ...Buffer.from("release"), 66]));
  const resources = join(scratch, "resources-b");
  cpSync(RESOURCES, resources, { recursive: true });
  writeFileSync(join(resources, "config", "release-b.txt"), "B\n");
  writeFileSync(join(resources, "gameresult", "release-b.txt"), "B\n");
  const out = join(scratch, "site-b");
  cpSync(SITE, out, { recursive: true });
  return { dir: out, ...makeRelease(stage, SHELL, resources, out) };
}

describe("the web app", LONG, () => {
  test("Chromium finds it installable, and Install shows only on the menu where the browser offers it, once", LONG, async () => {
    // A profile on disk (the browser's default one): nothing is installable from a private one.
    const page = await phonePage(browser);
    page.context = { close: () => page.close() };
    await page.evaluateOnNewDocument(() => {
      // The prompt of the browser's offer, as the player declining it.
      window.offered = Number(sessionStorage.getItem("offered") ?? 0);
      window.addEventListener("beforeinstallprompt", (e) => {
        sessionStorage.setItem("offered", String(++window.offered));
        Object.defineProperty(e, "prompt", { value: () => { window.prompted = (window.prompted ?? 0) + 1; } });
        Object.defineProperty(e, "userChoice", { value: Promise.resolve({ outcome: "dismissed" }) });
      }, true);
    });
    await withPageLog(page, async () => {
      await openAutomated(page, site.url, "&time=3");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      await offlineReady(page);
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors, []);
      const { url, data } = await cdp.send("Page.getAppManifest");
      const manifest = JSON.parse(data);
      assert.match(url, /manifest\.[0-9a-f]{12}\.webmanifest$/);
      assert.equal(manifest.display, "fullscreen");
      assert.equal(manifest.orientation, "portrait");
      assert.deepEqual(manifest.icons.map((i) => `${i.sizes} ${i.purpose}`).sort(),
                       ["192x192 any", "512x512 any", "512x512 maskable", "any any"]);

      // The browser's own offer (headless Chromium makes one for an installable page) shows
      // Install on the menu; its prompt is one the player declines.
      const installShown = () => page.$eval("#install", (b) => !b.hidden);
      await page.waitForSelector("#install", { visible: true, timeout: 60000 });
      await shot(page, "30-install.png");
      await tapThrough(game, scriptTap(game), TO_LEVEL_ONE.slice(0, 1));
      assert.equal(await installShown(), false, "only on the menu");
      await ok(game, "key back");
      await settleOn(game, "MainMenuLayer");
      assert.equal(await installShown(), true);
      await page.tap("#install");
      assert.equal(await page.evaluate(() => window.prompted), 1);
      assert.equal(await installShown(), false);
      // Declined once: the browser's next offer shows nothing.
      await page.reload({ waitUntil: "load" });
      await page.waitForFunction("window.gameReady === true", { timeout: 120000 });
      await settleOn(game, "MainMenuLayer");
      await page.waitForFunction("window.offered > 1", { timeout: 60000 });
      assert.equal(await installShown(), false, "no nagging after a no");
    });
    await page.context.close();
  });

  test("after a first visit it opens cold with no network, a level is won, and the win is there online", LONG, async () => {
    const first = await freshPage(browser);
    let stored;
    await withPageLog(first, async () => {
      await openAutomated(first, site.url, "&time=7");
      await settleOn(browserDriver(first), "MainMenuLayer");
      await offlineReady(first);
    });
    const context = first.context;
    await first.close();

    // Opened again from cold, offline.
    const page = await phonePage(context);
    await withPageLog(page, async () => {
      await page.setOfflineMode(true);
      await openAutomated(page, site.url, "&time=7");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      assert.equal(await page.evaluate(() => navigator.onLine), false);
      await shot(page, "31-offline-start.png");
      await tapThrough(game, scriptTap(game), TO_LEVEL_ONE);
      await ok(game, "quiet");
      await winLevel(game);
      await settleOn(game, "GameResultScene", 10);
      stored = (await ok(game, "get stage_1_1")).value;
      assert.ok(stored, "the win is stored offline");
      await page.setOfflineMode(false);
      await page.reload({ waitUntil: "load" });
      await page.waitForFunction("window.gameReady === true", { timeout: 120000 });
      await settleOn(game, "MainMenuLayer");
      assert.equal((await ok(game, "get stage_1_1")).value, stored, "the win is kept online");
    });
    await context.close();
  });

  test("a new release is fetched while A plays, shows Update ready between levels only, and B starts whole", LONG, async () => {
    const dirA = join(scratch, "site-a");
    cpSync(SITE, dirA, { recursive: true });
    const host = await serveSite(dirA);
    const page = await freshPage(browser);
    try {
      await withPageLog(page, async () => {
        await openAutomated(page, host.url, "&time=21");
        const game = browserDriver(page);
        await settleOn(game, "MainMenuLayer");
        await offlineReady(page);
        const idA = await releaseOf(page);
        const namesA = hashedNames(dirA);

        // In a level when the host moves on to release B.
        await tapThrough(game, scriptTap(game), TO_LEVEL_ONE);
        const b = releaseB();
        assert.notEqual(b.id, idA);
        host.setRoot(b.dir);
        await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
        await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting),
                                   { timeout: 120000, polling: 250 });
        const noticeShown = () => page.$eval("#update-ready", (b) => !b.hidden);
        assert.equal(await noticeShown(), false, "never in the middle of a level");
        await scriptTap(game)("pause");
        await settleOn(game, "PauseScene");
        assert.equal(await noticeShown(), false, "nor on its pause page");
        await scriptTap(game)("level_list");
        await settleOn(game, "StageScene");
        assert.equal(await noticeShown(), true, "between levels");
        await shot(page, "32-update-ready.png");
        // Still all A's files in this page.
        assert.equal(await releaseOf(page), idA);
        for (const name of await loadedFiles(page)) assert.ok(namesA.has(name), `${name} is not A's`);

        // Another start meanwhile gets B, whole.
        const other = await page.context.newPage();
        await other.goto(`${host.url}index.html?automation&time=22`, { waitUntil: "load" });
        await other.waitForFunction("window.gameReady === true", { timeout: 120000 });
        assert.equal(await releaseOf(other), b.id, "the next start is B");
        const namesB = new Set(b.files.map((f) => f.name));
        const loadedB = await loadedFiles(other);
        assert.ok(loadedB.some((n) => n.endsWith(".wasm")) && loadedB.some((n) => n.endsWith(".data")), loadedB.join(" "));
        for (const name of loadedB) assert.ok(namesB.has(name), `${name} is not B's`);
        await other.close();

        // The notice restarts this page on B, the progress kept.
        await ok(game, "set update_probe kept");
        await page.tap("#update-ready");
        assert.equal(await restartedOn(page, b.id), b.id);
        for (const name of await loadedFiles(page)) assert.ok(namesB.has(name), `${name} is not B's`);
        assert.equal((await ok(game, "get update_probe")).value, "kept");
        // Offline, B is what opens.
        await page.setOfflineMode(true);
        await page.reload({ waitUntil: "load" });
        await page.waitForFunction("window.gameReady === true", { timeout: 120000 });
        assert.equal(await releaseOf(page), b.id);
        await page.setOfflineMode(false);

        // Once no page runs A, B's worker takes over and A's files go: one release is kept.
        const context = page.context;
        await page.close();
        const last = await phonePage(context);
        await last.goto(`${host.url}index.html?automation&time=23`, { waitUntil: "load" });
        await last.waitForFunction(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          return r && r.active && !r.waiting && (await caches.keys()).length === 2;
        }, { timeout: 120000, polling: 250 });
        const kept = await last.evaluate(() => caches.keys());
        assert.deepEqual(kept.sort(), [`game-release-${b.id}`, "game-release-latest"]);
      });
    } finally {
      await page.context.close().catch(() => {});
      await host.close();
    }
  });

  test("the levels' package comes after the menu: the level list waits for it, a failure has a retry, and its pages draw as if it came first", LONG, async () => {
    const later = /game-later\.[0-9a-f]{12}\.data$/;
    const goalsShot = async (page, game) => {
      await tapThrough(game, (name) => touchNode(page, game, name), TO_LEVEL_ONE.slice(2, 3));
      await ok(game, "wait 1");
      return (await ok(game, "shot")).png;
    };
    // The same screens with every file there from the start.
    const whole = await freshPage(browser);
    let expected;
    await withPageLog(whole, async () => {
      await openAutomated(whole, site.url, "&time=31");
      const game = browserDriver(whole);
      await settleOn(game, "MainMenuLayer");
      await tapThrough(game, scriptTap(game), TO_LEVEL_ONE.slice(0, 2));
      expected = await goalsShot(whole, game);
    });
    await whole.context.close();

    const page = await freshPage(browser);
    await withPageLog(page, async () => {
      // The first try fails; the second is held until the level list has been seen waiting.
      let tries = 0, release;
      const held = new Promise((done) => { release = done; });
      await page.setRequestInterception(true);
      page.on("request", async (request) => {
        if (!later.test(request.url())) return request.continue();
        if (++tries === 1) return request.respond({ status: 503, body: "busy" });
        await held;
        request.continue();
      });
      // No service worker: it would keep the package from the browser's cache, not this request.
      await openAutomated(page, site.url, "&time=31&deferred&no-service-worker");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      await tapThrough(game, scriptTap(game), TO_LEVEL_ONE.slice(0, 2));
      await page.waitForSelector("#gate-retry", { visible: true, timeout: 60000 });
      assert.match(await page.$eval("#gate-text", (e) => e.textContent), /could not be loaded \(the server answered 503/);
      await page.tap("#gate-retry");
      await page.waitForFunction(() => /Getting the levels ready/.test(document.getElementById("gate-text").textContent));
      await shot(page, "34-levels-waiting.png");
      // A touch on a level meanwhile lands on the veil, not the game.
      await touchNode(page, game, "level1");
      await ok(game, "wait 1.5");
      assert.equal(await scene(game), "StageScene");
      release();
      await page.waitForSelector("#gate", { hidden: true, timeout: 60000 });
      assert.equal(await goalsShot(page, game), expected, "the goals page as with every file from the start");
    });
    await page.context.close();
  });

  test("a data package that fails says so, and its retry starts the game", LONG, async () => {
    const dataFile = /game\.[0-9a-f]{12}\.data$/;
    const body = readFileSync(join(SITE, [...hashedNames(SITE)].find((n) => dataFile.test(n))));
    const cases = [
      ["a missing file", { status: 404, body: "not found" }, /could not be loaded: the server answered 404/],
      ["a cut connection", { status: 200, body: body.subarray(0, 1000) }, /came with 1000 bytes of \d+/],
      ["another file of the same size", { status: 200, body: Buffer.alloc(body.length) }, /not this release's/],
    ];
    for (const [what, answer, says] of cases) {
      const page = await freshPage(browser);
      await withPageLog(page, async () => {
        let broken = true;
        await page.setRequestInterception(true);
        page.on("request", (request) => {
          if (broken && dataFile.test(request.url())) {
            broken = false;
            request.respond({ contentType: "application/octet-stream", ...answer });
          } else {
            request.continue();
          }
        });
        await page.goto(`${site.url}index.html?automation`, { waitUntil: "load" });
        await page.waitForSelector("#message", { visible: true, timeout: 60000 });
        assert.match(await page.$eval("#message-text", (e) => e.textContent), says, what);
        assert.equal(await page.$eval("#message-retry", (b) => !b.hidden), true, `${what}: a retry button`);
        if (what === "a missing file") await shot(page, "33-data-failed.png");
        await page.tap("#message-retry");
        await page.waitForFunction("window.gameReady === true", { timeout: 120000 });
        await settleOn(browserDriver(page), "MainMenuLayer");
        assert.equal(await page.$eval("#message", (e) => e.hidden), true);
      });
      await page.context.close();
    }
  });
});

// The hashed files of a site folder (not their compressed copies).
function hashedNames(dir) {
  return new Set(readdirSync(dir).filter((n) => /\.[0-9a-f]{12}\.[a-z0-9]+$/.test(n)));
}
