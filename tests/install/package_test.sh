#!/usr/bin/env bash
# The Debian package, made from this build tree with cpack in a scratch
# folder and unpacked into a scratch root: the installed zolvi records the
# whole show from the installed data set, both manual pages render without
# a warning, the desktop entry is valid and names the installed paths,
# lintian finds no error, and the dependencies come from the linked
# libraries. A plain `cmake --install` into a prefix with a space in it gets
# a desktop entry for that prefix.
# usage: package_test.sh BUILD_DIR CMAKE CPACK
# Exit status 77 (skipped) only when a tool that scripts/install-deps.sh
# installs is missing.
set -euo pipefail
build=$1 cmake=$2 cpack=$3

for tool in dpkg-deb dpkg-shlibdeps lintian man desktop-file-validate ffmpeg ffprobe file; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

echo "-- cpack"
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not make the package"; }
debs=("$scratch"/out/zolvi_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack wrote no single zolvi_*.deb: ${debs[*]}"
deb=${debs[0]}
echo "$(basename "$deb")"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "zolvi_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"

# Dependencies from dpkg-shlibdeps, and ffmpeg for the recordings.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libsdl2 libopenmpt libpng16; do
  grep -q "\b$lib" <<<"$depends" || fail "Depends lacks $lib"
done
grep -qw ffmpeg <<<"$(dpkg-deb -f "$deb" Recommends Depends)" || fail "no Recommends or Depends on ffmpeg"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for f in usr/games/zolvi usr/bin/pmtool usr/share/zolvi/zolvi.pm usr/share/zolvi/inzolvi.xm \
  usr/share/zolvi/t1.raw usr/share/zolvi/blur1.RAW usr/share/man/man6/zolvi.6.gz \
  usr/share/man/man1/pmtool.1.gz usr/share/applications/zolvi.desktop \
  usr/share/doc/zolvi/copyright usr/share/doc/zolvi/changelog.Debian.gz; do
  [ -f "$root/$f" ] || fail "the package has no /$f"
done
for size in 16 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/zolvi.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  file -b "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "${size}x${size} icon is $(file -b "$icon")"
done
head -n 1 "$root/usr/share/doc/zolvi/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
zcat "$root/usr/share/doc/zolvi/changelog.Debian.gz" | head -n 1 | grep -qF "zolvi ($version)" ||
  fail "changelog does not begin with version $version"

echo "-- the installed show, recorded"
"$root/usr/bin/pmtool" check "$root/usr/share/zolvi/zolvi.pm" 2>/dev/null || fail "pmtool check"
status=0
"$root/usr/games/zolvi" --data "$root/usr/share/zolvi" --capture "$scratch/show.mkv" \
  >"$scratch/show.log" 2>&1 </dev/null || status=$?
if [ "$status" -ne 1 ] || [ ! -s "$scratch/show.mkv" ]; then
  tail -n 5 "$scratch/show.log" >&2
  fail "the installed zolvi ended with status $status (1 is the end of the show)"
fi
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
  -of csv=p=0 "$scratch/show.mkv")
echo "recorded $frames frames"
[ "$frames" -gt 1000 ] || fail "only $frames frames recorded"

echo "-- manual pages"
for page in "$root"/usr/share/man/man6/zolvi.6.gz "$root"/usr/share/man/man1/pmtool.1.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$scratch/page.txt" 2>"$scratch/page.err" ||
    fail "man cannot render $(basename "$page")"
  [ ! -s "$scratch/page.err" ] || { cat "$scratch/page.err" >&2; fail "warnings in $(basename "$page")"; }
  [ -s "$scratch/page.txt" ] || fail "$(basename "$page") renders empty"
done

echo "-- desktop entry"
entry=$root/usr/share/applications/zolvi.desktop
desktop-file-validate "$entry" >"$scratch/validate.log" 2>&1 || true
[ ! -s "$scratch/validate.log" ] || { cat "$scratch/validate.log" >&2; fail "desktop-file-validate"; }
grep -qx 'Exec=/usr/games/zolvi --data /usr/share/zolvi' "$entry" || fail "$(grep Exec "$entry")"

echo "-- lintian"
# Warnings are shown; an error fails the test.
status=0
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
grep -v "running with root privileges" "$scratch/lintian.log" || true
if grep -q '^E:' "$scratch/lintian.log" || [ "$status" -ne 0 ]; then
  fail "lintian reports errors (status $status)"
fi

echo "-- cmake --install into a prefix with a space"
prefix="$scratch/my games"
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install"; }
for f in games/zolvi bin/pmtool share/zolvi/zolvi.pm share/doc/zolvi/LICENSE \
  share/man/man6/zolvi.6.gz share/icons/hicolor/48x48/apps/zolvi.png; do
  [ -f "$prefix/$f" ] || fail "cmake --install put no $f"
done
[ ! -e "$prefix/share/doc/zolvi/copyright" ] || fail "the Debian copyright file in a plain install"
entry=$prefix/share/applications/zolvi.desktop
grep -qxF "Exec=\"$prefix/games/zolvi\" --data \"$prefix/share/zolvi\"" "$entry" ||
  fail "$(grep Exec "$entry")"
desktop-file-validate "$entry" >"$scratch/validate.log" 2>&1 || true
[ ! -s "$scratch/validate.log" ] || { cat "$scratch/validate.log" >&2; fail "desktop-file-validate"; }
"$prefix/games/zolvi" --version | grep -q '^zolvi ' || fail "the installed zolvi --version"
echo "-- all good"
