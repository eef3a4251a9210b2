// Measures the editor's verdict in headless Chromium against `levellab verdict` on the desktop,
// for the same level, games and seed (docs/editor.md):
//   node editor-bench.mjs [--level W-L] [--runs N] [--seed S] [--repeats R]
// Prints one JSON line: the median seconds per player in the page and on the desktop (one
// thread, and a thread a core), their ratios, the machine's load, and whether every run gave
// the same line.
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
const repeats = Number(arg("repeats", "3"));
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
  const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const desktop = (player, jobs) => {
    const args = ["verdict", file, "--runs", String(runs), "--seed", String(seed), "--player", player];
    if (jobs) args.push("--jobs", String(jobs));
    const start = performance.now();
    const line = execFileSync(levellab, args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
    return { line, seconds: (performance.now() - start) / 1000 };
  };
  for (const player of ["greedy", "careful"]) {
    // The module's first call compiles it: one short verdict first, not counted.
    await page.evaluate((p) => window.editor.verdict({ runs: 5, seed: 1, player: p }), player);
    const browserTimes = [];
    let line = "";
    for (let i = 0; i < repeats; ++i) {
      const start = performance.now();
      line = await page.evaluate((o) => window.editor.verdict(o), { runs, seed, player });
      browserTimes.push((performance.now() - start) / 1000);
    }
    const oneCore = [], allCores = [];
    let same = true;
    for (let i = 0; i < repeats; ++i) {
      const a = desktop(player, 1), b = desktop(player, 0);
      oneCore.push(a.seconds);
      allCores.push(b.seconds);
      same = same && a.line === line && b.line === line;
    }
    const browserSeconds = median(browserTimes);
    result[player] = {
      browser_s: Number(browserSeconds.toFixed(3)),
      desktop_one_core_s: Number(median(oneCore).toFixed(3)),
      desktop_all_cores_s: Number(median(allCores).toFixed(3)),
      desktop_faster_one_core: Number((browserSeconds / median(oneCore)).toFixed(2)),
      desktop_faster_all_cores: Number((browserSeconds / median(allCores)).toFixed(2)),
      same_line: same,
      win_rate: JSON.parse(line).win_rate,
    };
  }
} finally {
  await browser.close();
  await site.close();
}
result.load_after = loadavg().map((x) => Number(x.toFixed(2)));
console.log(JSON.stringify(result));
