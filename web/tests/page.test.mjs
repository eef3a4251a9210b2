// The page as the game's host on a phone: the keyboard and the automation commands as on
// the desktop, the browser's back as the game's back key, sound that stops with a hidden
// tab, and the host buttons (Rate, More, Rank) showing something.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
  DESKTOP, LONG, PHONE, TO_LEVEL_ONE, browser, browserDriver, browserSuite, command, desktopDriver, freshPage, ok,
  openAutomated, scene, scriptTap, scriptedSwap, settleOn, shot, site, tapThrough, touchNode, winLevel, withPage,
  withPageLog,
} from "./harness.mjs";

browserSuite();

// Runs `body(page, game)` on a fresh automated page; the page's log is added to a failure.
async function onPage(query, body) {
  await withPage(await freshPage(browser), async (page) => {
    await openAutomated(page, site.url, query);
    const game = browserDriver(page);
    await settleOn(game, "MainMenuLayer");
    await body(page, game);
  });
}

const audioState = (page) => page.evaluate(() => window.Module.SDL2?.audioContext?.state ?? "none");

describe("the page as the game's host", LONG, () => {
  test("keyboard play and its commands answer in the browser exactly as on the desktop", LONG, async (t) => {
    if (!existsSync(DESKTOP)) {
      t.skip(`no desktop build at ${DESKTOP}`);
      return;
    }
    // Menus by Tab and Enter, the board by its cursor and the hint, each reply recorded.
    const script = [
      "buttons", "press tab", "buttons", "press tab", "press backtab", "buttons", "press enter", "wait 1.5",
      "scene", "buttons", "press tab", "press enter", "wait 1.5", "scene", "press tab", "press enter", "wait 1.5",
      "scene", "press enter", "wait 1.5", "scene", "quiet", "cursor", "press right", "press down", "cursor",
      "hint", "press space", "press left", "press space", "quiet", "cursor", "state", "press back", "wait 1",
      "scene", "buttons", "press nosuchkey", "buttons extra",
    ];
    const data = mkdtempSync(join(tmpdir(), "web-keys-"));
    const desktop = desktopDriver(["--time", "42", "--window", "1080x2340", "--data-dir", data]);
    const page = await freshPage(browser);
    try {
      await withPageLog(page, async () => {
        await openAutomated(page, site.url, "&time=42&window=1080x2340");
        const replies = {};
        for (const driver of [desktop, browserDriver(page)]) {
          await ok(driver, "wait 3");
          const seen = [];
          for (const line of script) seen.push(`${line} -> ${(await command(driver, line)).text}`);
          replies[driver.name] = seen;
        }
        assert.match(replies.desktop.join("\n"), /scene -> .*PlayGameLayer/, replies.desktop.join("\n"));
        assert.deepEqual(replies.browser, replies.desktop);

        // The page's own keys do the same: Tab shows the focus on a button, Enter presses it.
        const game = browserDriver(page);
        await ok(game, "key back");
        await ok(game, "wait 0.5");
        await ok(game, "key back");
        await ok(game, "wait 1.5");
        await page.focus("#canvas");
        const before = await scene(game);
        await page.keyboard.press("Tab");
        await ok(game, "wait 0.1");
        const focused = await ok(game, "buttons");
        assert.notEqual(focused.focused, null, `Tab showed no focus on ${before}`);
        await page.keyboard.press("Enter");
        await ok(game, "wait 1.5");
        assert.notEqual(await scene(game), before, `Enter on ${focused.buttons[focused.focused].name} did nothing`);
      });
    } finally {
      await desktop.close();
      await page.context.close();
      rmSync(data, { recursive: true, force: true });
    }
  });

  test("the browser's back goes back inside the game and leaves the page only from the main menu", LONG, async () => {
    await withPage(await freshPage(browser), async (page) => {
      // The page the player came from (any other address of the site).
      await page.goto(`${site.url}previous.html`, { waitUntil: "load" });
      await openAutomated(page, site.url, "&time=5");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      const tap = (name) => touchNode(page, game, name);
      await tapThrough(game, tap, TO_LEVEL_ONE.slice(0, 2));
      const back = async (expected) => {
        await page.goBack();
        await ok(game, "wait 0.2");
        await settleOn(game, expected);
        assert.match(page.url(), /automation/, "still the game's page");
      };
      await back("SelectWorldScene");
      await back("MainMenuLayer");
      // Again in: the page's entry came back after each back.
      await tapThrough(game, tap, TO_LEVEL_ONE.slice(0, 1));
      await back("MainMenuLayer");
      // On the menu, back leaves for the page the player came from.
      await page.goBack();
      for (let i = 0; i < 100 && !page.url().endsWith("previous.html"); ++i) await new Promise((done) => setTimeout(done, 100));
      assert.match(page.url(), /previous\.html$/);
    });
  });

  test("the page's safe area (a notch, a gesture bar) is the game's, in frame pixels, again after a turn", LONG, async () => {
    await withPage(await freshPage(browser), async (page) => {
      const cdp = await page.createCDPSession();
      await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 48, bottom: 20 } });
      await openAutomated(page, site.url, "&time=3");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      // 48 and 20 CSS pixels at density 3.
      assert.deepEqual((await ok(game, "safearea")).insets, [144, 0, 60, 0]);
      await shot(page, "35-safe-area.png");
      // Turned: the cutout is at the side now.
      await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { left: 48, bottom: 20 } });
      await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true });
      await ok(game, "wait 0.5");
      assert.deepEqual((await ok(game, "safearea")).insets, [0, 0, 60, 144]);
    });
  });

  test("a hidden tab is silent and its sound comes back when it is shown", LONG, async () => {
    await onPage("&time=9", async (page, game) => {
      await touchNode(page, game, "play");   // sound starts with a touch
      await page.waitForFunction("window.Module.SDL2?.audioContext?.state === 'running'", { timeout: 10000 });
      const other = await page.context.newPage();
      await other.bringToFront();
      await page.waitForFunction("document.visibilityState === 'hidden'", { timeout: 10000 });
      await page.waitForFunction("window.Module.SDL2.audioContext.state === 'suspended'", { timeout: 10000 });
      await page.bringToFront();
      await page.waitForFunction("document.visibilityState === 'visible'", { timeout: 10000 });
      await page.waitForFunction("window.Module.SDL2.audioContext.state === 'running'", { timeout: 10000 });
      await other.close();
      assert.equal(await audioState(page), "running");
    });
  });

  test("a blast is a short vibration where the phone has one, and none with the reduce-motion switch", LONG, async () => {
    // The same seeded level played by the hint's swaps, with the switch off and then on.
    let movesToBlast = null;
    for (const reduce of [0, 1]) {
      await withPage(await freshPage(browser), async (page) => {
        await page.evaluateOnNewDocument(() => {
          window.pulses = [];
          navigator.vibrate = (pattern) => window.pulses.push(pattern) > 0;
        });
        await openAutomated(page, site.url, "&time=42&level=1-2");
        const game = browserDriver(page);
        await ok(game, `setint KEY_REDUCE_MOTION ${reduce}`);
        await settleOn(game, "PlayGameLayer", 10);
        await ok(game, "quiet");
        for (let move = 1; move <= (movesToBlast ?? 40); ++move) {
          const hint = (await ok(game, "hint")).swap;
          if (!hint || (await ok(game, "state")).gameOver) break;
          await scriptedSwap(game, hint.slice(0, 2), hint.slice(2));
          if (movesToBlast === null && (await page.evaluate(() => window.pulses.length)) > 0) movesToBlast = move;
        }
        const pulses = await page.evaluate(() => window.pulses);
        if (reduce) {
          assert.deepEqual(pulses, [], "no vibration with motion reduced");
        } else {
          assert.ok(movesToBlast, "the hint's swaps made a blast within 40 moves");
          assert.ok(pulses.every((p) => p > 0 && p <= 50), `short pulses: ${pulses}`);
        }
      });
    }
  });

  test("Rate, More and Rank show the host's panels, and the messages still reach the host", LONG, async () => {
    await withPage(await freshPage(browser), async (page) => {
      await page.evaluateOnNewDocument(() => {
        window.hostLines = [];
        window.gameHostMessage = (line) => window.hostLines.push(JSON.parse(line).method);
      });
      await openAutomated(page, site.url, "&time=11");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      // Level 1-1 won, so the rank has something to show.
      await tapThrough(game, scriptTap(game), TO_LEVEL_ONE);
      await ok(game, "quiet");
      await winLevel(game);
      await settleOn(game, "GameResultScene", 10);
      await ok(game, "wait 1.5");
      const best = Number((await ok(game, "get stage_1_1")).value.split("-")[4]);
      assert.ok(best > 0, "the won level has a best score");

      const panel = () => page.evaluate(() => {
        const p = document.getElementById("panel");
        return p.hidden ? null : { kind: p.dataset.kind, text: p.innerText, links: [...p.querySelectorAll("a")].map((a) => a.getAttribute("href")) };
      });
      const closeByButton = async () => {
        await page.tap("#panel-close");
        assert.equal(await panel(), null, "Close closes the panel");
      };
      // Rate on the win page.
      await touchNode(page, game, "rate");
      await page.waitForSelector("#panel", { visible: true });
      assert.equal((await panel()).kind, "rate");
      assert.match((await panel()).text, /Thank you/);
      await shot(page, "20-rate.png");
      await closeByButton();

      await scriptTap(game)("level_list");
      await settleOn(game, "StageScene");
      for (const next of ["SelectWorldScene", "MainMenuLayer"]) {
        await ok(game, "key back");
        await settleOn(game, next);
      }
      await touchNode(page, game, "rank");
      await page.waitForSelector("#panel", { visible: true });
      const rank = await panel();
      assert.equal(rank.kind, "rank");
      assert.match(rank.text, /World\s+Stars/);
      const stars = Number((await ok(game, "get stage_1_1")).value.split("-")[2]);
      assert.ok(rank.text.includes(`\u2605 ${stars} / 90`), rank.text);
      assert.ok(rank.text.includes(best.toLocaleString("en")), `best score ${best} in ${rank.text}`);
      await shot(page, "21-rank.png");
      // Escape closes the panel, and the game under it hears nothing.
      await page.keyboard.press("Escape");
      await ok(game, "wait 0.5");
      assert.equal(await panel(), null);

      await touchNode(page, game, "more");
      await page.waitForSelector("#panel", { visible: true });
      assert.deepEqual((await panel()).links, ["editor.html"]);
      await shot(page, "22-more.png");
      await page.tap("#panel-close");
      const methods = await page.evaluate(() => window.hostLines);
      for (const m of ["rate", "showRank", "more"]) assert.ok(methods.includes(m), `${m} reached the host: ${methods}`);
      assert.equal(await scene(game), "MainMenuLayer");
    });
  });
});
