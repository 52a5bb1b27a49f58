#!/usr/bin/env bash
# Runs the whole suite N times (default 5) while stress-ng keeps every core busy: the tests must
# pass under load. Builds first; installs stress-ng when it is missing. Not part of CI.
#   tools/stress-test.sh [runs]; BUILD_DIR (build)
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v stress-ng > /dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq stress-ng
fi
bash tools/setup.sh
bash tools/build.sh
build=${BUILD_DIR:-build}
runs=${1:-5}
cores=$(nproc)

stress-ng --cpu "$cores" --quiet &
stress_pid=$!
trap 'kill "$stress_pid" 2> /dev/null; wait "$stress_pid" 2> /dev/null || true' EXIT

export QT_QPA_PLATFORM=offscreen
failed=0
for run in $(seq 1 "$runs"); do
  start=$(date +%s)
  if ctest --test-dir "$build" --output-on-failure -j "$cores" --timeout 300 > "$build/stress-run-$run.log" 2>&1; then
    echo "run $run: passed in $(( $(date +%s) - start )) s"
  else
    echo "run $run: FAILED in $(( $(date +%s) - start )) s (log: $build/stress-run-$run.log)"
    grep -E "^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)" "$build/stress-run-$run.log" || true
    failed=$((failed + 1))
  fi
done
echo "$((runs - failed)) of $runs runs passed under stress-ng --cpu $cores"
[ "$failed" -eq 0 ]
