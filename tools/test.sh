#!/usr/bin/env bash
# The test command: sets the machine up if needed, builds the 32-bit release
# and the 64-bit test build, and runs every test under Wine and Xvfb.
#
#   tools/test.sh [extra ctest arguments]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOVRIN_BUILD:-$repo/build}

bash "$repo/tools/build.sh" i686 x86_64

# A private X display for the windows the tests open.
echo "==> test: starting Xvfb"
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb_pid=$!
wineprefix="$build/x86_64/wineprefix"
cleanup() {
  WINEPREFIX="$wineprefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$displayfile"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "test: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$displayfile" ] || { echo "test: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"

echo "==> test: running the tests (DISPLAY=$DISPLAY)"
cd "$build/x86_64"
ctest --output-on-failure --timeout 600 "$@"
