// The level editor page (editor.html): painting by touch and mouse, goals and moves, level
// files byte for byte, faults from the level lab, share links, and the contract tools use
// (window.editor).
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import {
  PHONE, browser, browserDriver, browserSuite, freshPage, ok, pageLog, phonePage, scriptedSwap, settleOn, shotPath,
  site, winLevel,
} from "./harness.mjs";

const CONFIG = resolve(import.meta.dirname, "../../Resources/config");
const LEVELLAB = resolve(process.env.GAME_LEVELLAB ?? resolve(import.meta.dirname, "../../build/levellab"));
const DESKTOP_VIEW = { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false };

browserSuite();

async function openEditor(viewport, query = "", { fresh = true } = {}) {
  const page = await phonePage(browser, viewport);
  if (fresh) {
    // A page of its own: nothing kept from an earlier test.
    await page.goto(`${site.url}editor.html?blank`, { waitUntil: "load" });
    await page.evaluate(() => localStorage.clear());
  }
  await page.goto(`${site.url}editor.html${query}`, { waitUntil: "load" });
  await page.evaluate(() => window.editor.ready);
  return page;
}

const level = (page) => page.evaluate(() => window.editor.level());
const parse = (text) => JSON.parse(text.replace(/^\s*\/\/.*$/gm, ""));

// The centre of a board cell in page pixels; rows as the file lists them (0 the top row).
async function cellPoint(page, fileRow, column) {
  const box = await (await page.$("#board")).boundingBox();
  return { x: box.x + (column + 0.5) * box.width / 8, y: box.y + (fileRow + 0.5) * box.height / 9 };
}

async function pickTool(page, name) {
  const buttons = await page.$$("#palette button");
  for (const b of buttons) {
    if ((await b.evaluate((e) => e.textContent.trim())) === name) return b.click();
  }
  throw new Error(`no tool ${name}`);
}

async function waitFaults(page) {
  await page.waitForFunction(() => !document.querySelector("#faults .pending"), { timeout: 30000 });
  return page.evaluate(() => window.editor.faults());
}

describe("the editor on a phone held upright", () => {
  test("taps and drags paint cells, undo and redo step back and forth, and the level survives a reload", async () => {
    const page = await openEditor(undefined);
    try {
      await page.click("#new");
      await pickTool(page, "Hole");
      let p = await cellPoint(page, 0, 0);
      await page.touchscreen.tap(p.x, p.y);
      assert.equal(parse(await level(page)).tileMap[0][0], 0, "a tap paints one cell");

      // One finger drags across the second row: one stroke, one undo step.
      await pickTool(page, "2 layers");
      p = await cellPoint(page, 1, 1);
      await page.touchscreen.touchStart(p.x, p.y);
      for (let c = 1; c <= 6; ++c) {
        const q = await cellPoint(page, 1, c);
        await page.touchscreen.touchMove(q.x, q.y);
      }
      await page.touchscreen.touchEnd();
      assert.deepEqual(parse(await level(page)).tileMap[1], [1, 3, 3, 3, 3, 3, 3, 1]);

      await page.click("#undo");
      assert.deepEqual(parse(await level(page)).tileMap[1], [1, 1, 1, 1, 1, 1, 1, 1], "the whole drag is one step");
      assert.equal(parse(await level(page)).tileMap[0][0], 0);
      await page.click("#redo");
      assert.deepEqual(parse(await level(page)).tileMap[1], [1, 3, 3, 3, 3, 3, 3, 1]);

      // Goals and moves, set by hand.
      await page.select("#add-goal", "map-2");
      await page.select("#add-goal", "candy-3");
      await page.select("#add-goal", "keys");
      await page.click("#moves-up");
      const made = parse(await level(page));
      assert.equal(made.moves, 21);
      assert.deepEqual(made.target, [
        { type: 1, data: [{ candy_type: 3, collects: 20 }] },
        { type: 2, data: [{ map_type: 2, collects: 12 }] },
        { type: 3, collects: 2 },
      ], "goals are written in the level lab's order, the layer goal counting the board's layers");
      const input = (await page.$$("#goals input"))[0];
      await input.click({ clickCount: 3 });
      await input.type("15");
      await page.keyboard.press("Tab");
      assert.equal(parse(await level(page)).target[0].data[0].collects, 15);

      const before = await level(page);
      assert.deepEqual(page.log.filter((l) => /Failed to load resource/.test(l)), [], "every file the page asks for is there");
      await page.screenshot({ path: shotPath("editor-phone.png"), fullPage: true });
      await page.reload({ waitUntil: "load" });
      await page.evaluate(() => window.editor.ready);
      assert.equal(await level(page), before, "a reload opens the level being edited");
    } catch (error) {
      throw new Error(`${error.message}\n${pageLog(page)}`);
    } finally {
      await page.close();
    }
  });

  test("a broken level shows its faults in plain words", async () => {
    const page = await openEditor(undefined);
    try {
      const text = readFileSync(join(CONFIG, "stage1_11.txt"), "utf8");
      const sound = await page.evaluate((t) => window.editor.load(t), text);
      assert.deepEqual(sound, [], "a shipped level has no faults");
      assert.match(await page.$eval("#faults", (e) => e.textContent), /No faults/);

      // Layers asked for that the board does not have, a donut shut in by holes, a cake
      // goal with no column to bring it down.
      const broken = JSON.parse(text.replace(/^\s*\/\/.*$/gm, ""));
      broken.target = [{ type: 2, data: [{ map_type: 2, collects: 99 }] }];
      const faults = await page.evaluate((t) => window.editor.load(t), JSON.stringify(broken));
      assert.ok(faults.some((f) => /layer goal is 99 but the board has/.test(f)), faults.join("\n"));
      const shown = await page.$$eval("#faults li.fault", (items) => items.map((i) => i.textContent));
      assert.deepEqual(shown, faults, "the page lists the same lines as faults()");

      const notJson = await page.evaluate(() => window.editor.load("{ \"tileMap\": [ oops"));
      assert.equal(notJson.length, 1);
      assert.match(notJson[0], /not parse as JSON/i);
    } finally {
      await page.close();
    }
  });
});

describe("level files", () => {
  test("every shipped level opens and saves byte for byte, and so does a hand-written file", async () => {
    const page = await openEditor(DESKTOP_VIEW);
    try {
      const names = readdirSync(CONFIG).filter((n) => /^stage\d+_\d+\.txt$/.test(n));
      assert.equal(names.length, 140);
      const texts = Object.fromEntries(names.map((n) => [n, readFileSync(join(CONFIG, n), "utf8")]));
      const differ = await page.evaluate(async (all) => {
        const out = [];
        for (const [name, text] of Object.entries(all)) {
          await window.editor.load(text);
          if (window.editor.level() !== text) out.push(name);
        }
        return out;
      }, texts);
      assert.deepEqual(differ, []);

      // Through the page's own buttons: a file in another layout opened from disk, and the
      // saved download, are the same bytes.
      const handMade = "/* made by hand */ {\"moves\":12,\"target\":[{\"type\":3,\"collects\":1}],\n" +
        "\"tileMap\":[[1,1,1,1,1,1,1,1],[1,1,1,1,1,1,1,1],[1,1,1,1,1,1,1,1],[1,1,1,1,1,1,1,1]," +
        "[1,1,1,1,1,1,1,1],[1,1,1,1,1,1,1,1],[1,1,1,1,1,1,1,1],[1,1,1,1,1,1,1,1],[1,1,1,1,1,1,1,1]]}";
      const folder = mkdtempSync(join(tmpdir(), "editor-files-"));
      writeFileSync(join(folder, "mine.txt"), handMade);
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
      await chooser.accept([join(folder, "mine.txt")]);
      await page.waitForFunction((t) => window.editor.level() === t, {}, handMade);

      const downloads = mkdtempSync(join(tmpdir(), "editor-saved-"));
      const cdp = await page.createCDPSession();
      await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
      await page.click("#save");
      const saved = join(downloads, "mine.txt");
      for (let i = 0; i < 200 && !readdirSync(downloads).includes("mine.txt"); ++i)
        await new Promise((r) => setTimeout(r, 50));
      assert.equal(readFileSync(saved, "utf8"), handMade, "the saved file is the opened file");

      // Once edited, the file is written in the shipped layout.
      await pickTool(page, "Donut");
      const p = await cellPoint(page, 8, 0);
      await page.mouse.click(p.x, p.y);
      const edited = await level(page);
      assert.notEqual(edited, handMade);
      assert.equal(parse(edited).tileMap[8][0], 5);
      assert.match(edited, /^\{\n {2}"tileMap": \[\n {4}\[1,1,1,1,1,1,1,1\],\n/);
    } finally {
      await page.close();
    }
  });
});

describe("share links", () => {
  test("a shared link opens the same level in a fresh editor; a damaged one says so", async () => {
    const page = await openEditor(DESKTOP_VIEW);
    let fresh;
    try {
      const text = readFileSync(join(CONFIG, "stage4_40.txt"), "utf8");
      await page.evaluate((t) => window.editor.load(t), text);
      const link = await page.evaluate(() => window.editor.shareLink());
      assert.match(link, /^index\.html\?play=[A-Za-z0-9_-]+$/);
      assert.ok(link.length < 100, `a compact link: ${link}`);
      await page.click("#share");
      assert.equal(await page.$eval("#share-link", (e) => e.value), new URL(link, site.url).href);
      await page.screenshot({ path: shotPath("editor-desktop.png") });

      const code = link.split("play=")[1];
      fresh = await openEditor(DESKTOP_VIEW, `?play=${code}`);
      const opened = parse(await level(fresh));
      const original = parse(text);
      assert.deepEqual(opened, original, "board, moves and goals arrive whole");
      await fresh.close();

      // Cut short, one character changed, made up: a message, and the page still works.
      for (const bad of [code.slice(0, -3), code.slice(0, 10) + (code[10] === "A" ? "B" : "A") + code.slice(11),
                         "%3Cscript%3E", "A".repeat(5000)]) {
        fresh = await openEditor(DESKTOP_VIEW, `?play=${bad}`);
        const shown = await fresh.$eval("#message", (e) => (e.hidden ? "" : e.textContent));
        assert.match(shown, /link/i, `a message for ${bad.slice(0, 40)}`);
        assert.equal(fresh.log.filter((l) => l.startsWith("pageerror")).length, 0, pageLog(fresh));
        assert.equal(parse(await level(fresh)).tileMap.length, 9, "the editor still holds a level");
        await fresh.close();
      }
      fresh = null;
    } finally {
      await fresh?.close();
      await page.close();
    }
  });
});

describe("the verdict", () => {
  // The desktop's line for a level file; the page must answer exactly this.
  function desktopVerdict(file, runs, seed, player) {
    return execFileSync(LEVELLAB, ["verdict", file, "--runs", String(runs), "--seed", String(seed), "--player", player],
                        { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }).trim();
  }

  test("the page's figures are levellab verdict's, for three game levels and one drawn here, both bots", {
    skip: !existsSync(LEVELLAB) && `no ${LEVELLAB}: build the desktop first`,
  }, async () => {
    const page = await openEditor(DESKTOP_VIEW);
    try {
      const folder = mkdtempSync(join(tmpdir(), "editor-verdict-"));
      const levels = ["stage1_8.txt", "stage2_20.txt", "stage4_40.txt"].map((n) => join(CONFIG, n));
      // Drawn by hand: holes down the middle, a donut row at the foot, layers and keys asked for.
      await page.click("#new");
      await pickTool(page, "Hole");
      for (let r = 0; r < 4; ++r) await page.mouse.click(...Object.values(await cellPoint(page, r, 3)));
      await pickTool(page, "Donut");
      let p = await cellPoint(page, 8, 0);
      const q = await cellPoint(page, 8, 7);
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await page.mouse.move(q.x, q.y, { steps: 12 });
      await page.mouse.up();
      await pickTool(page, "1 layer");
      p = await cellPoint(page, 5, 5);
      await page.mouse.click(p.x, p.y);
      await page.select("#add-goal", "map-5");
      await page.select("#add-goal", "keys");
      const drawn = join(folder, "drawn.txt");
      writeFileSync(drawn, await level(page));
      assert.deepEqual(parse(readFileSync(drawn, "utf8")).tileMap[8], [5, 5, 5, 5, 5, 5, 5, 5]);
      levels.push(drawn);

      for (const file of levels) {
        await page.evaluate((t) => window.editor.load(t), readFileSync(file, "utf8"));
        for (const player of ["greedy", "careful"]) {
          const mine = await page.evaluate((o) => window.editor.verdict(o), { runs: 150, seed: 9, player });
          assert.equal(mine, desktopVerdict(file, 150, 9, player), `${file}, ${player}`);
        }
      }
    } finally {
      await page.close();
    }
  });

  test("Test plays both bots with the page responsive and shows their figures", async () => {
    const page = await openEditor(undefined);
    try {
      await page.evaluate((t) => window.editor.load(t), readFileSync(join(CONFIG, "stage2_20.txt"), "utf8"));
      const runs = await page.$("#runs");
      await runs.click({ clickCount: 3 });
      await runs.type("400");
      await page.click("#test");
      // While the bots play, the page answers at once.
      await page.waitForSelector("#progress:not([hidden])", { timeout: 10000 }).catch(() => {});
      const answered = await page.evaluate(() => {
        const start = performance.now();
        return new Promise((ok) => requestAnimationFrame(() => ok(performance.now() - start)));
      });
      assert.ok(answered < 500, `a frame in ${answered} ms while the bots play`);
      await page.waitForFunction(() => !document.getElementById("test").disabled && !document.getElementById("verdict").hidden,
                                 { timeout: 120000 });
      const rows = await page.$$eval("#verdict tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
      const won = rows.find((r) => r[0] === "Won");
      const greedy = JSON.parse(await page.evaluate(() => window.editor.verdict({ runs: 400, seed: 1, player: "greedy" })));
      assert.ok(won[1].startsWith(`${(100 * greedy.win_rate).toFixed(1)}\u00a0%`), won.join(" | "));
      assert.match(won[2], /^\d+\.\d\u00a0%/, "the careful bot's rate beside it");
      const near = rows.find((r) => r[0].startsWith("Nearest game levels"));
      assert.match(near[1], /\d-\d+ \u00b7 \d/, "levels of the game near the greedy bot's rate");
      assert.match(near[2], /\d-\d+ \u00b7 \d/, "and near the careful bot's");
      await page.screenshot({ path: shotPath("editor-phone-verdict.png"), fullPage: true });
    } finally {
      await page.close();
    }
  });
});
describe("play and share in the game", () => {
  // A drawn level, its link opened in a fresh game page (a browser profile of its own).
  async function drawAndShare(page, moves) {
    await page.click("#new");
    await pickTool(page, "Hole");
    for (const c of [0, 7]) {
      const p = await cellPoint(page, 0, c);
      await page.touchscreen.tap(p.x, p.y);
    }
    await page.select("#add-goal", "candy-1");
    const input = (await page.$$("#goals input"))[0];
    await input.click({ clickCount: 3 });
    await input.type("6");
    const movesInput = await page.$("#moves");
    await movesInput.click({ clickCount: 3 });
    await movesInput.type(String(moves));
    await page.keyboard.press("Tab");
    const drawn = parse(await level(page));
    assert.equal(drawn.moves, moves);
    return { drawn, link: await page.evaluate(() => window.editor.shareLink()) };
  }

  async function openShared(link, query) {
    const game = await freshPage(browser);
    await game.goto(`${site.url}${link}${query}`, { waitUntil: "load" });
    await game.waitForFunction("window.gameReady === true", { timeout: 120000, polling: 100 });
    const driver = browserDriver(game);
    await settleOn(driver, "PlayGameLayer");
    return { game, driver };
  }

  test("a shared level plays as drawn in a fresh game page, is won, and leaves the game's progress alone", async () => {
    const page = await openEditor(PHONE);
    let game;
    try {
      const { drawn, link } = await drawAndShare(page, 15);
      let driver;
      ({ game, driver } = await openShared(link, "&automation&time=3"));
      const board = await ok(driver, "board");
      // The board reply counts rows from the bottom; the file lists the top row first.
      assert.deepEqual(board.cells.slice().reverse().map((row) => row.map((v) => Math.sign(v))),
                       drawn.tileMap.map((row) => row.map((v) => Math.sign(v))));
      // The whole play screen, as for a level of the game, but for the level's number.
      for (const name of ["top_bar", "goal_panel", "pause"])
        assert.equal((await ok(driver, `node ${name}`)).visible, true, `${name} on show`);
      assert.equal((await ok(driver, "node level_title")).visible, false, "no level number for a shared level");
      const state = await ok(driver, "state");
      assert.equal(state.moves, 15);
      assert.deepEqual(state.goals.map((g) => [g.kind, g.type]), [["candy", 1]]);
      assert.ok(state.goals[0].left <= 6, "six red candies, fewer once the first board's own lines are counted");
      await winLevel(driver);
      await ok(driver, "wait 3");
      assert.equal((await ok(driver, "scene")).layer, "GameResultScene");
      assert.ok(game.log.some((l) => l.includes('"method":"finishLevel"')), "the level was won");
      for (const key of ["stage_0_1", "stage_1_1", "stage_1_2"])
        assert.equal((await ok(driver, `get ${key}`)).value, null, `${key} stays unstored`);
    } catch (error) {
      throw new Error(`${error.message}\n${game ? pageLog(game) : ""}`);
    } finally {
      await game?.context.close();
      await page.close();
    }
  });

  test("Play opens the level in the game, and its end leads back to the editor", async () => {
    const page = await openEditor(PHONE);
    let game;
    try {
      // One move for six red candies: lost after the first swap.
      const { link } = await drawAndShare(page, 1);
      const play = await page.$("#play");
      await Promise.all([page.waitForNavigation(), play.tap()]);
      assert.equal(new URL(page.url()).search, `?${link.split("?")[1]}&from=editor`);
      let driver;
      ({ game, driver } = await openShared(link, "&from=editor&automation&time=4"));
      const hint = await ok(driver, "hint");
      await scriptedSwap(driver, [hint.swap[0], hint.swap[1]], [hint.swap[2], hint.swap[3]]);
      await ok(driver, "wait 3");
      assert.equal((await ok(driver, "scene")).layer, "GameResultScene", "the level is lost");
      await game.waitForSelector("#editor-return a", { timeout: 10000 });
      // The click is the page's first real gesture, so the game page first adds its own
      // history entry (a same-document navigation): wait for the editor's address itself.
      await game.click("#editor-return a");
      for (const until = Date.now() + 10000; !/editor\.html$/.test(game.url()) && Date.now() < until; )
        await new Promise((resolve) => setTimeout(resolve, 50));
      assert.match(game.url(), /editor\.html$/);
    } finally {
      await game?.context.close();
      await page.close();
    }
  });

  test("a shared link opened in real time starts on the play screen with every picture the screen shows", async () => {
    const page = await openEditor(PHONE);
    const game = await freshPage(browser);
    try {
      await page.evaluate((t) => window.editor.load(t), readFileSync(join(CONFIG, "stage4_40.txt"), "utf8"));
      const link = await page.evaluate(() => window.editor.shareLink());
      await game.goto(`${site.url}${link}`, { waitUntil: "load" });
      await game.waitForFunction(() => window.gameStartedAt !== undefined, { timeout: 120000, polling: 100 });
      const playing = () => game.log.some((l) => l.includes('"page":"PlayGamePage"') && l.includes("onPageStart"));
      for (let i = 0; i < 100 && !playing(); ++i) await new Promise((r) => setTimeout(r, 100));
      assert.ok(playing(), pageLog(game));
      assert.deepEqual(game.log.filter((l) => /not found on the asset path|cannot be loaded/.test(l)), [],
                       "the level's pictures were in before it started");
      await game.screenshot({ path: shotPath("editor-shared-level.png") });
    } finally {
      await game.context.close();
      await page.close();
    }
  });

  test("a damaged link on the game page gives a message instead of the game", async () => {
    const game = await freshPage(browser);
    try {
      await game.goto(`${site.url}index.html?play=AAAAbroken&automation`, { waitUntil: "load" });
      await game.waitForSelector("#message:not([hidden])", { timeout: 20000 });
      assert.match(await game.$eval("#message", (e) => e.textContent), /link/);
      assert.notEqual(await game.evaluate(() => window.gameReady), true);
      assert.equal(game.log.filter((l) => l.startsWith("pageerror")).length, 0, pageLog(game));
    } finally {
      await game.context.close();
    }
  });
});
