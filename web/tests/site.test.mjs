// The built site as a host gets it, and the project's own server as the example host: one
// release's files, named by their content and listed whole, nothing of the build machine in
// them; the precompressed copies and the cache headers docs/web.md asks of a host.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync, readdirSync } from "node:fs";
import { request } from "node:http";
import { join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

import { laterRule } from "../release.mjs";
import { SITE, startSite } from "./harness.mjs";

const ROOT = resolve(new URL("../..", import.meta.url).pathname);
const HASHED = /\.([0-9a-f]{12})\.[a-z0-9]+$/;
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

let site;
before(async () => { site = await startSite(); });
after(async () => { await site?.close(); });

// One request to the site's server; resolves to { status, headers, body }.
function get(path, headers = {}) {
  return new Promise((ok, fail) => {
    const req = request(new URL(path, site.url), { headers }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on("error", fail);
    req.end();
  });
}

const workerList = () => {
  const text = readFileSync(join(SITE, "sw.js"), "utf8");
  return JSON.parse(/const RELEASE = (\{.*\});/.exec(text)[1]);
};

describe("the site", () => {
  test("is one release: every file it lists is there with its size and hash, named by its content", () => {
    const release = workerList();
    const index = readFileSync(join(SITE, "index.html"));
    assert.equal(index.length, release.index.bytes);
    assert.equal(sha256(index), release.index.sha256);
    for (const file of release.files) {
      const body = readFileSync(join(SITE, file.name));
      assert.equal(body.length, file.bytes, file.name);
      assert.equal(sha256(body), file.sha256, file.name);
      assert.equal(HASHED.exec(file.name)[1], file.sha256.slice(0, 12), `${file.name} is named by its content`);
    }
    // Every address index.html names is one of the release's files.
    const named = [...index.toString().matchAll(/(?:href|src)="([^"]+)"/g)].map((m) => m[1]);
    const names = new Set(release.files.map((f) => f.name));
    for (const name of named) assert.ok(names.has(name), `index.html names ${name}, not in the release`);
    // The page's fixed names are only index.html and sw.js; nothing else of the game is unhashed.
    const game = readdirSync(SITE).filter((n) => /^(game|manifest|icon)/.test(n) && !/\.(br|gz)$/.test(n));
    for (const name of game) assert.match(name, HASHED);
  });

  test("holds no path of the machine it was built on", () => {
    for (const name of readdirSync(SITE).filter((n) => /\.(js|html|webmanifest)$/.test(n))) {
      const text = readFileSync(join(SITE, name), "utf8");
      assert.ok(!text.includes(ROOT), `${name} holds ${ROOT}`);
    }
  });

  test("splits the game's files by web/later-files.txt", () => {
    const later = laterRule(readFileSync(join(ROOT, "web/later-files.txt"), "utf8"));
    const table = [
      ["music/bg_music.mp3", true], ["music/click.mp3", false], ["game/praise_0.png", true],
      ["game/candy.png", false], ["game/lightning_effect.plist", false], ["game/lightning_effect.png", true],
      ["gameresult/pause_bg.png", true], ["gameresult/score_num.fnt", false], ["main/play.png", false],
      ["stage/world1_1@2x.png", false],
    ];
    for (const [path, expected] of table) assert.equal(later(path), expected, path);
  });
});

describe("the project's server", () => {
  test("sends the precompressed copy a browser takes, with the cache headers of a host", async () => {
    const release = workerList();
    const wasm = release.files.find((f) => f.name.endsWith(".wasm"));
    const plain = readFileSync(join(SITE, wasm.name));
    const cases = [
      ["br, gzip", "br", brotliDecompressSync],
      ["gzip", "gzip", gunzipSync],
      ["br;q=0, gzip", "gzip", gunzipSync],
      ["identity", undefined, (b) => b],
    ];
    for (const [accept, encoding, decode] of cases) {
      const reply = await get(wasm.name, { "Accept-Encoding": accept });
      assert.equal(reply.status, 200);
      assert.equal(reply.headers["content-encoding"], encoding, accept);
      assert.equal(reply.headers["content-type"], "application/wasm");
      assert.equal(reply.headers["cache-control"], "public, max-age=31536000, immutable");
      assert.match(reply.headers.vary, /Accept-Encoding/);
      assert.ok(decode(reply.body).equals(plain), `${accept}: the same bytes`);
    }
    for (const fixed of ["index.html", "sw.js", ""]) {
      const reply = await get(fixed, { "Accept-Encoding": "br" });
      assert.equal(reply.headers["cache-control"], "no-cache", fixed || "/");
    }
    // Revalidation answers 304 without the body.
    const first = await get("index.html");
    const again = await get("index.html", { "If-None-Match": first.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    assert.equal((await get("/../../etc/passwd")).status === 200, false, "nothing outside the site");
    assert.equal((await get("no-such-file")).status, 404);
  });
});
