#!/usr/bin/env bash
# Fuzzes the reader of input texts (tokens, numbers, expressions, number lists, titles, IF and FOR) with the
# general model reader, a model text through the analysis, the listings and the export, and the truss model's
# reader of data texts and results files with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#   tools/fuzz.sh [seconds]      default 60, for each of the three targets
#   FUZZ_SEED=0 tools/fuzz.sh    a new random seed each run (the default seed 1 makes runs repeatable)
# Builds in build-fuzz with clang. Exits non-zero on a crash, a sanitizer report, an uncaught exception or
# an input that runs longer than 10 s; the input that did it is left in build-fuzz/fuzz-artifacts/<target>/.
# Each input is given budgets that do not depend on the machine (bytes read, reading work, memory held; see
# tests/fuzz/budget_text.h and memory_budget.h), which keep the longest under half a second of
# processor time under the sanitizers: 10 s of a busy machine's time (a third of a processor) is then far
# more than any input needs, and an input that takes it is a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz

bash tools/setup.sh

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQORWIN_FUZZ=ON -DQORWIN_TESTS=ON >/dev/null
cmake --build "$build" --target input_fuzzer analysis_fuzzer truss_fuzzer

# New inputs found go to a working corpus per target in the build folder; the committed seeds stay as they are.
run() {
  local target=$1 seeds=$2
  local corpus="$build/fuzz-corpus/$target" artifacts="$build/fuzz-artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  "$build/tests/fuzz/$target" "$corpus" "$seeds" \
    -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -max_len=4096 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
}
run input_fuzzer tests/fuzz/corpus
run analysis_fuzzer tests/fuzz/corpus_analysis
run truss_fuzzer tests/fuzz/corpus_truss
