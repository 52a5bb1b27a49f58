#!/usr/bin/env bash
# Runs the benchmark kernels in this engine (script_bench) and in the Debian packages mujs and duktape,
# and prints each time (best of three, milliseconds) and the other engines' times divided by ours.
# Installs the two packages with apt when they are missing. Not part of the build or the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../../build}
bench="$build/bin/script_bench"
[ -x "$bench" ] || { echo "build script_bench first ($bench)" >&2; exit 1; }

missing=()
command -v mujs > /dev/null || missing+=(mujs)
dpkg-query -W -f='${Status}' duktape-dev 2> /dev/null | grep -q 'install ok installed' || missing+=(duktape-dev)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# duktape comes without a shell: a small one that runs a file and prints the global 'result'.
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
cc -O2 -o "$work/duk_run" "$work/duk_run.c" $(pkg-config --cflags --libs duktape 2> /dev/null || echo -lduktape) -lm

best_ms() {  # best of three runs of a command, in milliseconds
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    local ms=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

printf '%-12s %10s %10s %10s %12s %12s  %s\n' kernel ours mujs duktape mujs/ours duktape/ours results
for file in "$here"/kernels/*.js; do
  kernel=$(basename "$file" .js)
  { cat "$file"; echo; echo 'print(result)'; } > "$work/$kernel.js"
  # time per run in ms and the kernel's result, which the benchmark puts in its label
  read -r ours ours_result < <("$bench" --benchmark_filter="Kernel/$kernel\$" --benchmark_format=csv 2> /dev/null |
    awk -F, -v k="\"Kernel/$kernel\"" '$1 == k { gsub(/"/, "", $8); printf "%.0f %s\n", $3, $8 }')
  mujs_ms=$(best_ms mujs "$work/$kernel.js")
  duk_ms=$(best_ms "$work/duk_run" "$file")
  same=agree
  [ "$(mujs "$work/$kernel.js")" = "$ours_result" ] && [ "$("$work/duk_run" "$file")" = "$ours_result" ] || same=DIFFER
  printf '%-12s %10s %10s %10s %12.2f %12.2f  %s\n' "$kernel" "$ours" "$mujs_ms" "$duk_ms" \
    "$(echo "$mujs_ms / ($ours + 0.001)" | bc -l)" "$(echo "$duk_ms / ($ours + 0.001)" | bc -l)" "$same"
done
