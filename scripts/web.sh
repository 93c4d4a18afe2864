#!/usr/bin/env bash
# Builds the browser build and serves its site (build/web/site/) on http://127.0.0.1:8000/ with
# scripts/web_server.py until stopped (Ctrl-C).
# Usage: scripts/web.sh [build|dist]
#   build: only build
#   dist:  build, then write build/web/ninefold-web-<version>.tar.gz: the site alone, with its
#          .gz copies, in one folder ninefold-web-<version>/, for a web server (docs/deploy-web.md);
#          prints its path last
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
if [ "${1:-}" = dist ]; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/web/CMakeCache.txt)
  name="ninefold-web-$version"
  archive="build/web/$name.tar.gz"
  # Dates are kept (a server sends a .gz copy only when it is not older than its file); owners
  # and modes are a web server's, not this machine's.
  tar --create --gzip --file "$archive.tmp" --sort=name --owner=0 --group=0 --numeric-owner \
    --mode='u+rwX,go+rX,go-w' --transform="s,^site,$name," -C build/web site
  mv "$archive.tmp" "$archive"
  echo "$archive"
  exit 0
fi
exec /usr/bin/python3 scripts/web_server.py --port "$port" build/web/site
