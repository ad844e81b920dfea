#!/usr/bin/env bash
# Measures the longest GUI-thread stall of each screen that lists files while the machine is
# loaded to twice its core count: starts 2 x nproc busy loops at normal priority, runs
# screen_stall_bench (bench/screen_stall_bench.cpp) over HOME, and stops the loops again.
#
#   bench/run-stall-bench.sh HOME [BUILD_DIR] [RUNS] [SCREEN...]
#
# HOME is a corpus of make-corpus.py (bench/README.md); the Trash of 5,000 entries and the 200
# history entries are made by the bench itself. LOAD=0 runs without the busy loops. BEFORE=DIR
# names the build folder of another version (the one before a change): its bench and this one then
# take turns, one run of each a round, the order swapped from round to round, under the same load.
set -euo pipefail

home=$(realpath "${1:?usage: run-stall-bench.sh HOME [BUILD_DIR] [RUNS] [SCREEN...]}")
build=$(realpath "${2:-$(dirname "$0")/../build}")
runs=${3:-5}
shift $(($# < 3 ? $# : 3))
bench=$build/bench/screen_stall_bench
[[ -x $bench ]] || { echo "build $bench first (scripts/build.sh)" >&2; exit 1; }
before=
if [[ -n ${BEFORE:-} ]]; then
  before=$(realpath "$BEFORE")/bench/screen_stall_bench
  [[ -x $before ]] || { echo "build $before first" >&2; exit 1; }
fi

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_loops EXIT
busy=${LOAD:-$((2 * $(nproc)))}
for ((i = 0; i < busy; i++)); do
  (while :; do :; done) &
  loops+=($!)
done
echo "$busy busy loops started; load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The load average follows the loops within a minute; the bench starts once it has risen.
sleep "${SETTLE:-30}"
if [[ -z $before ]]; then
  "$bench" "$home" "$runs" "$@" 2>&1 | grep -v -e propagateSizeHints -e QStandardPaths
  exit 0
fi
for ((round = 1; round <= runs; round++)); do
  order=("before $before" "after $bench")
  ((round % 2 == 0)) && order=("after $bench" "before $before")
  for each in "${order[@]}"; do
    read -r name binary <<<"$each"
    "$binary" "$home" 1 "$@" 2>&1 | grep -e '^run ' | sed "s/^run 1/round $round $name/"
  done
done
