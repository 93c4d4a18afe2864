#!/usr/bin/env bash
# Sets up, builds and runs the tests. Usage: scripts/test.sh [release|debug|asan|web]
# web: builds the browser build and plays its site end to end in headless Chromium, as a page
# and as an installed, offline web app.
# Under CI=true, warnings are errors (NINEFOLD_WERROR), and every test case runs twice in its
# process (GTEST_REPEAT=2), so a test that only passes in a fresh process fails there.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
if [ "$preset" = web ]; then
  scripts/web.sh build
  # Every file runs, each against the site as scripts/web.sh serves it; any failing fails.
  status=0
  /usr/bin/python3 tests/web/web_e2e_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_context_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_app_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_tabs_test.py build/web/site || status=1
  # The same seed on the desktop: its program, built as the release tests build it.
  scripts/setup.sh >/dev/null
  cmake --preset release >/dev/null
  cmake --build --preset release --target ninefold >/dev/null
  /usr/bin/python3 tests/web/web_one_game_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_keys_test.py build/web/site || status=1
  /usr/bin/python3 tests/web/web_a11y_test.py build/web/site || status=1
  exit $status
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
