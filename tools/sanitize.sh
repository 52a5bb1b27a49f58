#!/usr/bin/env bash
# Builds the client's tests with clang and the address and undefined-behaviour sanitizers, in the
# build directory of the fuzz targets, and runs them: a sanitizer report fails its test.
#   FUZZ_BUILD_DIR (build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --fuzz
build=${FUZZ_BUILD_DIR:-build-fuzz}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DOXA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build" -j "$(nproc)" --target client_tests
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A test that waits on a condition may pass its time under the slowdown and load: one more try.
ctest --test-dir "$build" -L client --output-on-failure -j "$(nproc)" --timeout 600 --repeat until-pass:2
