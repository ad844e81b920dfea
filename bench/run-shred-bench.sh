#!/usr/bin/env bash
# Times the File Shredder beside `shred -n 3 -u` (coreutils) on one file, on the same disk
# (see bench/README.md):
#
#   bench/run-shred-bench.sh FOLDER [SIZE_MIB] [RUNS] [BUILD_DIR]
#
# FOLDER is where the test files go (the disk being measured); SIZE_MIB defaults to 1024 and
# RUNS to 3. Each run shreds a fresh copy of one file of random bytes, whose data is flushed to
# the disk before the clock starts; the two tools take turns. Prints each run's wall time and
# peak memory, the load average before it, and the medians.
set -euo pipefail

folder=$(realpath "${1:?usage: run-shred-bench.sh FOLDER [SIZE_MIB] [RUNS] [BUILD_DIR]}")
size_mib=${2:-1024}
runs=${3:-3}
build=$(realpath "${4:-$(dirname "$0")/../build}")
bench=$build/bench/shred_bench
[[ -x $bench ]] || { echo "build $bench first (scripts/build.sh)" >&2; exit 1; }
work=$(mktemp -d "$folder/shred-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }

head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/master"
sync "$work/master"

# Prints "seconds peak_kib" of one run on a fresh copy of the master file.
timed() {
  cp --reflink=never "$work/master" "$work/victim"
  sync "$work/victim"
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" "$work/victim" >/dev/null
  [[ ! -e $work/victim ]] || { echo "$* left the file in place" >&2; exit 1; }
  cat "$work/time"
}

echo "== shredding one file of $size_mib MiB in $folder ($(df --output=source,fstype "$folder" | tail -1 | tr -s ' '))"
declare -A seconds
for ((run = 1; run <= runs; run++)); do
  for tool in ours shred; do
    before=$(load)
    if [[ $tool == ours ]]; then result=$(timed "$bench"); else result=$(timed shred -n 3 -u); fi
    read -r s kib <<<"$result"
    seconds[$tool]+="$s "
    printf '  run %d %-6s %7.2f s  %6.0f MiB/s written  peak %6d KiB  (load average before: %s)\n' \
      "$run" "$tool" "$s" "$(echo "3 * $size_mib / $s" | bc -l)" "$kib" "$before"
  done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
ours=$(median <<<"${seconds[ours]}")
theirs=$(median <<<"${seconds[shred]}")
printf '== medians: ours %.2f s, shred -n 3 -u %.2f s (ours / shred = %.2f)\n' "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
