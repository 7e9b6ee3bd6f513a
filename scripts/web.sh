#!/usr/bin/env bash
# Builds the show for a web browser into build-web/ and serves it on
# 127.0.0.1 (python3's http.server); open the address it prints.
#   ./scripts/web.sh                 build, then serve on port 8000
#   ./scripts/web.sh --port N        serve on port N
#   ./scripts/web.sh --build-only    only build
# The stand-in data set comes from the native build (build/data), which is
# made first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port=$2
      shift
      ;;
    -h | --help)
      sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "web.sh: unknown option '$1' (try --help)" >&2
      exit 2
      ;;
  esac
  shift
done

./scripts/install-deps.sh
JOBS=$(nproc)

# The stand-in data set is made by a native tool.
if [ ! -f build/data/inzolvi.xm ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$JOBS" --target dataset
fi

# The page's packages, exactly as the lockfile pins them.
if [ ! -d web/node_modules/chiptune3 ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund)
fi

# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's
# node modules, which a node from elsewhere does not search by itself.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
# ZOLVI_WERROR=ON (as scripts/test.sh sets it) makes warnings errors here too.
emcmake cmake -S . -B build-web -DZOLVI_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DZOLVI_WERROR="${ZOLVI_WERROR:-OFF}" >/dev/null
cmake --build build-web -j"$JOBS"

if [ "$build_only" -eq 1 ]; then
  echo "Built the page in build-web/"
  exit 0
fi
echo "Serving the show at http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
