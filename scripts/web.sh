#!/usr/bin/env bash
# Builds the browser build and serves its site (build/web/site/) on http://127.0.0.1:8000/ with
# scripts/web_server.py until stopped (Ctrl-C).
# Usage: scripts/web.sh [build]   (build: only build)
set -euo pipefail
cd "$(dirname "$0")/.."
port=8000
scripts/setup.sh web
# The asset pack and the app's icons come from the native build's generator.
cmake --preset release >/dev/null
cmake --build --preset release --target assets web_icons
cmake --preset web >/dev/null
cmake --build --preset web
if [ "${1:-}" = build ]; then
  exit 0
fi
exec /usr/bin/python3 scripts/web_server.py --port "$port" build/web/site
