#!/usr/bin/env bash
# Sets the machine up, builds and starts the launcher. Without a desktop
# session (no DISPLAY) the window opens on a virtual screen under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
launcher=build/src/main/torvish-launcher
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$launcher" "$@"
fi
exec "$launcher" "$@"
