#!/usr/bin/env bash
# Makes the Debian package ninefold_<version>_<arch>.deb in build/release from the release
# build (built first when it is not up to date): the install target under /usr (the program in
# /usr/games), stripped, its
# dependencies worked out by dpkg-shlibdeps (with the libraries the program loads at run time),
# then checked by lintian, which must report no error. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package >&2
build=build/release
cmake --preset release >/dev/null
cmake --build --preset release >&2

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
release_date=$(cache_value NINEFOLD_RELEASE_DATE)
maintainer=$(cache_value NINEFOLD_PACKAGE_MAINTAINER)
arch=$(dpkg --print-architecture)
deb="$build/ninefold_${version}_${arch}.deb"

umask 022
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Laid out as dpkg-shlibdeps expects a package's files: debian/<package>/.
root="$stage/debian/ninefold"
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
# Debian keeps games in /usr/games; the program still finds /usr/share/ninefold from there.
mv "$root/usr/bin" "$root/usr/games"

doc="$root/usr/share/doc/ninefold"
install -d "$doc"
install -m 644 host/desktop/copyright "$doc/copyright"
{
  echo "ninefold ($version) unstable; urgency=medium"
  echo
  echo "  * Version $version."
  echo
  echo " -- $maintainer  $(LC_ALL=C date -u -R -d "$release_date 12:00")"
} | gzip -9n >"$doc/changelog.gz"
gzip -9n "$root/usr/share/man/man6/ninefold.6"

# The program opens SDL_mixer and SDL_ttf itself when it needs them (engine/sdl/*_library.cpp),
# so their sonames are not in its ELF header: a stub that names them lets dpkg-shlibdeps see
# them too, with the versions their packages' symbols files ask for.
stub="$stage/debian/runtime-libraries/stub.so"
mkdir -p "$(dirname "$stub")"
cc -shared -o "$stub" -x c /dev/null -Wl,--no-as-needed \
  -l:libSDL2_mixer-2.0.so.0 -l:libSDL2_ttf-2.0.so.0
printf 'Source: ninefold\n\nPackage: ninefold\nArchitecture: any\n' >"$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O --warnings=1 -edebian/ninefold/usr/games/ninefold -edebian/runtime-libraries/stub.so |
  sed -n 's/^shlibs:Depends=//p')
if [ -z "$depends" ]; then
  echo "package: dpkg-shlibdeps found no dependencies" >&2
  exit 1
fi

install -d "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<CONTROL
Package: ninefold
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: games
Priority: optional
Description: block-placement puzzle on a 9 x 9 board
 Drag one of the three pieces of the tray onto the board: every full row,
 column and 3 x 3 zone clears and scores, and clearing several at once earns
 praise and a bonus. The game ends when no piece left in the tray fits.
 .
 Games are saved when the window closes; best scores, a day and a night
 theme, a sound switch and a tutorial come with it.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
# Errors fail the package; warnings and notes are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >&2
echo "$deb"
