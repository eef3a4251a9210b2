// Writes the game's levels' win rates, for both bots, as the table the editor places a
// tested level on (its "nearest game levels"):
//   node shipped-curve.mjs LAB.js CONFIG_DIR OUT.json [GAMES]
// LAB.js is the editor's compiled level lab; each level is played GAMES times (200) from
// seed 1 by the same code the page's Test runs, so the table always fits the levels shipped.
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { runInThisContext } from "node:vm";

const [, , labPath, config, out, gamesArg] = process.argv;
const games = Number(gamesArg ?? 200);
const lab = await new Promise((ok, fail) => {
  // The module is handed its code: this compiler's runtime would fetch() a path in Node.
  const wasmBinary = readFileSync(resolve(labPath).replace(/\.js$/, ".wasm"));
  globalThis.Module = { wasmBinary, onRuntimeInitialized: () => ok(globalThis.Module), onAbort: fail,
                        print: () => {}, printErr: () => {} };
  // Run at the top level, as a page's script: its `var Module` must be this one.
  globalThis.require = createRequire(import.meta.url);
  globalThis.__dirname = dirname(resolve(labPath));
  runInThisContext(readFileSync(labPath, "utf8"), { filename: labPath });
});
const start = lab.cwrap("lab_verdict_start", "string", ["string", "number", "number", "number"]);
const step = lab.cwrap("lab_verdict_step", "number", ["number"]);
const line = lab.cwrap("lab_verdict_line", "string", []);

const levels = readdirSync(config)
  .map((name) => /^stage(\d+)_(\d+)\.txt$/.exec(name))
  .filter(Boolean)
  .map((m) => ({ world: Number(m[1]), level: Number(m[2]), file: join(config, m[0]) }))
  .sort((a, b) => a.world - b.world || a.level - b.level);
const table = [];
for (const l of levels) {
  const text = readFileSync(l.file, "utf8");
  const row = { level: `${l.world}-${l.level}` };
  for (const [player, code] of [["greedy", 0], ["careful", 1]]) {
    const problem = start(text, games, 1, code);
    if (problem) throw new Error(`${l.file}: ${problem}`);
    step(games);
    row[player] = JSON.parse(line()).win_rate;
  }
  table.push(row);
}
writeFileSync(out, JSON.stringify({ games, seed: 1, levels: table }) + "\n");
