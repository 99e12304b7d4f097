#!/usr/bin/env bash
# Scale run: generates a source folder of ENTRIES entries (default 1,000,000),
# then analyses, previews and saves it with the command line's apply and with
# the window (offscreen), each in its own process under /usr/bin/time -v.
# Prints wall time, peak memory (maximum resident set) and the peak above the
# fixed base (the same run over an empty folder) as a multiple of the input.
#
#   bench/scale_run.sh [ENTRIES] [WORK_FOLDER]
#
# Needs the Release build of `./dev bench` (build-release/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
entries=${1:-1000000}
work=${2:-$(mktemp -d)}
build=$root/build-release
[ -x "$build/bench/tolvex_scale_run" ] || { echo "Run ./dev bench first (build-release/)."; exit 1; }
export QT_QPA_PLATFORM=offscreen

src=$work/source_$entries
[ -d "$src" ] || "$build/bench/tolvex_scale_run" generate "$work" "$entries"
input=$(cat "$src"/*.xml | wc -c)
base_src=$root/examples  # the fixed base: the same run over the small example folder

peak_kb() { # command... -> prints "seconds max_rss_kb"
  /usr/bin/time -v "$@" 2>"$work/time.txt" >"$work/out.txt" || { cat "$work/out.txt" "$work/time.txt"; exit 1; }
  local wall rss
  wall=$(grep 'Elapsed (wall clock)' "$work/time.txt" | awk '{print $NF}')
  rss=$(grep 'Maximum resident set size' "$work/time.txt" | awk '{print $NF}')
  echo "$wall $rss"
}

report() { # name, base_kb, wall, rss_kb
  awk -v n="$1" -v b="$2" -v w="$3" -v r="$4" -v in_bytes="$input" 'BEGIN {
    printf "%-8s wall %s  peak %.0f MB  above base %.0f MB = %.2f x input (%.0f MB)\n",
           n, w, r / 1024, (r - b) / 1024, (r - b) * 1024 / in_bytes, in_bytes / 1048576 }'
}

echo "input: $input bytes in $src"
read -r _ base_apply < <(peak_kb "$build/tolvex-mod-tool" apply --src "$base_src" --dst "$work/out_base" --hull-factor 1/6 --comp-factor 1/6)
read -r wall rss < <(peak_kb "$build/tolvex-mod-tool" apply --src "$src" --dst "$work/out_apply" --hull-factor 1/6 --comp-factor 1/6)
cat "$work/out.txt"
report apply "$base_apply" "$wall" "$rss"

read -r _ base_window < <(peak_kb "$build/bench/tolvex_scale_run" window "$base_src" "$work/out_base_w")
read -r wall rss < <(peak_kb "$build/bench/tolvex_scale_run" window "$src" "$work/out_window")
cat "$work/out.txt"
report window "$base_window" "$wall" "$rss"
cmp -s "$work/out_apply/ComponentDefinitions_Part1.xml" "$work/out_window/ComponentDefinitions_Part1.xml" &&
  echo "apply and window wrote the same bytes"
