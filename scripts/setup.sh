#!/usr/bin/env bash
# Installs the Debian packages Ninefold needs to build, test and run, when they are missing,
# and says which it installed. `scripts/setup.sh web` adds the browser build's toolchain and the
# headless browser its test drives; `scripts/setup.sh fuzz` adds clang and its libFuzzer runtime;
# `scripts/setup.sh format` adds clang-format 14 for scripts/check-format.sh; `scripts/setup.sh
# package` adds what checks the installed files and makes and checks the Debian package.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libcairo2-dev libpng-dev zlib1g-dev nlohmann-json3-dev libpugixml-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless default-jdk-headless
  lame fonts-open-sans
  python3 desktop-file-utils appstream man-db
)
if [ "${1:-}" = "web" ]; then
  packages+=(
    emscripten node-acorn dpkg-dev make python3
    chromium chromium-driver python3-selenium
    python3-fonttools python3-brotli pngquant
  )
fi
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi
if [ "${1:-}" = "package" ]; then
  packages+=(dpkg-dev lintian)
fi
if [ "${1:-}" = "format" ]; then
  packages+=(clang-format-14 git)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: installed ${missing[*]}"
