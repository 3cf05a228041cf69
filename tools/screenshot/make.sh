#!/usr/bin/env bash
# Makes doc/screenshot.png, the picture of the editor in the README and the AppStream metainfo:
# imports IF-MIB with the built tolvane-cli, opens the library in the built editor on an Xvfb
# display, narrows the tree with the filter, selects an entry the way a user would (xdotool),
# and takes the picture of the window (ImageMagick's import). Run after `./run` has built the
# programs; installs xvfb, xdotool and imagemagick when they are missing.
#   tools/screenshot/make.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "${1:-doc/screenshot.png}")
bin=$PWD/build/bin
[ -x "$bin/tolvane" ] || { echo "build the programs first (./run)" >&2; exit 2; }
for tool in Xvfb xdotool import; do
  command -v $tool >/dev/null || {
    apt-get install -y -qq --no-install-recommends xvfb xdotool imagemagick >/dev/null
    break
  }
done

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
cleanup() {
  [ -n "${editor:-}" ] && kill "$editor" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export TOLVANE_CACHE_DIR=$work/cache TOLVANE_SETTINGS=$work/settings.ini XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$bin/tolvane-cli" import -o "$work/IF-MIB.vqlib" stdmib/IF-MIB.mib >/dev/null

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb
sleep 1
"$bin/tolvane" "$work/IF-MIB.vqlib" &
editor=$!
window=
for _ in $(seq 50); do
  window=$(xdotool search --sync --onlyvisible --pid "$editor" --name Tolvane 2>/dev/null | head -1) && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the editor's window did not appear" >&2; exit 1; }
xdotool windowsize "$window" 1100 680 windowmove "$window" 0 0
sleep 1
# As a user would, without a window manager to pass the focus: a click in the filter box, a few
# words, then clicks that open the first match and select it (the editor then shows the entry).
xdotool mousemove --window "$window" 300 64 click 1
xdotool type --delay 60 "octets"
sleep 1.5
xdotool mousemove --window "$window" 80 136 click 1
sleep 0.5
xdotool mousemove --window "$window" 150 150 click 1
sleep 1
import -window "$window" "$out"
echo "wrote $out"
