#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Arguments go to the program
# (the first one may name an event-list file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec ./build/default/src/gui/corvalis "$@"
