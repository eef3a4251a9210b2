// A static file server for the built site on the loopback address, as a host should serve it:
// the types a browser insists on (application/wasm for the compiled game); the precompressed
// copy beside a file (.br, else .gz) to a browser that takes it; and the cache headers of
// docs/web.md: hashed names (name.<12 hex>.ext) kept for ever, every other name revalidated.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".txt": "text/plain; charset=utf-8",
};
const HASHED = /\.[0-9a-f]{12}\.[a-z0-9]+$/;

// Which of the encodings the request accepts (q=0 refuses one).
function accepts(header, coding) {
  return (header ?? "").split(",").some((part) => {
    const [name, ...options] = part.trim().split(";");
    const q = options.map((o) => o.trim()).find((o) => o.startsWith("q="));
    return name.trim() === coding && (!q || Number(q.slice(2)) > 0);
  });
}

// Serves `root` on 127.0.0.1 (port 0: any free one). Resolves to { url, close(), setRoot(dir),
// requests }: setRoot serves another folder from then on (a host that moved to a new
// release); `requests` lists each request's path and how it was answered.
export async function serveSite(root, port = 0, host = "127.0.0.1") {
  let base = resolve(root);
  const requests = [];   // the last few thousand
  const note = (entry) => {
    if (requests.length >= 5000) requests.shift();
    requests.push(entry);
  };
  const server = createServer(async (req, res) => {
    const path = (() => {
      try {
        return decodeURIComponent(new URL(req.url, "http://x").pathname);
      } catch {
        return null;
      }
    })();
    try {
      if (path === null) throw new Error("bad address");
      let file = normalize(join(base, path));
      // Nothing outside the site folder, whatever the address says.
      if (file !== base && !file.startsWith(base + sep)) {
        res.writeHead(403).end();
        return;
      }
      if ((await stat(file).catch(() => null))?.isDirectory()) file = join(file, "index.html");
      const info = await stat(file);
      let sent = file, encoding = null;
      for (const [coding, ext] of [["br", ".br"], ["gzip", ".gz"]]) {
        if (!accepts(req.headers["accept-encoding"], coding)) continue;
        if ((await stat(file + ext).catch(() => null))?.isFile()) {
          sent = file + ext;
          encoding = coding;
          break;
        }
      }
      const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? "-" + encoding : ""}"`;
      const headers = {
        "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
        "Cache-Control": HASHED.test(file) ? "public, max-age=31536000, immutable" : "no-cache",
        "ETag": tag,
        "Vary": "Accept-Encoding",
      };
      if (encoding) headers["Content-Encoding"] = encoding;
      if (req.headers["if-none-match"] === tag) {
        note({ path, status: 304, encoding });
        res.writeHead(304, headers).end();
        return;
      }
      const body = await readFile(sent);
      headers["Content-Length"] = body.length;
      note({ path, status: 200, encoding, bytes: body.length });
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
    } catch {
      note({ path, status: 404 });
      res.writeHead(404, { "Content-Type": "text/plain", "Cache-Control": "no-cache" }).end("not found\n");
    }
  });
  await new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, host, ok);
  });
  const address = server.address();
  return {
    url: `http://${host}:${address.port}/`,
    requests,
    setRoot: (dir) => { base = resolve(dir); },
    close: () => new Promise((ok) => {
      server.closeAllConnections?.();
      server.close(ok);
    }),
  };
}

// `node server.mjs SITE [PORT]`: serve until stopped.
if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const root = process.argv[2] ?? "build-web/site";
  const site = await serveSite(root, Number(process.argv[3] ?? 8080));
  console.log(`serving ${resolve(root)} at ${site.url}`);
  if ((await stat(join(root, "editor.html")).catch(() => null))?.isFile())
    console.log(`level editor: ${site.url}editor.html`);
}
