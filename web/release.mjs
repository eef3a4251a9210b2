// Makes the site of one release from the linked game and the page's files:
//   every file named after a hash of its content (game.<hash>.wasm, game.<hash>.data, ...), so a
//   host can let browsers keep them for ever; index.html and sw.js the only fixed names;
//   index.html naming the release's files with their sizes and hashes (the loader checks them);
//   sw.js holding the same list (the service worker caches exactly those files);
//   a .br and a .gz copy beside every file, for servers that send precompressed files.
// Files of the site it did not make (the level editor's) are left alone; hashed files of
// earlier releases are removed.
//   node web/release.mjs STAGE SHELL SITE
// STAGE holds the linker's game.js, game.wasm and game.data; SHELL is web/shell.
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, readdirSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { basename, extname, join, resolve } from "node:path";
import { constants, brotliCompressSync, gzipSync } from "node:zlib";

// A hashed name: the base, the first 12 hex digits of the content's SHA-256, the extension.
export const HASHED = /^[a-z0-9-]+\.[0-9a-f]{12}\.[a-z0-9]+$/;
const hex = (bytes) => createHash("sha256").update(bytes).digest("hex");

function hashedName(name, bytes) {
  const ext = extname(name);
  return `${basename(name, ext)}.${hex(bytes).slice(0, 12)}${ext}`;
}

// The compiler's runtime names the data package by the path it was packed at (the build
// machine's folder): the site's JavaScript says only its own name. Its package id, a random
// one per link, becomes the package's hash, so the same content gives the same release.
export function cleanRuntime(text, stage, dataBytes) {
  const folders = new Set([resolve(stage)]);
  try {
    folders.add(realpathSync(stage));
  } catch {}
  for (const folder of folders) text = text.split(`${folder}/`).join("");
  const id = hex(dataBytes);
  text = text.replace(/"package_uuid":\s*"[^"]*"/,
                      `"package_uuid":"${id.slice(0, 8)}-${id.slice(8, 12)}-${id.slice(12, 16)}-${id.slice(16, 20)}-${id.slice(20, 32)}"`);
  // No folder of this machine's build is left (the stage folder's, and any above it but the
  // first, like /home/NAME or /work/NAME).
  for (const folder of folders) {
    const parts = folder.split("/").filter(Boolean);
    for (let depth = parts.length; depth >= 2; --depth) {
      const above = "/" + parts.slice(0, depth).join("/");
      if (text.includes(above)) throw new Error(`game.js still holds a path of the build machine: ${above}`);
    }
  }
  return text;
}

function compressed(bytes) {
  return {
    gz: gzipSync(bytes, { level: 9 }),
    br: brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: bytes.length > 1 << 20 ? 9 : 11,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
  };
}

export function makeRelease(stage, shell, site) {
  mkdirSync(site, { recursive: true });
  const read = (folder, name) => readFileSync(join(folder, name));
  const data = read(stage, "game.data");
  const runtime = Buffer.from(cleanRuntime(read(stage, "game.js").toString("utf8"), stage, data));
  const files = new Map();   // the plain name -> { name, bytes, sha256, body }
  const add = (plain, body) => {
    const entry = { name: hashedName(plain, body), bytes: body.length, sha256: hex(body), body };
    files.set(plain, entry);
    return entry;
  };
  add("game.wasm", read(stage, "game.wasm"));
  add("game.data", data);
  add("game.js", runtime);
  for (const name of ["game-page.js", "game-page.css", "icon.svg", "icon-192.png", "icon-512.png", "icon-maskable-512.png"])
    add(name, read(shell, name));

  // The manifest names the hashed icons, and is hashed itself.
  const manifest = JSON.parse(read(shell, "manifest.webmanifest").toString("utf8"));
  for (const icon of manifest.icons) icon.src = files.get(icon.src).name;
  add("manifest.webmanifest", Buffer.from(JSON.stringify(manifest, null, 2) + "\n"));

  // The release: every file but the page itself, by its hashed name; its id is the hash of them all.
  const list = [...files.values()].map(({ name, bytes, sha256 }) => ({ name, bytes, sha256 }));
  list.sort((a, b) => (a.name < b.name ? -1 : 1));
  const id = hex(JSON.stringify(list)).slice(0, 12);
  const loads = Object.fromEntries(["game.js", "game.wasm", "game.data"].map((plain) => {
    const { name, bytes, sha256 } = files.get(plain);
    return [plain, { name, bytes, sha256 }];
  }));
  let index = read(shell, "index.html").toString("utf8");
  index = index.replace(/@@([a-z0-9.-]+)@@/g, (whole, plain) => {
    if (plain === "release") return JSON.stringify({ id, files: loads });
    const entry = files.get(plain);
    if (!entry) throw new Error(`index.html names ${plain}, which the release does not have`);
    return entry.name;
  });
  const indexBody = Buffer.from(index);
  const worker = read(shell, "sw.js").toString("utf8").replace("@@release@@", JSON.stringify({
    id, index: { bytes: indexBody.length, sha256: hex(indexBody) }, files: list,
  }));
  if (worker.includes("@@")) throw new Error("sw.js has a place holder the release does not fill");

  const written = new Set();
  const write = (name, body, fixed) => {
    const path = join(site, name);
    // A hashed file already there is this very file (and its compressed copies).
    if (!fixed && existsSync(path) && existsSync(`${path}.br`) && existsSync(`${path}.gz`)) {
      written.add(name);
      return;
    }
    writeFileSync(path, body);
    const { gz, br } = compressed(body);
    writeFileSync(`${path}.gz`, gz);
    writeFileSync(`${path}.br`, br);
    written.add(name);
  };
  for (const entry of files.values()) write(entry.name, entry.body, false);
  write("index.html", indexBody, true);
  write("sw.js", Buffer.from(worker), true);

  // Earlier releases' hashed files, and the names of before hashing, go.
  const before = ["game.js", "game.wasm", "game.data", "game-page.js", "game-page.css", "icon.svg"];
  for (const name of readdirSync(site)) {
    const plain = name.replace(/\.(br|gz)$/, "");
    if (written.has(plain)) continue;
    if (HASHED.test(plain) && /^(game|game-page|icon|icon-\d+|icon-maskable-\d+|manifest)\./.test(plain)) rmSync(join(site, name));
    else if (before.includes(plain)) rmSync(join(site, name));
  }
  return { id, files: list, index: indexBody.length };
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const [stage, shell, site] = process.argv.slice(2);
  if (!stage || !shell || !site) {
    console.error("usage: node release.mjs STAGE SHELL SITE");
    process.exit(2);
  }
  const release = makeRelease(stage, shell, site);
  console.log(`release ${release.id}: ${release.files.length} files and index.html, sw.js in ${site}`);
}
