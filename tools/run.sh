#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the program.
#   tools/run.sh [data-file.qor]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
if [ -x build/ui/qorwin ]; then
  exec build/ui/qorwin "$@"
else
  echo "Everything built; the program's window is not built yet."
fi
