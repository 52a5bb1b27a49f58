#!/usr/bin/env bash
# Times the kernels as whole processes, like for like: this engine through script_run (a small host
# that loads the library and runs a file) and up to two other engines, given as commands:
#   PEER1='command' PEER2='command'  run as `command file.js`; each prints the script's global `result`,
#   PEER1_PRINT=1 (PEER2_PRINT=1)    the file ends with `print(result)` for a shell that does not.
# Each kernel is sized (its `scale`) so that a run of ours takes about a second; the engines run
# interleaved, run after run, and each time shown is the median of RUNS runs (at least 9). Prints the
# median wall-clock and CPU times (user + system) in milliseconds, ours divided by each other engine
# (above 1: ours is slower) with the geometric mean of those ratios, and the median peak memory (max
# RSS) of the runs. The ratios use CPU time, which a machine busy with other work disturbs less than
# wall-clock time; without /usr/bin/time they use wall-clock time. A peer not given is shown as n/a and
# left out of the ratios. Not part of the build or the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../../build}
runner="$build/bin/script_run"
runs=${RUNS:-9}
[ -x "$runner" ] || { echo "build script_run first ($runner)" >&2; exit 1; }
[ "$runs" -ge 9 ] || { echo "RUNS must be at least 9" >&2; exit 1; }

# Repetitions of each kernel's work per run.
declare -A scale=([fib]=70 [loop]=14 [sieve]=55 [strings]=31 [properties]=40 [methods]=40 [arrays]=20 [split]=400
  [loop_in_function]=14 [tree]=25 [sort_comparator]=14 [build_strings]=100 [tak]=55 [prefix_sums]=70
  [particles]=80 [scan_text]=90 [merge_sort]=40 [search_tree]=40 [binomial]=160 [tokens]=110 [accounts]=70
  [insertion_sort]=28 [list_tree]=160 [grid_walk]=200 [shell_sort]=100
  [bubble_sort]=160 [record_sort]=30 [edit_distance]=240 [life_grid]=180 [rank_records]=140
  [hanoi]=450 [inventory]=300 [word_count]=20 [shapes]=140 [fields]=340 [matrix]=140
  [paths]=200 [heap_sort]=30 [expr_tree]=100 [bodies]=90 [nearest]=200 [convolve]=500
  [partitions]=40 [complete_tree]=90 [linked_cells]=20000 [recursive_sums]=200
  [ring_queue]=60 [vectors]=300 [ledger]=220
  [word_scan]=400 [calculator]=900 [records]=1000
  [transfers]=200 [tree_methods]=150 [counting_sort]=400 [csv_rows]=300 [insertion_records]=120 [memo_paths]=45
  [expr_nodes]=250 [graph_bfs]=500 [packed_boxes]=170 [heap_jobs]=300 [quicksort_items]=260 [shapes_rects]=180
  [event_queue]=200 [hanoi_ack]=160 [number_recursion]=80
  [bst_insert]=125 [collatz_digits]=37 [config_lines]=2800 [flat_matrix]=280 [image_blur]=600 [knapsack_runs]=2000
  [lcs_rows]=1100 [life_wrap]=250 [matrix_rows]=250 [merge_pairs]=100 [pascal_rows]=1800 [sieve_twins]=1500
  [stock_orders]=250 [token_kinds]=2500)
# SCALE_strings=2 (SCALE_<kernel>=n) sizes a kernel otherwise, such as one that takes another engine minutes.
for kernel in "${!scale[@]}"; do
  override=SCALE_$kernel
  [ -z "${!override:-}" ] || scale[$kernel]=${!override}
done
# KERNELS="fib split" times only those kernels.
only=${KERNELS:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

engines=(ours)
[ -n "${PEER1:-}" ] && engines+=(peer1) || echo "PEER1 not given: n/a" >&2
[ -n "${PEER2:-}" ] && engines+=(peer2) || echo "PEER2 not given: n/a" >&2

command_of() {  # engine kernel -> the command line that runs the kernel
  case $1 in
  ours) echo "$runner $work/$2.js" ;;
  peer1) echo "$PEER1 $work/$2$([ "${PEER1_PRINT:-0}" = 1 ] && echo .print).js" ;;
  peer2) echo "$PEER2 $work/$2$([ "${PEER2_PRINT:-0}" = 1 ] && echo .print).js" ;;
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
  { cat "$work/$kernel.js"; echo; echo 'print(result)'; } > "$work/$kernel.print.js"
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
printf '%-11s %6s %17s %17s %17s %10s %10s  %s\n' kernel scale "ours wall/cpu" "peer1 wall/cpu" \
  "peer2 wall/cpu" ours/peer1 ours/peer2 results
: > "$work/ratios.peer1"
: > "$work/ratios.peer2"
for kernel in "${kernels[@]}"; do
  ours=$(median "$work/$kernel.ours.ms")
  to_peer1=$(ratio peer1 "$ours" "$kernel")
  to_peer2=$(ratio peer2 "$ours" "$kernel")
  [ "$to_peer1" != n/a ] && echo "$to_peer1" >> "$work/ratios.peer1"
  [ "$to_peer2" != n/a ] && echo "$to_peer2" >> "$work/ratios.peer2"
  printf '%-11s %6s %17s %17s %17s %10s %10s  %s\n' "$kernel" "${scale[$kernel]:-1}" \
    "$(cell ours "$kernel" wall)/$ours" "$(cell peer1 "$kernel" wall)/$(cell peer1 "$kernel" ms)" \
    "$(cell peer2 "$kernel" wall)/$(cell peer2 "$kernel" ms)" "$to_peer1" "$to_peer2" "$(cat "$work/$kernel.agree")"
done
geomean() { if [ -s "$1" ]; then awk '{ s += log($1) } END { printf "%.2f", exp(s / NR) }' "$1"; else echo n/a; fi; }
printf '%-11s %6s %17s %17s %17s %10s %10s\n' geomean "" "" "" "" "$(geomean "$work/ratios.peer1")" \
  "$(geomean "$work/ratios.peer2")"

if $have_time; then
  echo
  echo "median peak memory (max RSS), KB"
  printf '%-11s %8s %8s %8s\n' kernel ours peer1 peer2
  for kernel in "${kernels[@]}"; do
    printf '%-11s %8s %8s %8s\n' "$kernel" "$(cell ours "$kernel" kb)" "$(cell peer1 "$kernel" kb)" \
      "$(cell peer2 "$kernel" kb)"
  done
fi
