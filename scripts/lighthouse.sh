#!/usr/bin/env bash
# Lighthouse's mobile audit of the browser build: accessibility, best practices and SEO, run with
# Debian's chromium against the site served locally. Prints each category's score and every
# failing audit, and fails when there is one. Lighthouse comes from npm, once, into a cache
# outside the checkout (NINEFOLD_LIGHTHOUSE overrides it); no browser is downloaded.
# `performance` runs the mobile performance audit instead (Lighthouse's simulated phone: a slow
# 4G network and a CPU four times slower), NINEFOLD_LIGHTHOUSE_RUNS times (3), each on a fresh
# profile, and prints each run's score, its Total Blocking Time and other timings, and the
# main thread's long tasks with the script they ran in; it measures, and fails only when
# Lighthouse does.
# Usage: scripts/lighthouse.sh [performance] [SITE_DIR]   (default: build/web/site, built first
# when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
version=12.8.2  # the last line that runs on Debian 12's Node 20
cache="${NINEFOLD_LIGHTHOUSE:-$HOME/.cache/ninefold/lighthouse-$version}"
mode=checks
if [ "${1:-}" = performance ]; then
  mode=performance
  shift
fi
site="${1:-build/web/site}"
if [ ! -x "$cache/node_modules/.bin/lighthouse" ]; then
  command -v npm >/dev/null || { echo "lighthouse.sh: needs npm (apt-get install npm)" >&2; exit 1; }
  mkdir -p "$cache"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$cache" --no-audit --no-fund --loglevel=error "lighthouse@$version"
fi
[ -f "$site/index.html" ] || scripts/web.sh build
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
/usr/bin/python3 scripts/web_server.py --port 0 --quiet "$site" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q '^Ninefold: ' "$work/server.log" && break; sleep 0.1; done
url=$(sed -n 's/^Ninefold: //p' "$work/server.log")
flags="--headless=new --enable-unsafe-swiftshader --no-first-run --disable-background-networking"
flags="$flags --disable-component-update --disable-sync --user-data-dir=$work/profile"
[ "$(id -u)" = 0 ] && flags="$flags --no-sandbox"
if [ "$mode" = performance ]; then
  echo "machine load average (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
  for run in $(seq "${NINEFOLD_LIGHTHOUSE_RUNS:-3}"); do
    rm -rf "$work/profile"
    CHROME_PATH=/usr/bin/chromium "$cache/node_modules/.bin/lighthouse" "$url" \
      --only-categories=performance --form-factor=mobile --screenEmulation.mobile \
      --chrome-flags="$flags" --output=json --output-path="$work/perf-$run.json" --quiet
    /usr/bin/python3 - "$work/perf-$run.json" "$run" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
audits = report['audits']
def ms(key):
    value = audits.get(key, {}).get('numericValue')
    return '%.0f ms' % value if value is not None else 'n/a'
print('run %s: Performance %.0f; TBT %s, FCP %s, LCP %s, Speed Index %s, TTI %s; max potential FID %s' % (
    sys.argv[2], 100 * (report['categories']['performance']['score'] or 0), ms('total-blocking-time'),
    ms('first-contentful-paint'), ms('largest-contentful-paint'), ms('speed-index'), ms('interactive'),
    ms('max-potential-fid')))
# Lighthouse's long tasks (over 50 ms), as simulated on its phone, and as the browser ran them.
tasks = (audits.get('long-tasks', {}).get('details') or {}).get('items', [])
for t in tasks:
    print('  long task at %.0f ms: %.0f ms, %s' % (t.get('startTime', 0), t.get('duration', 0), t.get('url', '')))
if not tasks:
    print('  no long task')
PY
  done
  exit 0
fi
CHROME_PATH=/usr/bin/chromium "$cache/node_modules/.bin/lighthouse" "$url" \
  --only-categories=accessibility,best-practices,seo --form-factor=mobile --screenEmulation.mobile \
  --chrome-flags="$flags" --output=json --output-path="$work/report.json" --quiet
/usr/bin/python3 - "$work/report.json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
failing, unscored = [], []
for key, category in report['categories'].items():
    print('%-15s %3.0f' % (category['title'], 100 * (category['score'] or 0)))
    for ref in category['auditRefs']:
        audit = report['audits'][ref['id']]
        if audit['scoreDisplayMode'] in ('binary', 'numeric', 'metricSavings') and audit['score'] is not None \
                and audit['score'] < 1:
            line = '%s: %s (%s)' % (category['title'], audit['title'], ref['id'])
            (failing if ref.get('weight', 0) > 0 else unscored).append(line)
for line in failing:
    print('failing: ' + line)
# Audits Lighthouse lists without weighing them in the category (a hint, not a failure).
for line in unscored:
    print('not scored: ' + line)
sys.exit(1 if failing else 0)
PY
