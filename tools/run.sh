#!/usr/bin/env bash
# Installs what building and running need, builds the programs and the library, and opens
# the viewer. Without a display it runs the
# viewer on a virtual one instead, saves a screenshot of the first frame and prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/tools/install-deps.sh" run-packages.txt
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Everything that cmake --install installs, so that it works after this.
cmake --build "$build" -j "$(nproc)"
viewer=$build/zelkrin

if [ -n "${DISPLAY:-}" ]; then
  exec "$viewer" "$@"
fi

shot=${SCREENSHOT:-$build/zelkrin.png}
fdfile=$(mktemp)
xvfb=""
app=""
# Ends only the two processes started here, by pid.
cleanup() {
  for pid in $app $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -f "$fdfile"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
ready() { for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done; return 1; }
ready test -s "$fdfile" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$fdfile")" LIBGL_ALWAYS_SOFTWARE=1

"$viewer" "$@" &
app=$!
window=""
find_window() { window=$(xdotool search --name '^Zelkrin$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
ready find_window || { echo "the viewer opened no window" >&2; exit 1; }
drawn() {
  import -window "$window" "$shot" 2>/dev/null &&
    [ "$(convert "$shot" -format '%[fx:maxima>0]' info:)" = 1 ]
}
ready drawn || { echo "the viewer drew nothing" >&2; exit 1; }
echo "No display: ran the viewer on virtual display $DISPLAY; first frame saved to $shot"
