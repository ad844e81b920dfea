#!/usr/bin/env bash
# Measures the longest GUI-thread stall of each screen that lists files while the machine is
# loaded to twice its core count: starts 2 x nproc busy loops at normal priority, runs
# screen_stall_bench (bench/screen_stall_bench.cpp) over HOME, and stops the loops again. With
# HDD=N it loads the disk too: N writers of stress-ng (`--hdd N`) in a folder of HDD_DIR
# (/var/tmp by default: the real disk, not a tmpfs), stopped and removed with the loops.
#
#   bench/run-stall-bench.sh HOME [BUILD_DIR] [RUNS] [SCREEN...]
#
# HOME is a corpus of make-corpus.py (bench/README.md); the Trash of 5,000 entries and the 200
# history entries are made by the bench itself. LOAD=0 runs without the busy loops, HDD=0 (the
# default) without the disk's writers. BEFORE=DIR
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
writers=
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [[ -n $writers ]]; then
    kill "$writers" 2>/dev/null || true
    wait "$writers" 2>/dev/null || true
    rm -rf "$hdd_dir"
  fi
}
trap stop_loops EXIT
if ((${HDD:-0} > 0)); then
  command -v stress-ng >/dev/null || { echo "HDD needs stress-ng (scripts/install-deps.sh --bench)" >&2; exit 1; }
  hdd_dir=$(mktemp -d "${HDD_DIR:-/var/tmp}/stall-bench-hdd.XXXXXX")
  stress-ng --hdd "$HDD" --temp-path "$hdd_dir" --quiet &
  writers=$!
  echo "$HDD disk writers started in $hdd_dir ($(df --output=fstype "$hdd_dir" | tail -1))"
fi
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
