#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build directory of their own and runs each for a short
# time from its seed corpus. A crash, a sanitizer report or a timeout fails the run; the input
# that caused it is kept in <build>/findings/.
#   FUZZ_BUILD_DIR (build-fuzz), FUZZ_SECONDS per target (20), FUZZ_TARGETS (all)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --fuzz
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DOXA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

targets=${FUZZ_TARGETS:-$(ls tests/fuzz/corpus)}
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp
mkdir -p "$build/findings"
failed=()
for target in $targets; do
  # New inputs go to a scratch folder: the seed corpus in the tree stays as it is.
  scratch=$(mktemp -d)
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/findings/$target-")
  [ -f "tests/fuzz/dict/$target.dict" ] && options+=(-dict="tests/fuzz/dict/$target.dict")
  if "$build/fuzz/$target" "${options[@]}" "$scratch" "tests/fuzz/corpus/$target" > "$build/findings/$target.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/findings/$target.log")
    echo "fuzz $target: $runs runs, no finding"
  else
    echo "fuzz $target: FAILED (log: $build/findings/$target.log)"
    grep -E "ERROR|check failed|SUMMARY|Test unit written" "$build/findings/$target.log" || true
    failed+=("$target")
  fi
  rm -rf "$scratch"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]}"
  exit 1
fi
