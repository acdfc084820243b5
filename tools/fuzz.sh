#!/usr/bin/env bash
# Fuzzes the reader of input texts (tokens, numbers, expressions, number lists, titles, IF and FOR) with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#   tools/fuzz.sh [seconds]      default 60
# Builds in build-fuzz with clang. Exits non-zero on a crash, a sanitizer report, an uncaught exception or
# an input that runs longer than 10 s; the input that did it is left in build-fuzz/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz

bash tools/setup.sh

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQORWIN_FUZZ=ON -DQORWIN_TESTS=ON >/dev/null
cmake --build "$build" --target input_fuzzer

# New inputs found go to a working corpus in the build folder; the committed seeds stay as they are.
corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
"$build/tests/fuzz/input_fuzzer" "$corpus" tests/fuzz/corpus \
  -max_total_time="$seconds" -timeout=10 -max_len=4096 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" -print_final_stats=1
