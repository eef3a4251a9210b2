// The player's progress in the browser: a win is kept by a reload right after the winning
// move, two tabs of the site both keep their wins, and two copies of the site on one host
// keep progress of their own.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
  LONG, SITE, browser, browserDriver, browserSuite, freshPage as freshPageOf, ok, openAutomated, pageLog, phonePage,
  scriptedSwap, settleOn, site, winLevel, withPage, withPageLog,
} from "./harness.mjs";
import { serveSite } from "./server.mjs";

browserSuite();

const ORDINARY = (t) => t >= 1 && t <= 6;

// Sets up three candies of the open goal's kind one swap from a line; the swap's two cells.
async function setUpLine(game, kind) {
  const { candies } = await ok(game, "board");
  for (let r = 0; r + 1 < candies.length; ++r)
    for (let c = 0; c + 2 < candies[r].length; ++c) {
      if (![candies[r][c], candies[r][c + 1], candies[r][c + 2], candies[r + 1][c + 2]].every(ORDINARY)) continue;
      await ok(game, `put ${r} ${c} ${kind}`);
      await ok(game, `put ${r} ${c + 1} ${kind}`);
      await ok(game, `put ${r} ${c + 2} ${kind === 1 ? 2 : 1}`);
      await ok(game, `put ${r + 1} ${c + 2} ${kind}`);
      return [[r + 1, c + 2], [r, c + 2]];
    }
  throw new Error("no room on the board to set up a line");
}

// Plays level 1-1 (one candy goal) up to its winning move, makes that move and lets
// `seconds` of game time pass after the finger is lifted.
async function winningMoveThen(game, seconds) {
  for (let move = 0; move < 40; ++move) {
    const state = await ok(game, "state");
    const open = state.goals.filter((g) => g.left > 0);
    assert.equal(open.length, 1, `level 1-1 has one candy goal: ${JSON.stringify(state.goals)}`);
    const [from, to] = await setUpLine(game, open[0].type);
    if (open[0].left > 3) {
      await scriptedSwap(game, from, to);
      continue;
    }
    // The winning move: a line of three of the last three candies.
    const a = await ok(game, `cell ${from[0]} ${from[1]}`);
    const b = await ok(game, `cell ${to[0]} ${to[1]}`);
    await ok(game, `down ${a.x} ${a.y}`);
    await ok(game, "wait 0.05");
    await ok(game, `move ${b.x} ${b.y}`);
    await ok(game, `up ${b.x} ${b.y}`);
    await ok(game, `wait ${seconds}`);
    return;
  }
  throw new Error("level 1-1 was not won in 40 moves");
}

// Waits until the page has put its latest change into IndexedDB (real time).
async function published(page) {
  await page.waitForFunction(
    "window.Module.gameStore && !window.Module.gameStore.busy && Module._web_store_unpublished() === 0",
    { timeout: 20000, polling: 20 });
}

async function record(game, key) {
  return (await ok(game, `get ${key}`)).value;
}

// A page in the background gets no frames, and the game starts in frames: the page is
// brought to the front first.
async function reopen(page) {
  await page.bringToFront();
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction("window.gameReady === true", { timeout: 120000 });
}

describe("stored progress in the browser", LONG, () => {
  for (const seconds of [0.1, 0.8]) {
    test(`a win is kept when the page is reloaded ${seconds} s after the winning move`, LONG, async () => {
      await withPage(await freshPageOf(browser), async (page) => {
        await openAutomated(page, site.url, "&time=5&level=1-1");
        const game = browserDriver(page);
        await settleOn(game, "PlayGameLayer");
        await winningMoveThen(game, seconds);
        await published(page);
        await reopen(page);
        const kept = await record(game, "stage_1_1");
        assert.match(kept ?? "", /^1-1-[123]-0-[1-9]\d*$/, `level 1-1 passed after the reload: ${kept}`);
        assert.match((await record(game, "stage_1_2")) ?? "", /^1-2-0-1-0$/, "and 1-2 open");
      });
    });
  }

  test("two tabs of the site each win a level and both wins are kept", LONG, async () => {
    const context = await browser.createBrowserContext();
    const tabA = await phonePage(context);
    const tabB = await phonePage(context);
    try {
      // Tab B is open (it read the store) before tab A wins 1-2; then B wins 1-3.
      await tabB.bringToFront();
      await openAutomated(tabB, site.url, "&time=11&level=1-3");
      await tabA.bringToFront();
      await openAutomated(tabA, site.url, "&time=12&level=1-2");
      const a = browserDriver(tabA), b = browserDriver(tabB);
      await settleOn(a, "PlayGameLayer");
      await winLevel(a);
      await published(tabA);
      assert.equal(await record(b, "stage_1_2"), null, "tab B read the store before tab A's win");
      await tabB.bringToFront();
      await settleOn(b, "PlayGameLayer");
      await winLevel(b);
      await published(tabB);
      assert.ok((await tabB.evaluate(() => window.Module.gameStore.merges)) > 0, "tab B built on tab A's copy");

      for (const [tab, game] of [[tabA, a], [tabB, b]]) {
        await reopen(tab);
        assert.match((await record(game, "stage_1_2")) ?? "", /^1-2-[123]-0-[1-9]\d*$/, "tab A's win of 1-2");
        assert.match((await record(game, "stage_1_3")) ?? "", /^1-3-[123]-0-[1-9]\d*$/, "tab B's win of 1-3");
        assert.equal(await record(game, "stage_1_4"), "1-4-0-1-0", "1-4 opened by the win of 1-3");
      }
    } catch (error) {
      error.message += `\ntab A:\n${pageLog(tabA)}\ntab B:\n${pageLog(tabB)}`;
      throw error;
    } finally {
      await context.close();
    }
  });

  test("two copies of the site on one host keep their own progress", LONG, async () => {
    // One host serving the same site at /first/ and /second/.
    const folder = mkdtempSync(join(tmpdir(), "two-sites-"));
    symlinkSync(SITE, join(folder, "first"));
    symlinkSync(SITE, join(folder, "second"));
    const host = await serveSite(folder);
    const page = await freshPageOf(browser);
    try {
      await withPageLog(page, async () => {
        await openAutomated(page, `${host.url}first/`);
        const game = browserDriver(page);
        await ok(game, "set stage_1_1 1-1-3-0-4200");
        await published(page);
        await openAutomated(page, `${host.url}second/`);
        assert.equal(await record(game, "stage_1_1"), null, "the second copy has no progress of the first");
        await ok(game, "set stage_1_1 1-1-1-0-100");
        await published(page);
        await openAutomated(page, `${host.url}first/`);
        assert.equal(await record(game, "stage_1_1"), "1-1-3-0-4200");
      });
    } finally {
      await page.context.close();
      await host.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
