// Measures the browser build in headless Chromium on this machine (docs/performance.md):
//   the download (every file of the site, uncompressed),
//   the time from opening the page to the menu taking touches (several runs, median),
//   frame timings while the bot plays the busiest level in real time at the phone's size.
// `node bench.mjs [--seconds S] [--level W-L] [--loads N]`; prints one JSON line at the end.
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";

import { PHONE, SITE, launchBrowser, phonePage, startSite } from "./harness.mjs";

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

const quantile = (values, q) => {
  if (!values.length) return null;
  const sorted = values.slice().sort((a, b) => a - b);
  return Number(sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))].toFixed(2));
};
const spread = (values) => ({ p50: quantile(values, 0.5), p95: quantile(values, 0.95), p99: quantile(values, 0.99) });

const files = readdirSync(SITE).map((name) => ({ name, bytes: statSync(join(SITE, name)).size }));
const download = files.reduce((sum, f) => sum + f.bytes, 0);

const site = await startSite();
const browser = await launchBrowser();
const result = { download_bytes: download, files: Object.fromEntries(files.map((f) => [f.name, f.bytes])) };
try {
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
} finally {
  await browser.close();
  await site.close();
}
console.log(JSON.stringify(result));
