#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors when TORVISH_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DTORVISH_WERROR="${TORVISH_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
