// The browser build played as a phone player plays it: headless Chromium emulating a phone
// held upright, real touch events on the canvas, the page served from the loopback address.
// Run by scripts/test-web.sh (after scripts/build-web.sh); screenshots go to GAME_WEB_SHOTS.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
  DESKTOP, LONG, PHONE, TO_LEVEL_ONE, browser, browserDriver, browserSuite, command, desktopDriver,
  freshPage as freshPageOf, lineMakingSwap, ok, openAutomated, scriptTap, scriptedSwap, settleOn, shot, shotPath,
  site, tapThrough, toPage, touchNode, winLevel, withPage, withPageLog,
} from "./harness.mjs";

browserSuite();

// Each test gets a browser profile of its own: its own IndexedDB, as a fresh install.
const freshPage = (viewport = PHONE) => freshPageOf(browser, viewport);

describe("the browser build", LONG, () => {
  test("loads to the menu and is played by touch: world 1, level 1's goals, a swap, the pause overlay", LONG, async () => {
    await withPage(await freshPage(), async (page) => {
      await openAutomated(page, site.url, "&time=42");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");

      // The canvas fills the phone upright at its device pixels, and that is the game's frame.
      const canvas = await page.evaluate(() => {
        const c = document.getElementById("canvas");
        return { width: c.width, height: c.height, css: [c.clientWidth, c.clientHeight] };
      });
      assert.deepEqual([canvas.width, canvas.height], [1080, 2340]);
      assert.deepEqual(canvas.css, [360, 780]);
      assert.deepEqual((await ok(game, "view")).frame, [1080, 2340]);
      assert.equal(await page.$eval("#loading", (e) => getComputedStyle(e).display), "none");
      await shot(page, "01-menu.png");

      const tap = (name) => touchNode(page, game, name);
      await tapThrough(game, tap, TO_LEVEL_ONE.slice(0, 1));
      // Sound starts with the first touch.
      await page.waitForFunction("window.Module.SDL2 && window.Module.SDL2.audioContext.state === 'running'",
                                 { timeout: 10000 });
      await shot(page, "02-worlds.png");

      // Escape is the back key: the worlds go back to the menu.
      await page.keyboard.press("Escape");
      await ok(game, "wait 0.1");
      await settleOn(game, "MainMenuLayer");
      // A mouse click plays too (a desktop browser).
      const play = await ok(game, "node play");
      const at = await toPage(page, game, play.x, play.y);
      await page.mouse.click(at.x, at.y);
      await ok(game, "wait 0.1");
      await settleOn(game, "SelectWorldScene");
      await tapThrough(game, tap, TO_LEVEL_ONE.slice(1, 2));
      await shot(page, "03-levels.png");
      await tapThrough(game, tap, TO_LEVEL_ONE.slice(2, 3));
      await ok(game, "wait 1");
      await shot(page, "04-goals.png");
      await tapThrough(game, tap, TO_LEVEL_ONE.slice(3));
      await ok(game, "quiet");
      await shot(page, "05-board.png");

      // A swap that makes a line, found on the board, made with a finger.
      const before = await ok(game, "state");
      const board = await ok(game, "board");
      const swap = lineMakingSwap(board.candies);
      assert.ok(swap, `no line-making swap on ${JSON.stringify(board.candies)}`);
      const a = await ok(game, `cell ${swap.from[0]} ${swap.from[1]}`);
      const b = await ok(game, `cell ${swap.to[0]} ${swap.to[1]}`);
      const pa = await toPage(page, game, a.x, a.y);
      const pb = await toPage(page, game, b.x, b.y);
      await page.touchscreen.touchStart(pa.x, pa.y);
      await ok(game, "wait 0.1");
      await page.touchscreen.touchMove((pa.x + pb.x) / 2, (pa.y + pb.y) / 2);
      await ok(game, "wait 0.05");
      await page.touchscreen.touchMove(pb.x, pb.y);
      await ok(game, "wait 0.05");
      await page.touchscreen.touchEnd();
      await ok(game, "wait 0.3");
      await shot(page, "06-swap-clearing.png");
      await ok(game, "quiet");
      const afterSwap = await ok(game, "state");
      assert.equal(afterSwap.moves, before.moves - 1, "the swap was taken as one move");
      assert.ok(afterSwap.score > before.score, "the line scored");
      assert.notDeepEqual((await ok(game, "board")).candies, board.candies);
      await shot(page, "07-after-swap.png");

      // The pause overlay and back to the same game.
      await tap("pause");
      await settleOn(game, "PauseScene");
      await ok(game, "wait 0.5");
      await shot(page, "08-pause.png");
      await tap("resume");
      await settleOn(game, "PlayGameLayer");
      assert.deepEqual(await ok(game, "state"), afterSwap);
    });
  });

  test("a level won through the automation contract is still won after a reload", LONG, async () => {
    await withPage(await freshPage(), async (page) => {
      await openAutomated(page, site.url, "&time=7");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      assert.equal((await ok(game, "get stage_1_1")).value, null, "a fresh profile has no progress");
      await tapThrough(game, scriptTap(game), TO_LEVEL_ONE);
      await ok(game, "quiet");
      await winLevel(game);
      await settleOn(game, "GameResultScene", 10);
      await ok(game, "wait 1.5");
      await shot(page, "09-won.png");
      const stored = (await ok(game, "get stage_1_1")).value;
      assert.ok(stored, "winning stores the level's record");

      // `shot` gives the picture back in the reply.
      const picture = await ok(game, "shot won.png");
      assert.match(picture.png, /^data:image\/png;base64,iVBORw0KGgo/);
      const png = Buffer.from(picture.png.slice(picture.png.indexOf(",") + 1), "base64");
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1080, 2340], "the picture is the whole frame");

      await page.reload({ waitUntil: "load" });
      await page.waitForFunction("window.gameReady === true", { timeout: 120000 });
      await settleOn(game, "MainMenuLayer");
      assert.equal((await ok(game, "get stage_1_1")).value, stored, "the record came back from IndexedDB");
      await tapThrough(game, scriptTap(game), TO_LEVEL_ONE.slice(0, 2));
      await ok(game, "wait 1");
      await shot(page, "10-levels-after-reload.png");
    });
  });

  test("in real time the menu comes up by itself, host messages reach the page's function, touch plays, full screen", LONG, async () => {
    // Where the play button is drawn at this size, asked of an automated page first.
    const probe = await freshPage();
    await openAutomated(probe, site.url);
    await settleOn(browserDriver(probe), "MainMenuLayer");
    const play = await ok(browserDriver(probe), "node play");
    const frame = (await ok(browserDriver(probe), "view")).frame;
    await probe.context.close();

    await withPage(await freshPage(), async (page) => {
      await page.evaluateOnNewDocument(() => {
        window.hostLines = [];
        window.gameHostMessage = (line) => window.hostLines.push(line);
      });
      await page.goto(`${site.url}index.html`, { waitUntil: "load" });
      const pageStarted = (name) =>
        page.waitForFunction((n) => window.hostLines.some((l) => {
          const m = JSON.parse(l);
          return m.method === "onPageStart" && m.params && m.params.page === n;
        }), { timeout: 60000, polling: 50 }, name);
      await pageStarted("MainPage");
      assert.equal(await page.evaluate(() => typeof window.game), "undefined");
      assert.equal(await page.evaluate(() => window.gameReady), undefined);
      await new Promise((done) => setTimeout(done, 1500));   // the fade into the menu, in real time
      await shot(page, "11-realtime-menu.png");

      // The play button, touched where it is drawn.
      const box = await page.$eval("#canvas", (c) => ({ w: c.clientWidth, h: c.clientHeight }));
      await page.touchscreen.tap((play.x * box.w) / frame[0], (play.y * box.h) / frame[1]);
      await pageStarted("SelectWorldPage");
      // A phone's browser tab goes full screen at the first touch (an installed app opens so).
      assert.equal(await page.evaluate(() => document.fullscreenElement === document.documentElement), true);
      const lines = await page.evaluate(() => window.hostLines);
      for (const line of lines) assert.doesNotThrow(() => JSON.parse(line), line);
      assert.ok(lines.includes('{"method":"onPageEnd","params":{"page":"MainPage"}}'), lines.join("\n"));
    });
  });

  test("the page shows its loading bar, asks for the phone upright, and says what a browser lacks", LONG, async () => {
    // Loading: the data package is held back until the bar has been seen.
    let page = await freshPage();
    try {
      let release;
      const held = new Promise((ok) => { release = ok; });
      await page.setRequestInterception(true);
      page.on("request", async (request) => {
        if (/game\.[0-9a-f]{12}\.data$/.test(request.url())) await held;
        request.continue();
      });
      await page.goto(`${site.url}index.html`, { waitUntil: "domcontentloaded" });
      await page.waitForSelector("#loading", { visible: true });
      assert.equal(await page.title(), "Sugar Swap");
      assert.ok(await page.$('link[rel="icon"]'));
      await shot(page, "00-loading.png");
      release();
      await page.waitForSelector("#loading", { hidden: true, timeout: 60000 });
      // No scrolling and no zoom: the page is exactly the screen.
      const fits = await page.evaluate(() => ({
        scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
        viewport: document.querySelector('meta[name="viewport"]').content,
      }));
      assert.deepEqual(fits.scroll, [360, 780]);
      assert.match(fits.viewport, /user-scalable=no/);
    } finally {
      await page.context.close();
    }

    // Held sideways: the hint to turn it upright covers the game.
    page = await freshPage({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true });
    try {
      await page.goto(`${site.url}index.html`, { waitUntil: "load" });
      await page.waitForSelector("#rotate", { visible: true });
      await shot(page, "12-sideways.png");
    } finally {
      await page.context.close();
    }

    const lacking = [
      ["WebGL", () => { HTMLCanvasElement.prototype.getContext = () => null; }, "13-no-webgl.png"],
      ["WebAssembly", () => { delete window.WebAssembly; }, null],
    ];
    for (const [what, take, picture] of lacking) {
      page = await freshPage();
      try {
        await page.evaluateOnNewDocument(take);
        await page.goto(`${site.url}index.html`, { waitUntil: "load" });
        await page.waitForSelector("#message", { visible: true });
        assert.match(await page.$eval("#message", (e) => e.textContent), new RegExp(what));
        assert.equal(await page.evaluate(() => typeof window.Module), "undefined", "nothing was started");
        if (picture) await shot(page, picture);
      } finally {
        await page.context.close();
      }
    }
  });

  test("a page that changes size is laid out again at its new device pixels and still takes touches and clicks", LONG, async () => {
    await withPage(await freshPage(), async (page) => {
      await openAutomated(page, site.url, "&time=3");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      // Another phone: 390 x 844 at density 3.
      await page.setViewport({ ...PHONE, width: 390, height: 844 });
      await ok(game, "wait 0.5");
      assert.deepEqual((await ok(game, "view")).frame, [1170, 2532]);
      assert.deepEqual(await page.$eval("#canvas", (c) => [c.width, c.height]), [1170, 2532]);
      const play = await ok(game, "node play");
      const at = await toPage(page, game, play.x, play.y);
      await page.mouse.click(at.x, at.y);
      await ok(game, "wait 0.1");
      await settleOn(game, "SelectWorldScene");
      await touchNode(page, game, "world1");
      await settleOn(game, "StageScene");
    });
  });

  test("three devices, upright and turned: the frame is the screen's device pixels each way", LONG, async () => {
    const devices = [
      ["phone-360", { width: 360, height: 800, deviceScaleFactor: 3 }],
      ["phone-390", { width: 390, height: 844, deviceScaleFactor: 3 }],
      ["tablet-768", { width: 768, height: 1024, deviceScaleFactor: 2 }],
    ];
    for (const [name, size] of devices) {
      const upright = { ...PHONE, ...size };
      await withPage(await freshPage(upright), async (page) => {
        await openAutomated(page, site.url, "&time=42");
        const game = browserDriver(page);
        await settleOn(game, "MainMenuLayer");
        await tapThrough(game, scriptTap(game), TO_LEVEL_ONE);
        await ok(game, "quiet");
        for (const [way, viewport] of [
          ["upright", upright],
          ["turned", { ...upright, width: size.height, height: size.width, isLandscape: true }],
        ]) {
          await page.setViewport(viewport);
          await ok(game, "wait 0.5");
          const want = [Math.round(viewport.width * size.deviceScaleFactor), Math.round(viewport.height * size.deviceScaleFactor)];
          assert.deepEqual((await ok(game, "view")).frame, want, `${name} ${way}`);
          await shot(page, `40-${name}-${way}.png`);
        }
      });
    }
  });

  test("desktop and browser give the same replies, board included, for the same seeded swaps", LONG, async (t) => {
    if (!existsSync(DESKTOP)) {
      t.skip(`no desktop build at ${DESKTOP}`);
      return;
    }
    const data = mkdtempSync(join(tmpdir(), "web-vs-desktop-"));
    const desktop = desktopDriver(["--time", "42", "--window", "1080x2340", "--data-dir", data]);
    const page = await freshPage();
    try {
      await withPageLog(page, async () => {
        await openAutomated(page, site.url, "&time=42&window=1080x2340");
        const replies = {};
        for (const driver of [desktop, browserDriver(page)]) {
          const seen = [];
          const record = async (line) => seen.push(`${line} -> ${(await command(driver, line)).text}`);
          await ok(driver, "wait 3");
          await tapThrough(driver, scriptTap(driver), TO_LEVEL_ONE);
          await record("quiet");
          for (let i = 0; i < 4; ++i) {
            const swap = lineMakingSwap((await ok(driver, "board")).candies);
            if (!swap) break;
            seen.push(`swap ${swap.from} ${swap.to}`);
            await scriptedSwap(driver, swap.from, swap.to);
            await record("board");
            await record("state");
          }
          replies[driver.name] = seen;
        }
        assert.ok(replies.desktop.length >= 5, replies.desktop.join("\n"));
        assert.deepEqual(replies.browser, replies.desktop);
      });
    } finally {
      await desktop.close();
      await page.context.close();
      rmSync(data, { recursive: true, force: true });
    }
  });
});

// Where a test failed, the screenshots taken so far are kept for a look.
process.on("exit", () => {
  if (process.exitCode) console.error(`screenshots so far: ${shotPath("")}`);
});
