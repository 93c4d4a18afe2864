#!/usr/bin/env bash
# Sets up, builds and runs the tests. Usage: scripts/test.sh [release|debug|asan|web|package]
# web: builds the browser build and its site archive, and plays the site end to end in headless
# Chromium, as a page (unpacked from the archive) and as an installed, offline web app.
# package: makes the Debian package from the release build and checks it unpacked (dpkg -x).
# Under CI=true, warnings are errors (NINEFOLD_WERROR), and every test case runs twice in its
# process (GTEST_REPEAT=2), so a test that only passes in a fresh process fails there.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
if [ "$preset" = web ]; then
  archive=$(scripts/web.sh dist | tail -n 1)
  # What a server is given: the archive, unpacked.
  unpacked=build/web-dist
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  tar -xzf "$archive" -C "$unpacked"
  # Every file runs, each against the site as scripts/web.sh serves it; any failing fails.
  status=0
  /usr/bin/python3 tests/web/site_archive_test.py "$archive" build/web/site || status=1
  /usr/bin/python3 tests/web/web_e2e_test.py "$unpacked/$(basename "$archive" .tar.gz)" || status=1
  /usr/bin/python3 tests/web/web_context_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_app_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/site_names_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_keys_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_contrast_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_tabs_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_data_dir_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/font_subset_test.py build/release/assets/fonts/OpenSans.ttf || status=1
  # The same seed on the desktop: its program, built as the release tests build it.
  scripts/setup.sh >/dev/null
  cmake --preset release >/dev/null
  cmake --build --preset release --target ninefold >/dev/null
  /usr/bin/python3 tests/web/web_one_game_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_replay_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_a11y_test.py build/web/site || status=1
  exit $status
fi
if [ "$preset" = package ]; then
  deb=$(scripts/package.sh | tail -n 1)
  exec /usr/bin/python3 tests/install/install_test.py package "$deb"
fi
scripts/setup.sh
werror=OFF
if [ "${CI:-}" = "true" ]; then
  werror=ON
  export GTEST_REPEAT="${GTEST_REPEAT:-2}"
fi
cmake --preset "$preset" -DNINEFOLD_WERROR="$werror" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
