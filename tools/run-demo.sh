#!/usr/bin/env bash
# Runs tovrin against the bundled demo interface server, under Wine. Opens a
# private Xvfb display when there is no $DISPLAY. Ends the server (and the
# display) when the client ends, and exits with the client's exit code.
#
#   TOVRIN_DEMO_PORT=8080      port of the demo server (0: any free port)
#   TOVRIN_DEMO_SECONDS=N      close the client after N seconds (unattended runs)
#   TOVRIN_DEMO_SCREENSHOT=F   with TOVRIN_DEMO_SECONDS: save the screen as an XWD file first
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOVRIN_BUILD:-$repo/build}
port=${TOVRIN_DEMO_PORT:-8080}
seconds=${TOVRIN_DEMO_SECONDS:-}
wine=/usr/lib/wine/wine64
export WINEPREFIX=${TOVRIN_DEMO_PREFIX:-$build/demo-prefix}
export WINEDEBUG=${WINEDEBUG:--all}

# The 64-bit build: this machine cannot run the 32-bit release.
bash "$repo/tools/build.sh" x86_64

pids=()
cleanup() {
  WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

echo "==> demo: starting the demo interface server"
serverlog=$(mktemp)
python3 "$repo/tools/demo_server.py" --port "$port" >"$serverlog" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  grep -q "listening" "$serverlog" && break
  kill -0 "${pids[0]}" 2>/dev/null || { cat "$serverlog" >&2; echo "demo: the server did not start" >&2; exit 1; }
  sleep 0.1
done
port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\).*/\1/p' "$serverlog" | head -n1)
[ -n "$port" ] || { cat "$serverlog" >&2; echo "demo: the server did not start" >&2; exit 1; }
echo "==> demo: the server listens on http://127.0.0.1:$port"

if [ -z "${DISPLAY:-}" ]; then
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  [ -s "$displayfile" ] || { echo "demo: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$displayfile")"
  echo "==> demo: no display, using Xvfb on $DISPLAY"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "==> demo: creating the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree=;mshtml=" "$wine" cmd /c exit </dev/null >/dev/null 2>&1
fi

if [ -n "$seconds" ]; then
  (
    set +e
    sleep "$seconds"
    if [ -n "${TOVRIN_DEMO_SCREENSHOT:-}" ]; then
      xwd -root -silent -display "$DISPLAY" >"$TOVRIN_DEMO_SCREENSHOT" 2>/dev/null ||
        echo "demo: no screenshot (xwd missing?)" >&2
    fi
    # Without /f, taskkill asks the windows to close: the client ends as after Alt+F4.
    "$wine" taskkill /im tovrin.exe </dev/null >/dev/null 2>&1
  ) &
  pids+=($!)
fi

echo "==> demo: starting tovrin (log: $build/x86_64/wxlog)"
set +e
"$wine" "$build/x86_64/tovrin.exe" "--server=http://127.0.0.1:$port" </dev/null
code=$?
set -e
echo "==> demo: tovrin exited with code $code"
exit $code
