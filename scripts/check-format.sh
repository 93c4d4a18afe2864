#!/usr/bin/env bash
# Fails when a C or C++ file of the repository is not laid out as .clang-format says, naming each
# file and the first line that differs.
# Usage: scripts/check-format.sh [--fix]  (--fix rewrites the files that differ instead)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh format >/dev/null

# Layout differs between clang-format versions; the check is made with Debian 12's, version 14.
formatter=$(command -v clang-format-14 || command -v clang-format)
if ! "$formatter" --version | grep -q 'version 14\.'; then
  echo "check-format: $("$formatter" --version) is not clang-format 14; its layout may differ" >&2
fi

unformatted=0
while IFS= read -r -d '' file; do
  if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "$file"
  elif ! "$formatter" --dry-run --Werror "$file" 2>/dev/null; then
    line=$(diff "$file" <("$formatter" "$file") | grep -m1 -oE '^[0-9]+' || true)
    echo "$file:${line:-1}: not laid out as .clang-format says (scripts/check-format.sh --fix)"
    unformatted=$((unformatted + 1))
  fi
done < <(git ls-files -z '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')

if [ "$unformatted" -gt 0 ]; then
  echo "check-format: $unformatted file(s) to format" >&2
  exit 1
fi
echo "check-format: every file is formatted"
