// Measures the editor's verdict in headless Chromium against `levellab verdict` on the desktop,
// for the same level, games and seed (docs/editor.md):
//   node editor-bench.mjs [--level W-L] [--runs N] [--seed S]
// Prints one JSON line: seconds per player in the page and on the desktop, their ratio, the
// machine's load, and whether the two gave the same line.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { loadavg, cpus } from "node:os";
import { join, resolve } from "node:path";

import { launchBrowser, phonePage, startSite } from "./harness.mjs";

const arg = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const level = arg("level", "2-20");
const runs = Number(arg("runs", "1000"));
const seed = Number(arg("seed", "1"));
const root = resolve(import.meta.dirname, "../..");
const levellab = resolve(process.env.GAME_LEVELLAB ?? join(root, "build/levellab"));
const [world, number] = level.split("-");
const file = join(root, "Resources/config", `stage${world}_${number}.txt`);
const text = readFileSync(file, "utf8");

const result = { level, runs, seed, cores: cpus().length, load_before: loadavg().map((x) => Number(x.toFixed(2))) };
const site = await startSite();
const browser = await launchBrowser();
try {
  const page = await phonePage(browser);
  await page.goto(`${site.url}editor.html`, { waitUntil: "load" });
  await page.evaluate(() => window.editor.ready);
  await page.evaluate((t) => window.editor.load(t), text);
  for (const player of ["greedy", "careful"]) {
    // The module's first call compiles it: one short verdict first, not counted.
    await page.evaluate((p) => window.editor.verdict({ runs: 5, seed: 1, player: p }), player);
    const browserStart = performance.now();
    const line = await page.evaluate((o) => window.editor.verdict(o), { runs, seed, player });
    const browserSeconds = (performance.now() - browserStart) / 1000;
    const desktopStart = performance.now();
    const desktopLine = execFileSync(levellab, ["verdict", file, "--runs", String(runs), "--seed", String(seed),
                                                "--player", player, "--jobs", "1"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
    const desktopSeconds = (performance.now() - desktopStart) / 1000;
    result[player] = {
      browser_s: Number(browserSeconds.toFixed(3)),
      desktop_s: Number(desktopSeconds.toFixed(3)),
      desktop_faster: Number((browserSeconds / desktopSeconds).toFixed(2)),
      same_line: line === desktopLine,
      win_rate: JSON.parse(line).win_rate,
    };
  }
} finally {
  await browser.close();
  await site.close();
}
result.load_after = loadavg().map((x) => Number(x.toFixed(2)));
console.log(JSON.stringify(result));
