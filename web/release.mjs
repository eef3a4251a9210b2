// Makes the site of one release from the linked game and the page's files:
//   every file named after a hash of its content (game.<hash>.wasm, game.<hash>.data, ...), so a
//   host can let browsers keep them for ever; index.html and sw.js the only fixed names;
//   index.html naming the release's files with their sizes and hashes (the loader checks them);
//   sw.js holding the same list (the service worker caches exactly those files);
//   a .br and a .gz copy beside every file, for servers that send precompressed files.
// Files of the site it did not make (the level editor's, none of them hashed) are left alone;
// hashed files of earlier releases are removed.
// The game's files (Resources/) go in two packages of our own: game.<hash>.data, what the game
// needs up to the main menu and the level list, and game-later.<hash>.data, what web/later-files.txt
// names (fetched once the menu is up). Each package is a 4-byte little-endian length, a JSON index
// {"files":[[path, offset, size], ...]} (offsets from the end of the index), then the files.
//   node web/release.mjs STAGE SHELL RESOURCES SITE
// STAGE holds the linker's game.js and game.wasm; SHELL is web/shell.
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, readdirSync, realpathSync, rmSync, statSync, writeFileSync } from "node:fs";
import { basename, dirname, extname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { constants, brotliCompressSync, gzipSync } from "node:zlib";

// A hashed name: the base, the first 12 hex digits of the content's SHA-256, the extension.
export const HASHED = /^[a-z0-9-]+\.[0-9a-f]{12}\.[a-z0-9]+$/;
const hex = (bytes) => createHash("sha256").update(bytes).digest("hex");

function hashedName(name, bytes) {
  const ext = extname(name);
  return `${basename(name, ext)}.${hex(bytes).slice(0, 12)}${ext}`;
}

// The compiler's runtime may name folders of the build machine (a file it was made from): the
// site's JavaScript says none. The stage folder's own path goes; any other is an error.
export function cleanRuntime(text, stage) {
  const folders = new Set([resolve(stage)]);
  try {
    folders.add(realpathSync(stage));
  } catch {}
  for (const folder of folders) text = text.split(`${folder}/`).join("");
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

// Every file under `folder`, as paths relative to it with / between names, sorted.
function filesUnder(folder) {
  const out = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else out.push(relative(folder, path).split(sep).join("/"));
    }
  };
  walk(folder);
  return out.sort();
}

// The later package's rule (web/later-files.txt): does it take `path`?
export function laterRule(text) {
  const toRegex = (glob) => new RegExp("^" + glob.replace(/[.+^${}()|[\]\\]/g, "\\$&").replace(/\*/g, "[^/]*") + "$");
  const rules = text.split("\n").map((l) => l.trim()).filter((l) => l && !l.startsWith("#"))
    .map((l) => (l.startsWith("!") ? { keep: true, re: toRegex(l.slice(1)) } : { keep: false, re: toRegex(l) }));
  return (path) => {
    let later = false;
    for (const rule of rules) if (rule.re.test(path)) later = !rule.keep;
    return later;
  };
}

// One package of files: the index, then the files one after another.
function pack(folder, paths, prefix) {
  const bodies = paths.map((p) => readFileSync(join(folder, p)));
  let offset = 0;
  const files = paths.map((p, i) => {
    const entry = [prefix + p, offset, bodies[i].length];
    offset += bodies[i].length;
    return entry;
  });
  const index = Buffer.from(JSON.stringify({ files }));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(index.length);
  return Buffer.concat([length, index, ...bodies]);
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

export function makeRelease(stage, shell, resources, site) {
  mkdirSync(site, { recursive: true });
  const read = (folder, name) => readFileSync(join(folder, name));
  const here = dirname(fileURLToPath(import.meta.url));
  const isLater = laterRule(readFileSync(join(here, "later-files.txt"), "utf8"));
  const all = filesUnder(resources);
  const data = pack(resources, all.filter((p) => !isLater(p)), "/Resources/");
  const later = pack(resources, all.filter(isLater), "/Resources/");
  const runtime = Buffer.from(cleanRuntime(read(stage, "game.js").toString("utf8"), stage));
  const files = new Map();   // the plain name -> { name, bytes, sha256, body }
  const add = (plain, body) => {
    const entry = { name: hashedName(plain, body), bytes: body.length, sha256: hex(body), body };
    files.set(plain, entry);
    return entry;
  };
  add("game.wasm", read(stage, "game.wasm"));
  add("game.data", data);
  add("game-later.data", later);
  add("game.js", runtime);
  for (const name of ["game-page.js", "game-page.css", "icon.svg", "icon-192.png", "icon-512.png", "icon-maskable-512.png"])
    add(name, read(shell, name));
  // A level shared by link (?play=) is read by the editor's own code, part of the release too.
  for (const name of ["level-code.js", "shared-level.js"]) add(name, read(join(shell, "../editor"), name));

  // The manifest names the hashed icons, and is hashed itself.
  const manifest = JSON.parse(read(shell, "manifest.webmanifest").toString("utf8"));
  for (const icon of manifest.icons) icon.src = files.get(icon.src).name;
  add("manifest.webmanifest", Buffer.from(JSON.stringify(manifest, null, 2) + "\n"));

  // The release: every file but the page itself, by its hashed name; its id is the hash of them all.
  const list = [...files.values()].map(({ name, bytes, sha256 }) => ({ name, bytes, sha256 }));
  list.sort((a, b) => (a.name < b.name ? -1 : 1));
  const id = hex(JSON.stringify(list)).slice(0, 12);
  const loads = Object.fromEntries(["game.js", "game.wasm", "game.data", "game-later.data"].map((plain) => {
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
    if (HASHED.test(plain)) rmSync(join(site, name));
    else if (before.includes(plain)) rmSync(join(site, name));
  }
  return { id, files: list, index: indexBody.length };
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const [stage, shell, resources, site] = process.argv.slice(2);
  if (!stage || !shell || !resources || !site) {
    console.error("usage: node release.mjs STAGE SHELL RESOURCES SITE");
    process.exit(2);
  }
  const release = makeRelease(stage, shell, resources, site);
  console.log(`release ${release.id}: ${release.files.length} files and index.html, sw.js in ${site}`);
}
