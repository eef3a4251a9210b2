// The screens as the phone turns, and the ways back, in the browser build: headless Chromium
// emulating phones and a tablet held both ways, the page's canvas following the device
// pixels. Run by scripts/test-web.sh with the rest of web/tests.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  LONG, PHONE, TO_LEVEL_ONE, browser, browserDriver, browserSuite, freshPage as freshPageOf, lineMakingSwap, ok,
  openAutomated, scriptTap, scriptedSwap, settleOn, shot, site, tapThrough, winLevel, withPage,
} from "./harness.mjs";

browserSuite();

const freshPage = (viewport = PHONE) => freshPageOf(browser, viewport);

// The three devices, upright; turned, width and height change places.
const DEVICES = [
  { name: "phone 360 x 800 at scale 3", viewport: { ...PHONE, width: 360, height: 800 } },
  { name: "phone 390 x 844 at scale 3", viewport: { ...PHONE, width: 390, height: 844 } },
  { name: "tablet 768 x 1024", viewport: { ...PHONE, width: 768, height: 1024, deviceScaleFactor: 2 } },
];
const upright = (viewport) => ({ ...viewport, isLandscape: false });
const sideways = (viewport) => ({ ...viewport, width: viewport.height, height: viewport.width, isLandscape: true });

// Turns the page and lets the game see it: the page's own frames pick up the new size,
// then a game frame lays the screens out.
async function turn(page, game, viewport) {
  await page.setViewport(viewport);
  const wanted = [Math.round(viewport.width * viewport.deviceScaleFactor), Math.round(viewport.height * viewport.deviceScaleFactor)];
  let frame;
  for (let tries = 0; tries < 100; ++tries) {
    await new Promise((done) => setTimeout(done, 50));
    await ok(game, "wait 0.05");
    frame = (await ok(game, "view")).frame;
    if (frame[0] === wanted[0] && frame[1] === wanted[1]) break;
  }
  assert.deepEqual(frame, wanted, "the game's frame follows the canvas's device pixels");
  await ok(game, "wait 0.2");
  return frame;
}

const inside = (box, area, slack = 1) =>
  box[0] >= area[0] - slack && box[1] >= area[1] - slack &&
  box[0] + box[2] <= area[0] + area[2] + slack && box[1] + box[3] <= area[1] + area[3] + slack;
const overlap = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
const text = (box) => `[${box.map((v) => Math.round(v)).join(", ")}]`;

// Each named node is drawn whole inside the safe area (the whole frame without insets).
async function expectInside(game, names, what) {
  const safe = (await ok(game, "safearea")).box;
  for (const name of names) {
    const { box, visible } = await ok(game, `box ${name}`);
    if (!visible) continue;
    assert.ok(inside(box, safe), `${what}: ${name} at ${text(box)} lies outside ${text(safe)}`);
  }
  return safe;
}

const MENU = ["play", "rate", "more", "rank", "music_on", "music_off", "motion_full", "motion_reduced"];
const WORLDS = ["world1", "world2", "world3", "world4", "previous"];

// The play screen whole: the top bar, the goal panel and the pause button inside the
// frame, the board between them and centred across the screen.
async function expectWholePlayScreen(game, what) {
  const safe = await expectInside(game, ["top_bar", "goal_panel", "pause", "level_title"], what);
  const bar = (await ok(game, "box top_bar")).box;
  const pause = (await ok(game, "box pause")).box;
  const topLeft = await ok(game, "cell 8 0");
  const topRight = await ok(game, "cell 8 7");
  const bottomLeft = await ok(game, "cell 0 0");
  for (const cell of [topLeft, topRight, bottomLeft])
    assert.ok(inside([cell.x, cell.y, 0, 0], safe), `${what}: a corner cell at ${cell.x}, ${cell.y} is cut off`);
  const middle = (topLeft.x + topRight.x) / 2;
  assert.ok(Math.abs(middle - (safe[0] + safe[2] / 2)) < 2, `${what}: the board sits off-centre (${middle})`);
  assert.ok(topLeft.y > bar[1] + bar[3] - 1, `${what}: the board's top row is under the top bar`);
  assert.ok(bottomLeft.y < pause[1] + 1, `${what}: the board's bottom row is over the pause button`);
}

describe("screens as the phone turns", LONG, () => {
  test("a phone opened sideways and turned upright shows the whole menu and world select", LONG, async () => {
    await withPage(await freshPage(sideways(DEVICES[0].viewport)), async (page) => {
      await openAutomated(page, site.url, "&time=11");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      await page.waitForSelector("#rotate", { visible: true });
      const frame = await turn(page, game, upright(DEVICES[0].viewport));
      assert.deepEqual(frame, [1080, 2400]);
      assert.deepEqual((await ok(game, "view")).design, [576, 1280]);
      await expectInside(game, MENU, "menu after the turn");
      await shot(page, "layout-turned-menu.png");
      await tapThrough(game, scriptTap(game), [["play", "SelectWorldScene"]]);
      await expectInside(game, WORLDS, "world select after the turn");
      // Not zoomed: the four worlds fit one screen side by side, two to a row.
      const first = (await ok(game, "box world1")).box;
      const fourth = (await ok(game, "box world4")).box;
      assert.ok(fourth[0] + fourth[2] - first[0] <= frame[0] + 1, "the worlds do not fit across the screen");
    });
  });

  for (const device of DEVICES) {
    test(`${device.name}: menu, world select and a level, turned both ways`, LONG, async () => {
      await withPage(await freshPage(upright(device.viewport)), async (page) => {
        await openAutomated(page, site.url, "&time=12");
        const game = browserDriver(page);
        await settleOn(game, "MainMenuLayer");
        for (const viewport of [sideways(device.viewport), upright(device.viewport)]) {
          await turn(page, game, viewport);
          await expectInside(game, MENU, `${device.name}, menu, ${viewport.isLandscape ? "sideways" : "upright"}`);
        }
        await tapThrough(game, scriptTap(game), [["play", "SelectWorldScene"]]);
        for (const viewport of [sideways(device.viewport), upright(device.viewport)]) {
          await turn(page, game, viewport);
          await expectInside(game, WORLDS, `${device.name}, worlds, ${viewport.isLandscape ? "sideways" : "upright"}`);
        }
        await tapThrough(game, scriptTap(game), TO_LEVEL_ONE.slice(1));
        await expectWholePlayScreen(game, `${device.name}, level 1-1 upright`);
        // Mid-level, both ways and back, and the level still plays.
        for (const viewport of [sideways(device.viewport), upright(device.viewport), sideways(device.viewport)]) {
          await turn(page, game, viewport);
          await expectWholePlayScreen(game, `${device.name}, level 1-1 ${viewport.isLandscape ? "sideways" : "upright"}`);
        }
        if (device.viewport.width >= 600) await shot(page, "layout-tablet-sideways-play.png");
        await turn(page, game, upright(device.viewport));
        const before = (await ok(game, "state")).moves;
        const { candies } = await ok(game, "board");
        const swap = lineMakingSwap(candies);
        await scriptedSwap(game, swap.from, swap.to);
        assert.equal((await ok(game, "state")).moves, before - 1, "a swap after the turns counts");
      });
    });
  }

  test("the tablet held sideways shows the goals card whole, Play below its text, and the menu's lollipops clear of its buttons", LONG, async () => {
    const tablet = DEVICES[2].viewport;
    await withPage(await freshPage(sideways(tablet)), async (page) => {
      await openAutomated(page, site.url, "&time=13");
      const game = browserDriver(page);
      await settleOn(game, "MainMenuLayer");
      for (const viewport of [sideways(tablet), upright(tablet)]) {
        await turn(page, game, viewport);
        await expectMenuClearOfLollipops(game, viewport.isLandscape ? "sideways" : "upright");
      }
      await turn(page, game, sideways(tablet));
      await tapThrough(game, scriptTap(game), TO_LEVEL_ONE.slice(0, 3));
      const frame = (await ok(game, "view")).frame;
      const card = (await ok(game, "box goals_card")).box;
      assert.ok(inside(card, [0, 0, frame[0], frame[1]]), `the goals card ${text(card)} is cut by the ${frame} frame`);
      const rule = (await ok(game, "box moves_rule")).box;
      const play = (await ok(game, "box play")).box;
      assert.ok(!overlap(play, rule), `Play ${text(play)} lies over "within the moves given" ${text(rule)}`);
      await shot(page, "layout-tablet-sideways-goals.png");
    });
  });
});

// The lollipops of the menu's background (main/bg.jpg, 800 x 1280), as boxes of that picture.
const LOLLIPOPS = { pink: [78, 848, 104, 104], blue: [628, 798, 124, 124], yellow: [560, 918, 80, 80], green: [198, 958, 64, 40] };

async function expectMenuClearOfLollipops(game, what) {
  const picture = (await ok(game, "box background")).box;
  for (const name of MENU) {
    const { box, visible } = await ok(game, `box ${name}`);
    if (!visible) continue;
    for (const [kind, [x, y, w, h]] of Object.entries(LOLLIPOPS)) {
      const lollipop = [picture[0] + (x / 800) * picture[2], picture[1] + (y / 1280) * picture[3],
        (w / 800) * picture[2], (h / 1280) * picture[3]];
      assert.ok(!overlap(box, lollipop), `menu ${what}: ${name} ${text(box)} overlaps the ${kind} lollipop ${text(lollipop)}`);
    }
  }
}

describe("the ways back from the pages around a level", LONG, () => {
  // A player's back: Escape or Backspace on the keyboard, the phone's back key.
  for (const key of ["Escape", "Backspace"]) {
    test(`${key} on the goals, win and fail pages goes to the level list`, LONG, async () => {
      await withPage(await freshPage(), async (page) => {
        await openAutomated(page, site.url, "&time=14");
        const game = browserDriver(page);
        await settleOn(game, "MainMenuLayer");
        const tap = scriptTap(game);
        const back = async (from) => {
          await page.keyboard.press(key);
          await settleOn(game, "StageScene");
          const list = await ok(game, "node level1");
          assert.equal(list.visible, true, `${key} on the ${from} page did not reach the level list`);
        };

        await tapThrough(game, tap, TO_LEVEL_ONE.slice(0, 3));
        await back("goals");

        await tapThrough(game, tap, TO_LEVEL_ONE.slice(2));
        await winLevel(game);
        await settleOn(game, "GameResultScene", 10);
        assert.ok(await ok(game, "node next"), "the win page is on show");
        await back("win");

        // A loss: level 1-3's two goals of twelve, and only swaps of other kinds.
        await ok(game, "set stage_1_3 1-3-0-1-0");
        await tapThrough(game, tap, [["previous", "SelectWorldScene"], ["world1", "StageScene"],
          ["level3", "GameResultScene"], ["play", "PlayGameLayer"]]);
        await loseLevel(game);
        await settleOn(game, "GameResultScene", 10);
        await assert.rejects(ok(game, "node next"), "the fail page has no next button");
        await back("fail");
      });
    });
  }
});

// Spends every move on lines of kinds no goal asks for.
async function loseLevel(game) {
  for (let move = 0; move < 60; ++move) {
    const state = await ok(game, "state");
    if (state.gameOver) return;
    const wanted = new Set(state.goals.map((g) => g.type));
    const { candies } = await ok(game, "board");
    const spare = [1, 2, 3, 4, 5, 6].find((t) => !wanted.has(t));
    const other = [1, 2, 3, 4, 5, 6].find((t) => !wanted.has(t) && t !== spare);
    // Three of a spare kind where one swap lines them up, as winLevel sets up a goal's.
    const ordinary = (t) => t >= 1 && t <= 6;
    let spot = null;
    for (let r = 0; !spot && r + 1 < candies.length; ++r)
      for (let c = 0; !spot && c + 2 < candies[r].length; ++c)
        if ([candies[r][c], candies[r][c + 1], candies[r][c + 2], candies[r + 1][c + 2]].every(ordinary)) spot = [r, c];
    if (!spot) throw new Error("no room on the board to set up a line");
    const [r, c] = spot;
    await ok(game, `put ${r} ${c} ${spare}`);
    await ok(game, `put ${r} ${c + 1} ${spare}`);
    await ok(game, `put ${r} ${c + 2} ${other}`);
    await ok(game, `put ${r + 1} ${c + 2} ${spare}`);
    await scriptedSwap(game, [r + 1, c + 2], [r, c + 2]);
  }
  throw new Error("the level did not end");
}
