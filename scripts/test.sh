#!/usr/bin/env bash
# Installs what is missing, builds the program, every test, the benchmarks and the replays of the fuzz
# targets, and runs them all through CTest (GUI tests headless, under QT_QPA_PLATFORM=offscreen): each
# benchmark once, each fuzz target over its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test
