#!/usr/bin/env bash
# Builds the Debian package: a Release build for the prefix /usr with
# Debian's own compiler and linker flags (dpkg-buildflags, all hardening on),
# packaged by CPack into build-package/zolvi_<version>_amd64.deb and checked
# with lintian, which fails the script on an error.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZOLVI_TESTS=OFF -DZOLVI_BENCH=OFF \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package -j"$(nproc)"
rm -f build-package/zolvi_*.deb
cpack --config build-package/CPackConfig.cmake -B build-package >/dev/null
deb=$(ls build-package/zolvi_*.deb)
echo "== lintian $deb"
lintian --tag-display-limit 0 "$deb"
echo "Package written: $deb"
