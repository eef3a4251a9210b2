// What the browser tests share: the site and the browser, a phone held upright, the
// automation contract of both builds behind one call, and play helpers that work from the
// board's own replies.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

import { serveSite } from "./server.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
export const SITE = resolve(process.env.GAME_WEB_SITE ?? join(root, "build-web/site"));
// The linker's output the site's release was made from (web/release.mjs).
export const STAGE = resolve(process.env.GAME_WEB_STAGE ?? join(SITE, "../game/web/stage"));
export const DESKTOP = resolve(process.env.GAME_DESKTOP ?? join(root, "build/game"));
export const SHOTS = resolve(process.env.GAME_WEB_SHOTS ?? join(root, "build-web/shots"));
export const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium";

// A phone held upright: 1080 x 2340 device pixels at density 3, touch screen.
export const PHONE = { width: 360, height: 780, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const PHONE_AGENT =
  "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36";

export async function startSite() {
  if (!existsSync(join(SITE, "index.html")) || !existsSync(join(SITE, "sw.js")))
    throw new Error(`no built site in ${SITE}: run scripts/build-web.sh first`);
  return serveSite(SITE);
}

// A browser test file's site and browser: `browserSuite()` at the top of the file starts both
// before its first test and closes them after its last. Node's test runner runs each file in
// a process of its own, so these two are that file's.
export let site;
export let browser;
export function browserSuite() {
  before(async () => {
    site = await startSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });
}

// Long enough for a browser test on a loaded machine.
export const LONG = { timeout: 300000 };

// Headless Chromium with its software WebGL. Starting a browser is the one step that can
// fail for reasons of the machine (a slow start in a loaded CI box): it is tried again.
export async function launchBrowser() {
  const args = [
    "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-dev-shm-usage", "--mute-audio", "--no-first-run", "--no-default-browser-check",
  ];
  // CI runs as root, where Chromium refuses its sandbox.
  if (typeof process.getuid === "function" && process.getuid() === 0) args.push("--no-sandbox");
  let lastError;
  for (let attempt = 1; attempt <= 3; ++attempt) {
    try {
      return await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, protocolTimeout: 240000 });
    } catch (error) {
      lastError = error;
      console.warn(`chromium did not start (attempt ${attempt}): ${error.message}`);
    }
  }
  throw lastError;
}

// A new page emulating the phone; console lines and page errors are kept for the failure output.
export async function phonePage(browser, viewport = PHONE) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: PHONE_AGENT });
  page.log = [];
  page.on("console", (m) => page.log.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => page.log.push(`pageerror: ${e.stack ?? e.message}`));
  return page;
}

// A phone page in a browser profile of its own (its own IndexedDB and service workers, as a
// fresh install); closing it closes the profile.
export async function freshPage(browser, viewport = PHONE) {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context, viewport);
  page.context = context;
  return page;
}

export function pageLog(page, last = 40) {
  return page.log.slice(-last).join("\n");
}

// Runs `body()`; a failure carries the page's last console lines.
export async function withPageLog(page, body) {
  try {
    return await body();
  } catch (error) {
    error.message += `\npage log:\n${pageLog(page)}`;
    throw error;
  }
}

// Runs `body(page)` on a page of freshPage's, with its log on a failure, and closes the
// page's profile after.
export async function withPage(page, body) {
  try {
    return await withPageLog(page, () => body(page));
  } finally {
    await page.context.close();
  }
}

export async function openAutomated(page, siteUrl, query = "") {
  await page.goto(`${siteUrl}index.html?automation${query}`, { waitUntil: "load", timeout: 120000 });
  try {
    await page.waitForFunction("window.gameReady === true", { timeout: 120000, polling: 100 });
  } catch (error) {
    throw new Error(`the game never became ready:\n${pageLog(page)}`);
  }
}

// Both builds behind one call: run(line) resolves to the reply's text.
export function browserDriver(page) {
  return {
    name: "browser",
    run: (line) => page.evaluate((l) => window.game.command(l), line),
  };
}

// The desktop game on standard input, one reply line per command line.
export function desktopDriver(extraArgs = []) {
  const child = spawn(DESKTOP, ["--headless", "--stdin", ...extraArgs], { stdio: ["pipe", "pipe", "pipe"] });
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  let stderr = "";
  child.stderr.on("data", (d) => { stderr = (stderr + d).slice(-4000); });
  lines.on("line", (line) => waiting.shift()?.(line));
  return {
    name: "desktop",
    run: (line) => new Promise((ok, fail) => {
      if (child.exitCode !== null) return fail(new Error(`the desktop game exited:\n${stderr}`));
      waiting.push(ok);
      child.stdin.write(line + "\n");
    }),
    close: () => new Promise((ok) => {
      child.once("exit", ok);
      child.stdin.end("quit\n");
    }),
  };
}

export async function command(driver, line) {
  const text = await driver.run(line);
  let reply;
  try {
    reply = JSON.parse(text);
  } catch {
    throw new Error(`${driver.name}: "${line}" answered something that is not JSON: ${text}`);
  }
  return { text, reply };
}

// Runs a command that must succeed and gives its reply object.
export async function ok(driver, line) {
  const { text, reply } = await command(driver, line);
  if (reply.ok !== true) throw new Error(`${driver.name}: "${line}" failed: ${text}`);
  return reply;
}

export async function scene(driver) {
  return (await ok(driver, "scene")).layer;
}

// Waits (virtual time) until the named layer is on show, at most `seconds`.
export async function settleOn(driver, layer, seconds = 6) {
  for (let t = 0; t < seconds; t += 0.25) {
    if ((await scene(driver)) === layer) {
      // The screen has come in; its fade ends before a touch counts there.
      await ok(driver, "wait 1");
      return;
    }
    await ok(driver, "wait 0.25");
  }
  throw new Error(`${driver.name}: ${layer} never came; on show: ${await scene(driver)}`);
}

const ORDINARY = (t) => t >= 1 && t <= 6;

// The first swap (scanning rows from the bottom, then columns) that lines up three or more
// ordinary candies of one kind, from the `board` reply; null when there is none.
export function lineMakingSwap(candies) {
  const rows = candies.length, cols = candies[0].length;
  const at = (b, r, c) => (r >= 0 && r < rows && c >= 0 && c < cols ? b[r][c] : 0);
  const lineThrough = (b, r, c) => {
    const t = b[r][c];
    if (!ORDINARY(t)) return false;
    let h = 1, v = 1;
    for (let d = 1; at(b, r, c - d) === t; ++d) ++h;
    for (let d = 1; at(b, r, c + d) === t; ++d) ++h;
    for (let d = 1; at(b, r - d, c) === t; ++d) ++v;
    for (let d = 1; at(b, r + d, c) === t; ++d) ++v;
    return h >= 3 || v >= 3;
  };
  for (let r = 0; r < rows; ++r) {
    for (let c = 0; c < cols; ++c) {
      for (const [dr, dc] of [[0, 1], [1, 0]]) {
        const r2 = r + dr, c2 = c + dc;
        if (r2 >= rows || c2 >= cols) continue;
        const a = candies[r][c], b = candies[r2][c2];
        if (!ORDINARY(a) || !ORDINARY(b) || a === b) continue;
        const swapped = candies.map((row) => row.slice());
        swapped[r][c] = b;
        swapped[r2][c2] = a;
        if (lineThrough(swapped, r, c) || lineThrough(swapped, r2, c2)) return { from: [r, c], to: [r2, c2] };
      }
    }
  }
  return null;
}

// A swap by script, as docs/automation.md gives it: down, move, up, then the board settles.
export async function scriptedSwap(driver, from, to) {
  const a = await ok(driver, `cell ${from[0]} ${from[1]}`);
  const b = await ok(driver, `cell ${to[0]} ${to[1]}`);
  await ok(driver, `down ${a.x} ${a.y}`);
  await ok(driver, "wait 0.1");
  await ok(driver, `move ${b.x} ${b.y}`);
  await ok(driver, "wait 0.1");
  await ok(driver, `up ${b.x} ${b.y}`);
  return ok(driver, "quiet");
}

// Frame pixels (the game's coordinates) to the page's CSS pixels, where touches land.
export async function toPage(page, driver, x, y) {
  const view = await ok(driver, "view");
  const css = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return { x: css.left + (x * css.width) / view.frame[0], y: css.top + (y * css.height) / view.frame[1] };
}

// A finger tap on the named node, as a player's: touchstart and touchend on the canvas.
export async function touchNode(page, driver, name) {
  const at = await ok(driver, `node ${name}`);
  const p = await toPage(page, driver, at.x, at.y);
  await page.touchscreen.tap(p.x, p.y);
  await ok(driver, "wait 0.1");
}

// Plays the menus by a list of taps on named nodes, each waiting for the next screen.
export async function tapThrough(driver, tap, steps) {
  for (const [name, next] of steps) {
    await tap(name);
    await settleOn(driver, next);
  }
}

// Taps by the automation contract, for tests that are not about touch.
export const scriptTap = (driver) => async (name) => {
  const at = await ok(driver, `node ${name}`);
  await ok(driver, `tap ${at.x} ${at.y}`);
};

export const TO_LEVEL_ONE = [
  ["play", "SelectWorldScene"],
  ["world1", "StageScene"],
  ["level1", "GameResultScene"],   // the level's goals page
  ["play", "PlayGameLayer"],
];

// Wins the level on show by the automation contract: each move puts three candies of a
// goal's kind where one swap lines them up, then makes that swap.
export async function winLevel(game) {
  for (let move = 0; move < 40; ++move) {
    const state = await ok(game, "state");
    if (state.gameOver) return;
    const goal = state.goals.find((g) => g.kind === "candy" && g.left > 0);
    const kind = goal ? goal.type : 1;
    const { candies } = await ok(game, "board");
    const spot = setUpSpot(candies);
    if (!spot) throw new Error("no room on the board to set up a line");
    const [r, c] = spot;
    const other = kind === 1 ? 2 : 1;
    await ok(game, `put ${r} ${c} ${kind}`);
    await ok(game, `put ${r} ${c + 1} ${kind}`);
    await ok(game, `put ${r} ${c + 2} ${other}`);
    await ok(game, `put ${r + 1} ${c + 2} ${kind}`);
    await scriptedSwap(game, [r + 1, c + 2], [r, c + 2]);
  }
  const final = await ok(game, "state");
  if (!final.gameOver) throw new Error(`the level did not end: ${JSON.stringify(final)}`);
}

// A row r and column c with ordinary candies at (r, c..c+2) and (r+1, c+2).
function setUpSpot(candies) {
  for (let r = 0; r + 1 < candies.length; ++r)
    for (let c = 0; c + 2 < candies[r].length; ++c)
      if ([candies[r][c], candies[r][c + 1], candies[r][c + 2], candies[r + 1][c + 2]].every(ORDINARY))
        return [r, c];
  return null;
}

// Screenshots of the page as a player sees it, at half the phone's device pixels (kept small
// enough to live beside the docs).
export async function shot(page, name) {
  const { width, height } = page.viewport();
  await page.screenshot({ path: shotPath(name), clip: { x: 0, y: 0, width, height, scale: 0.5 } });
}

export function shotPath(name) {
  mkdirSync(SHOTS, { recursive: true });
  return join(SHOTS, name);
}
