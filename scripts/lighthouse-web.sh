#!/usr/bin/env bash
# Lighthouse (from the npm registry, at the version named here) on the built site, served by
# web/tests/server.mjs as a host should serve it, in Debian's chromium, as a phone (its
# mobile defaults). Writes build-web/lighthouse/report.{json,html} and prints the scores and
# every audit that did not pass (docs/web.md keeps them, with why each is left).
#   scripts/lighthouse-web.sh          builds the site first (scripts/build-web.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
version=12.8.2
bash "$root/scripts/build-web.sh" "$root/build-web" >/dev/null
tools="$root/build-web/lighthouse"
mkdir -p "$tools"
if [ ! -x "$tools/node_modules/.bin/lighthouse" ] || ! grep -q "\"version\": \"$version\"" "$tools/node_modules/lighthouse/package.json"; then
  (cd "$tools" && { [ -f package.json ] || echo '{"private":true}' > package.json; } &&
   npm install --no-audit --no-fund --loglevel=error "lighthouse@$version")
fi
node "$root/web/tests/server.mjs" "$root/build-web/site" 0 > "$tools/server.log" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q 'serving' "$tools/server.log" && break; sleep 0.1; done
url="$(sed -n 's/.* at \(http[^ ]*\)$/\1/p' "$tools/server.log" | head -1)"
flags="--headless=new --use-gl=angle --use-angle=swiftshader --enable-unsafe-swiftshader --mute-audio"
if [ "$(id -u)" -eq 0 ]; then flags="$flags --no-sandbox"; fi
CHROME_PATH="${CHROMIUM:-/usr/bin/chromium}" "$tools/node_modules/.bin/lighthouse" "${url}index.html" \
  --chrome-flags="$flags" --output=json --output=html --output-path="$tools/report" --quiet \
  --max-wait-for-load=90000 || true
node -e '
  const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const c of Object.values(r.categories)) console.log(`${c.title}: ${c.score === null ? "n/a" : Math.round(c.score * 100)}`);
  for (const [id, a] of Object.entries(r.audits))
    if (a.score !== null && a.score < 1 && a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "manual")
      console.log(`  failing: ${id} (${a.score}): ${a.title}${a.displayValue ? " - " + a.displayValue : ""}`);
  for (const [id, a] of Object.entries(r.audits))
    if (a.scoreDisplayMode === "error") console.log(`  error: ${id}: ${a.errorMessage}`);
' "$tools/report.report.json"
