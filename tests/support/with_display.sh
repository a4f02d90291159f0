#!/usr/bin/env bash
# Runs a command on a virtual screen of its own (Xvfb picks a free display
# number itself, so parallel runs never race for one), then stops the screen.
set -uo pipefail
state=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$state"' EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$state/display" 2>"$state/log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$state/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if ! [ -s "$state/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$state/log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$state/display")"
unset WAYLAND_DISPLAY
"$@"
