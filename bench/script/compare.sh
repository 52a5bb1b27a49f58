#!/usr/bin/env bash
# Times the kernels as whole processes, like for like: this engine through script_run (a small host
# that loads the library and runs a file), mujs through its shell and duktape through a small host
# compiled here. Each kernel is sized (its `scale`) so that a run of ours takes about a second; the
# engines run interleaved, run after run, and each time shown is the median of RUNS runs (at least 9).
# Prints the median wall-clock and CPU times (user + system) in milliseconds, ours divided by each
# other engine (above 1: ours is slower) with the geometric mean of those ratios, and the median peak
# memory (max RSS) of the runs. The ratios use CPU time, which a machine busy with other work disturbs
# less than wall-clock time; without /usr/bin/time they use wall-clock time.
# Installs the Debian packages mujs and duktape-dev when they are missing; an engine that is still
# missing is shown as n/a and left out of the ratios. Not part of the build or the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../../build}
runner="$build/bin/script_run"
runs=${RUNS:-9}
[ -x "$runner" ] || { echo "build script_run first ($runner)" >&2; exit 1; }
[ "$runs" -ge 9 ] || { echo "RUNS must be at least 9" >&2; exit 1; }

# Repetitions of each kernel's work per run.
declare -A scale=([fib]=70 [loop]=14 [sieve]=55 [strings]=31 [properties]=40 [methods]=40 [arrays]=20 [split]=400
  [loop_in_function]=14 [tree]=25 [sort_comparator]=14 [build_strings]=100)
# KERNELS="fib split" times only those kernels.
only=${KERNELS:-}

missing=()
command -v mujs > /dev/null || missing+=(mujs)
[ -f /usr/include/duktape.h ] || missing+=(duktape-dev)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  { $sudo_cmd apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"; } ||
    echo "could not install ${missing[*]}: what is missing is shown as n/a" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

engines=(ours)
command -v mujs > /dev/null && engines+=(mujs) || echo "mujs is not available: n/a" >&2

# duktape comes without a shell: a small host that runs a file and prints the global 'result'.
cat > "$work/duk_run.c" << 'C'
#include <duktape.h>
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char** argv) {
    FILE* f = argc > 1 ? fopen(argv[1], "rb") : NULL;
    if (!f) return 2;
    static char text[1 << 20];
    size_t n = fread(text, 1, sizeof text, f);
    fclose(f);
    duk_context* ctx = duk_create_heap_default();
    if (duk_peval_lstring(ctx, text, n) != 0) {
        fprintf(stderr, "%s\n", duk_safe_to_string(ctx, -1));
        return 1;
    }
    duk_get_global_string(ctx, "result");
    printf("%s\n", duk_safe_to_string(ctx, -1));
    duk_destroy_heap(ctx);
    return 0;
}
C
if [ -f /usr/include/duktape.h ] &&
  cc -O2 -o "$work/duk_run" "$work/duk_run.c" $(pkg-config --cflags --libs duktape 2> /dev/null || echo -lduktape) -lm; then
  engines+=(duktape)
else
  echo "duktape is not available: n/a" >&2
fi

command_of() {  # engine kernel -> the command line that runs the kernel
  case $1 in
  ours) echo "$runner $work/$2.js" ;;
  mujs) echo "mujs $work/$2.mujs.js" ;;
  duktape) echo "$work/duk_run $work/$2.js" ;;
  esac
}

have_time=false
[ -x /usr/bin/time ] && have_time=true

# One run: appends its wall and CPU milliseconds and peak KB to the engine's lists, checks the result.
run_once() {
  local engine=$1 kernel=$2 start end kb=0 cpu
  local -a cmd
  read -r -a cmd <<< "$(command_of "$engine" "$kernel")"
  start=$(date +%s%N)
  if $have_time; then
    /usr/bin/time -f '%U %S %M' -o "$work/usage" "${cmd[@]}" > "$work/out"
    read -r user system kb < <(tail -n 1 "$work/usage")
    cpu=$(echo "$user $system" | awk '{ printf "%d", ($1 + $2) * 1000 }')
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000000)) >> "$work/$kernel.$engine.wall"
  echo "${cpu:-$(((end - start) / 1000000))}" >> "$work/$kernel.$engine.ms"
  echo "$kb" >> "$work/$kernel.$engine.kb"
  if [ "$(cat "$work/out")" != "$(cat "$work/$kernel.expected")" ]; then
    echo "$kernel: $engine gave $(cat "$work/out"), ours $(cat "$work/$kernel.expected")" >&2
    echo DIFFER > "$work/$kernel.agree"
  fi
}

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

kernels=()
for file in "$here"/kernels/*.js; do
  kernel=$(basename "$file" .js)
  [ -z "$only" ] || [[ " $only " == *" $kernel "* ]] || continue
  kernels+=("$kernel")
  { echo "scale = ${scale[$kernel]:-1}"; cat "$file"; } > "$work/$kernel.js"
  { cat "$work/$kernel.js"; echo; echo 'print(result)'; } > "$work/$kernel.mujs.js"
  "$runner" "$work/$kernel.js" > "$work/$kernel.expected"
  echo agree > "$work/$kernel.agree"
done

for ((run = 1; run <= runs; run++)); do
  for kernel in "${kernels[@]}"; do
    for engine in "${engines[@]}"; do run_once "$engine" "$kernel"; done
  done
  echo "run $run of $runs done" >&2
done

has() { [[ " ${engines[*]} " == *" $1 "* ]]; }
cell() { if has "$1"; then median "$work/$2.$1.$3"; else echo n/a; fi; }
ratio() { if has "$1"; then echo "$2 $(median "$work/$3.$1.ms")" | awk '{ printf "%.2f", $1 / ($2 > 0 ? $2 : 1) }'; else echo n/a; fi; }

echo "median of $runs runs, whole processes, milliseconds; ratios are ours / other, by CPU time"
printf '%-11s %6s %17s %17s %17s %10s %10s  %s\n' kernel scale "ours wall/cpu" "mujs wall/cpu" \
  "duktape wall/cpu" ours/mujs ours/duk results
: > "$work/ratios.mujs"
: > "$work/ratios.duktape"
for kernel in "${kernels[@]}"; do
  ours=$(median "$work/$kernel.ours.ms")
  to_mujs=$(ratio mujs "$ours" "$kernel")
  to_duk=$(ratio duktape "$ours" "$kernel")
  [ "$to_mujs" != n/a ] && echo "$to_mujs" >> "$work/ratios.mujs"
  [ "$to_duk" != n/a ] && echo "$to_duk" >> "$work/ratios.duktape"
  printf '%-11s %6s %17s %17s %17s %10s %10s  %s\n' "$kernel" "${scale[$kernel]:-1}" \
    "$(cell ours "$kernel" wall)/$ours" "$(cell mujs "$kernel" wall)/$(cell mujs "$kernel" ms)" \
    "$(cell duktape "$kernel" wall)/$(cell duktape "$kernel" ms)" "$to_mujs" "$to_duk" "$(cat "$work/$kernel.agree")"
done
geomean() { if [ -s "$1" ]; then awk '{ s += log($1) } END { printf "%.2f", exp(s / NR) }' "$1"; else echo n/a; fi; }
printf '%-11s %6s %17s %17s %17s %10s %10s\n' geomean "" "" "" "" "$(geomean "$work/ratios.mujs")" \
  "$(geomean "$work/ratios.duktape")"

if $have_time; then
  echo
  echo "median peak memory (max RSS), KB"
  printf '%-11s %8s %8s %8s\n' kernel ours mujs duktape
  for kernel in "${kernels[@]}"; do
    printf '%-11s %8s %8s %8s\n' "$kernel" "$(cell ours "$kernel" kb)" "$(cell mujs "$kernel" kb)" \
      "$(cell duktape "$kernel" kb)"
  done
fi
