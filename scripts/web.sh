#!/usr/bin/env bash
# Builds the browser build and serves it on http://127.0.0.1:8000/ until stopped (Ctrl-C).
# Usage: scripts/web.sh [build]   (build: only build, into build/web/host/web/)
set -euo pipefail
cd "$(dirname "$0")/.."
port=8000
scripts/setup.sh web
# The asset pack comes from the native build's generator.
cmake --preset release >/dev/null
cmake --build --preset release --target assets
cmake --preset web >/dev/null
cmake --build --preset web
site=build/web/host/web
if [ "${1:-}" = build ]; then
  exit 0
fi
echo "Ninefold: http://127.0.0.1:$port/"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
