#!/usr/bin/env bash
# Builds the browser build's libraries (SDL2, SDL2_image, FreeType, SDL2_ttf, SDL2_mixer,
# pugixml, zlib, libpng) as static wasm libraries from Debian's source packages with Debian's emscripten, into
# a prefix outside the checkout named after their versions, so that every clone on this machine
# reuses it. Prints the prefix on its last line.
#
# Emscripten's own ports (-sUSE_SDL=2 and friends) download from the internet, which the build
# machines cannot reach; Debian's sources are the one origin used here.
#
#   NINEFOLD_WEB_DEPS=DIR   use DIR as the prefix instead of ~/.cache/ninefold/web-deps-<key>
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Upstream versions of Debian 12's source packages; a mismatch stops the script rather than
# building a different set under this key.
declare -A versions=(
  [libsdl2]=2.26.5 [libsdl2-image]=2.6.3 [libsdl2-ttf]=2.20.1
  [libsdl2-mixer]=2.6.2 [freetype]=2.12.1 [pugixml]=1.13 [nlohmann-json3]=3.11.2
  [zlib]=1.2.13 [libpng1.6]=1.6.39
)
# Bumped when the build recipe below changes in a way that changes the libraries.
recipe=8

log() { echo "web-deps: $*" >&2; }

scripts/setup.sh web >&2
emcc_version=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
[ -n "$emcc_version" ] || { log "cannot read the emcc version"; exit 1; }

key="sdl2-${versions[libsdl2]}_image-${versions[libsdl2-image]}_ttf-${versions[libsdl2-ttf]}"
key+="_ft-${versions[freetype]}_mixer-${versions[libsdl2-mixer]}_pugixml-${versions[pugixml]}"
key+="_json-${versions[nlohmann-json3]}_zlib-${versions[zlib]}_png-${versions[libpng1.6]}"
key+="_emcc-${emcc_version}_r${recipe}"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/ninefold"
prefix="${NINEFOLD_WEB_DEPS:-$cache_root/web-deps-$key}"

if [ -f "$prefix/.complete" ]; then
  log "reusing $prefix"
  echo "$prefix"
  exit 0
fi

# --- sources -------------------------------------------------------------------------------
# apt-get source needs a deb-src entry; the one added mirrors the deb entries already present.
have_deb_src() {
  grep -rqsE '^\s*(Types:.*deb-src|deb-src\s)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources
}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if ! have_deb_src; then
  src_list=/etc/apt/sources.list.d/ninefold-deb-src.sources
  log "adding deb-src entries in $src_list"
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: keep those whose Types include deb, as deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n"; FS = "\n" }
         { keep = 0
           for (i = 1; i <= NF; i++)
             if ($i ~ /^Types:/ && (" " substr($i, 7) " ") ~ / deb /) { $i = "Types: deb-src"; keep = 1 }
           if (keep) { out = $1; for (i = 2; i <= NF; i++) out = out "\n" $i; print out } }' "$f" >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    # One-line form: "deb [opts] URI suite comps..." becomes the same line with deb-src.
    grep -E '^\s*deb\s' /etc/apt/sources.list | sed 's/^\s*deb\s/deb-src /' >"$tmp.list" || true
  fi
  [ -s "$tmp" ] && $sudo install -m 644 "$tmp" "$src_list"
  [ -s "$tmp.list" ] && $sudo install -m 644 "$tmp.list" /etc/apt/sources.list.d/ninefold-deb-src.list
  rm -f "$tmp" "$tmp.list"
  $sudo apt-get update -qq >&2
fi

work="$cache_root/web-deps-build-$key"
rm -rf "$work"
mkdir -p "$work/src"
log "fetching sources into $work/src"
# The upstream version of a Debian version string (epoch, Debian revision and .dfsg dropped).
upstream_of() { sed -E 's/^([0-9]+:)?//; s/[-+~].*//; s/\.dfsg.*//' <<<"$1"; }
# A package's newest source first; when the archive cannot serve it (a security update not
# mirrored, say), each other version of the same upstream release it lists, newest first.
fetch_source() { # package
  (cd "$work/src" && apt-get source -qq --download-only "$1" >/dev/null 2>&1) && return 0
  local v
  for v in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -ruV); do
    [ "$(upstream_of "$v")" = "${versions[$1]}" ] || continue
    log "$1: the newest source cannot be fetched; trying $v"
    (cd "$work/src" && apt-get source -qq --download-only "$1=$v" >/dev/null 2>&1) && return 0
  done
  log "cannot fetch the source of $1 ${versions[$1]}"
  exit 1
}
for pkg in "${!versions[@]}"; do fetch_source "$pkg"; done
for pkg in "${!versions[@]}"; do
  dsc=$(ls "$work/src/${pkg}_"*.dsc 2>/dev/null | head -n1)
  [ -n "$dsc" ] || { log "no source package for $pkg"; exit 1; }
  upstream=$(upstream_of "$(basename "$dsc" .dsc | sed "s/^${pkg}_//")")
  if [ "$upstream" != "${versions[$pkg]}" ]; then
    log "$pkg is $upstream in this archive, the build expects ${versions[$pkg]}"
    exit 1
  fi
  # dpkg-source applies Debian's patches; the tree lands in $work/src/<pkg>.
  (cd "$work/src" && dpkg-source -x --no-check "$(basename "$dsc")" "$pkg" >/dev/null)
done

# --- build ---------------------------------------------------------------------------------
# /usr/bin/node does not search Debian's node modules, and emcc needs acorn from there at -O2.
export NODE_PATH=/usr/share/nodejs
mkdir -p "$prefix"
# Built for size (-Oz): every byte of the wasm is downloaded before the first screen. zlib and
# libpng, which decode the atlas before that screen, are built for speed (below).
small=(-DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG")
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

build() { # name, extra configure arguments...
  local name=$1; shift
  local started=$SECONDS
  log "building $name"
  if ! { emcmake cmake -S "$work/src/$name" -B "$work/build/$name" "${common[@]}" "$@" &&
         cmake --build "$work/build/$name" &&
         cmake --install "$work/build/$name"; } >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log" >&2
    log "$name failed; the full log is $work/$name.log"
    exit 1
  fi
  log "$name built in $((SECONDS - started)) s"
}

# SDL2 runs about 250 configure checks, each a full emcc compile and link (over 3 minutes). Their
# results for this compiler are recorded in scripts/web/sdl2-checks.cmake and pre-filled; the
# configured output is the same. NINEFOLD_WEB_SDL_CHECKS=record runs the checks and rewrites
# that file (for a new SDL or emscripten version).
sdl_checks_file="$root/scripts/web/sdl2-checks.cmake"
sdl_checks=(-C "$sdl_checks_file")
if [ "${NINEFOLD_WEB_SDL_CHECKS:-}" = record ]; then sdl_checks=(); fi
# What the page never asks of SDL is left out: YUV textures, RLE surfaces, the blitters from
# palette and 16-bit surfaces, and the hand-written blitters for any format (colour keys, 8-bit
# and 10-bit targets among them). The software renderer (the page's fallback without WebGL)
# blits the game's RGBA textures (ABGR8888) and its triangle rasteriser's ARGB8888 scratch
# surfaces into the window's BGR888 surface or into such a scratch surface: of SDL's generated
# blitters only those pairs are kept, and they serve every copy, blend and scale between them
# (any other pair still draws, through SDL's general blitter).
lean_sdl="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_1=0 -DSDL_HAVE_BLIT_N_RGB565=0"
lean_sdl+=" -DSDL_HAVE_BLIT_N=0 -DSDL_HAVE_BLIT_A=0"
/usr/bin/python3 "$root/scripts/web/trim_sdl_blitters.py" "$work/src/libsdl2/src/video/SDL_blit_auto.c" \
  ABGR8888:ARGB8888 ABGR8888:BGR888 ARGB8888:ARGB8888 ARGB8888:BGR888 >&2
# Its blending of lines, points and rectangles (which the game never draws) keeps only the
# general routines, which serve every format.
/usr/bin/python3 "$root/scripts/web/trim_sdl_blending.py" "$work/src/libsdl2" >&2
# SDL's own text converter (UTF-8, UCS, Latin-1) in place of the C library's iconv, whose
# tables of every code page would be linked in whole.
build libsdl2 "${sdl_checks[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_SYSTEM_ICONV=OFF \
  -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG $lean_sdl"
if [ "${NINEFOLD_WEB_SDL_CHECKS:-}" = record ]; then
  mkdir -p "$(dirname "$sdl_checks_file")"
  {
    echo "# SDL2 ${versions[libsdl2]} configure check results under emscripten $emcc_version,"
    echo "# recorded by NINEFOLD_WEB_SDL_CHECKS=record scripts/web-deps.sh; pre-filled with cmake -C."
    sed -nE 's/^((HAVE|LIBC_HAS|LIBC_IS|COMPILER_SUPPORTS)[A-Za-z0-9_]*|STDC_HEADERS):INTERNAL=(.*)$/set(\1 "\3" CACHE INTERNAL "")/p' \
      "$work/build/libsdl2/CMakeCache.txt" | sort
  } >"$sdl_checks_file"
  log "recorded $(grep -c '^set' "$sdl_checks_file") check results in $sdl_checks_file"
fi

# zlib and libpng: the engine decodes PNGs with them straight into its own pixels, the praise
# page's rows shrunk as they come, where SDL_image's decoder holds a picture several times over.
# zlib's CMake build wants Windows resource files that Debian's source leaves out: its own
# configure builds the static library.
build_zlib() {
  local started=$SECONDS
  log "building zlib"
  rm -rf "$work/build/zlib"
  mkdir -p "$work/build"
  cp -r "$work/src/zlib" "$work/build/zlib"
  if ! (cd "$work/build/zlib" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j"$(nproc)" libz.a && emmake make install) >"$work/zlib.log" 2>&1; then
    tail -n 40 "$work/zlib.log" >&2
    log "zlib failed; the full log is $work/zlib.log"
    exit 1
  fi
  log "zlib built in $((SECONDS - started)) s"
}
build_zlib
build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

# Only the modules a TrueType font needs (about 100 KB less to download).
cp "$root/scripts/web/ftmodule.h" "$work/src/freetype/include/freetype/config/ftmodule.h"
# Nor FreeType's copy of zlib, whose symbols would clash with the real one's.
sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB|/* #undef FT_CONFIG_OPTION_USE_ZLIB */|' \
  "$work/src/freetype/include/freetype/config/ftoption.h"
grep -q '^#define FT_CONFIG_OPTION_USE_ZLIB' "$work/src/freetype/include/freetype/config/ftoption.h" &&
  { log "cannot turn off FreeType's zlib"; exit 1; }
build freetype "${small[@]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

build libsdl2-ttf "${small[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

image_off=()
for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
  image_off+=("-DSDL2IMAGE_$f=OFF")
done
build libsdl2-image "${small[@]}" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF \
  -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF "${image_off[@]}"

mixer_off=()
for f in CMD FLAC MOD MIDI OPUS VORBIS WAVPACK SNDFILE WAVE; do
  mixer_off+=("-DSDL2MIXER_$f=OFF")
done
build libsdl2-mixer "${small[@]}" -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF "${mixer_off[@]}"

build pugixml "${small[@]}" -DPUGIXML_BUILD_TESTS=OFF

# Header-only; installed so that the toolchain, which searches the prefix only, finds its config.
build nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON

# The image, font and mixer libraries write .pc files only for shared builds; pkg-config users
# (and the game's own CMake) find them through these.
pc="$prefix/lib/pkgconfig"
mkdir -p "$pc"
write_pc() { # module, version, libs
  cat >"$pc/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 (static, wasm)
Version: $2
Requires: sdl2
Libs: -L\${libdir} $3
Cflags: -I\${includedir}/SDL2
EOF
}
write_pc SDL2_image "${versions[libsdl2-image]}" "\${libdir}/libSDL2_image.a"
write_pc SDL2_ttf "${versions[libsdl2-ttf]}" "\${libdir}/libSDL2_ttf.a \${libdir}/libfreetype.a"
# The full path: emcc maps -lSDL2_mixer to its (downloading) port.
write_pc SDL2_mixer "${versions[libsdl2-mixer]}" "\${libdir}/libSDL2_mixer.a"

echo "$key" >"$prefix/.complete"
rm -rf "$work"
log "done: $prefix"
echo "$prefix"
