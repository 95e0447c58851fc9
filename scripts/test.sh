#!/usr/bin/env bash
# Installs what is missing, builds the program and every test, and runs them all through CTest
# (GUI tests headless, under QT_QPA_PLATFORM=offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test
