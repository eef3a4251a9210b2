// Writes the shipped levels' win rates as the JSON table the editor places a tested level on:
//   node shipped-curve.mjs docs/balance.md OUT.json
// The rates are the balance page's (the greedy bot's win % of each level's row).
import { readFileSync, writeFileSync } from "node:fs";

const [, , balance, out] = process.argv;
const levels = [];
for (const line of readFileSync(balance, "utf8").split("\n")) {
  // | level | board | goals | moves | target win % | win % | ...
  const cells = line.split("|").map((c) => c.trim());
  if (!/^[1-4]-\d+$/.test(cells[1] ?? "")) continue;
  const rate = Number(cells[6]);
  if (!Number.isFinite(rate)) throw new Error(`${balance}: level ${cells[1]} has no win rate in its sixth column`);
  levels.push({ level: cells[1], greedy: Math.round(rate * 10) / 1000 });
}
if (levels.length !== 140) throw new Error(`${balance}: found ${levels.length} levels, not 140`);
writeFileSync(out, JSON.stringify({ source: "docs/balance.md", levels }) + "\n");
