// Measures the browser build in headless Chromium on this machine (docs/performance.md, docs/web.md):
//   the download (every file of the site, uncompressed),
//   on a throttled phone (CPU 4x slower, 1.6 Mbit/s down, 150 ms latency, served with the .br
//   copies as web/tests/server.mjs sends them): the bytes that come over the network before the
//   menu takes its first touch, and the time from opening the page to that touch, from an empty
//   cache and again from the service worker's cache (several runs each, median),
//   the time from opening the page to the menu taking touches unthrottled (several runs, median),
//   frame timings while the bot plays the busiest level in real time at the phone's size.
// `node bench.mjs [--seconds S] [--level W-L] [--loads N] [--phone-loads N] [--site DIR] [--only phone]`;
// prints one JSON line at the end, with the machine's load (1-minute average) before and after.
import { existsSync, readdirSync, statSync } from "node:fs";
import { loadavg } from "node:os";
import { join, resolve } from "node:path";

import { PHONE, SITE as BUILT_SITE, launchBrowser, phonePage } from "./harness.mjs";
import { serveSite } from "./server.mjs";

const arg = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const seconds = Number(arg("seconds", "20"));
const level = arg("level", "4-40");
const loads = Number(arg("loads", "5"));
// The phone's pixel density: 3 by default; lower ones show how the frame time follows the
// number of pixels the browser's software WebGL fills.
const phone = { ...PHONE, deviceScaleFactor: Number(arg("dpr", String(PHONE.deviceScaleFactor))) };
const phoneLoads = Number(arg("phone-loads", "3"));
const only = arg("only", "");
// Another site folder (an older build, to compare with).
const SITE = resolve(arg("site", BUILT_SITE));

const quantile = (values, q) => {
  if (!values.length) return null;
  const sorted = values.slice().sort((a, b) => a - b);
  return Number(sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))].toFixed(2));
};
const spread = (values) => ({ p50: quantile(values, 0.5), p95: quantile(values, 0.95), p99: quantile(values, 0.99) });

// The game's own files: index.html, sw.js and the release's hashed files (the level editor's
// files beside them are the editor's download); a site of before hashed names: every file.
const hashedSite = existsSync(join(SITE, "sw.js"));
const files = readdirSync(SITE).filter((name) => statSync(join(SITE, name)).isFile() && !/\.(br|gz)$/.test(name))
  .filter((name) => !hashedSite || name === "index.html" || name === "sw.js" || /\.[0-9a-f]{12}\.[a-z0-9]+$/.test(name))
  .map((name) => ({ name, bytes: statSync(join(SITE, name)).size }));
const download = files.reduce((sum, f) => sum + f.bytes, 0);

const site = await serveSite(SITE);
const browser = await launchBrowser();
const result = { site: SITE, load_before: loadavg()[0], download_bytes: download,
                 files: Object.fromEntries(files.map((f) => [f.name, f.bytes])) };

// Where the menu's play button is at the phone's size, asked of an automated page (the same
// for both builds, whose game draws it in the same place).
async function playButton() {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  await page.goto(`${site.url}index.html?automation`, { waitUntil: "load" });
  await page.waitForFunction("window.gameReady === true", { timeout: 120000 });
  await page.evaluate(() => window.game.command("wait 10"));
  const at = JSON.parse(await page.evaluate(() => window.game.command("node play")));
  const frame = JSON.parse(await page.evaluate(() => window.game.command("view"))).frame;
  await context.close();
  return { x: (at.x / frame[0]) * phone.width, y: (at.y / frame[1]) * phone.height };
}

// One start of the page on the throttled phone: touches on the play button every 100 ms from
// the moment the page opens; the first the menu takes ends its page. Gives the time from the
// navigation to that touch and the bytes the network carried until then.
async function phoneStart(page, play) {
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
  });
  let bytes = 0;
  cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
  await page.evaluateOnNewDocument(() => {
    window.menuLeftAt = null;
    window.gameHostMessage = (line) => {
      if (window.menuLeftAt === null && line.includes('"onPageEnd"') && line.includes('"MainPage"'))
        window.menuLeftAt = performance.now();
    };
  });
  await page.goto(`${site.url}index.html`, { waitUntil: "domcontentloaded", timeout: 300000 });
  const started = Date.now();
  let touchedAt = null;
  while (Date.now() - started < 300000) {
    await page.touchscreen.tap(play.x, play.y).catch(() => {});
    const left = await page.evaluate(() => window.menuLeftAt).catch(() => null);
    if (left !== null) {
      touchedAt = left;
      break;
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  const byTouch = bytes;
  await cdp.detach();
  return { touch_ms: touchedAt === null ? null : Math.round(touchedAt), bytes: byTouch };
}

try {
  if (!only || only === "phone") {
    const play = await playButton();
    const cold = [], warm = [];
    for (let i = 0; i < phoneLoads; ++i) {
      const context = await browser.createBrowserContext();
      const first = await phonePage(context);
      cold.push(await phoneStart(first, play));
      // The service worker keeps the release once the game runs with both packages (a site
      // of before it has none: its second start is from the browser's own cache).
      if (existsSync(join(SITE, "sw.js"))) await first.waitForFunction(async () => navigator.serviceWorker?.controller &&
        (await caches.match(new URL("latest-release", location.href).href)) !== undefined,
        { timeout: 300000, polling: 500 }).catch(() => {});
      await first.close();
      const again = await phonePage(context);
      warm.push(await phoneStart(again, play));
      await context.close();
    }
    const median = (list, key) => quantile(list.map((r) => r[key]).filter((v) => v !== null), 0.5);
    result.phone = {
      throttle: "CPU 4x, 1.6 Mbit/s down, 0.75 Mbit/s up, 150 ms latency",
      empty_cache: { touch_ms: median(cold, "touch_ms"), bytes_before_touch: median(cold, "bytes"), runs: cold },
      [existsSync(join(SITE, "sw.js")) ? "service_worker_cache" : "browser_cache"]: { touch_ms: median(warm, "touch_ms"), bytes_before_touch: median(warm, "bytes"), runs: warm },
    };
  }
  if (only === "phone") throw "done";

  // Open to menu: navigation start to the menu's host message, and to the end of its fade
  // in (the menu's buttons take touches from there; the fade is 1 s of the game's design).
  const toMenu = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    await page.evaluateOnNewDocument(() => {
      window.menuAt = null;
      window.gameHostMessage = (line) => {
        if (window.menuAt === null && line.includes('"page":"MainPage"') && line.includes("onPageStart"))
          window.menuAt = performance.now();
      };
    });
    await page.goto(`${site.url}index.html`, { waitUntil: "load" });
    await page.waitForFunction("window.menuAt !== null", { timeout: 60000, polling: 10 });
    const t = await page.evaluate(() => ({ menu: window.menuAt, started: window.gameStartedAt }));
    toMenu.push(t);
    await context.close();
  }
  const med = (k) => quantile(toMenu.map((t) => t[k]), 0.5);
  result.page_to_game_started_ms = med("started");
  result.page_to_menu_ms = med("menu");
  result.loads = toMenu.length;

  // Frames: the bot plays the level in real time; the first seconds (loading) are left out.
  const context = await browser.createBrowserContext();
  const page = await phonePage(context, phone);
  await page.goto(`${site.url}index.html?level=${level}&autoplay&time=42`, { waitUntil: "load" });
  await page.waitForFunction("window.gameStartedAt !== undefined", { timeout: 60000 });
  await new Promise((done) => setTimeout(done, 3000));
  await page.evaluate(() => { for (const list of Object.values(window.gameFrameTimes)) list.length = 0; });
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const times = await page.evaluate(() => window.gameFrameTimes);
  await context.close();
  result.level = level;
  result.frame_size = [phone.width * phone.deviceScaleFactor, phone.height * phone.deviceScaleFactor];
  result.frames = times.callback.length;
  result.frames_per_second = Number((times.callback.length / seconds).toFixed(1));
  result.callback_ms = spread(times.callback);
  result.draw_ms = spread(times.draw);
  result.tick_ms = spread(times.tick);
  result.interval_ms = spread(times.interval);
} catch (e) {
  if (e !== "done") throw e;
} finally {
  await browser.close();
  await site.close();
}
result.load_after = loadavg()[0];
console.log(JSON.stringify(result));
