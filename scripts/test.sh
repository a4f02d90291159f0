#!/usr/bin/env bash
# Sets the machine up, builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
TORVISH_WERROR=ON scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
node --test --test-timeout=120000 tests/web/
