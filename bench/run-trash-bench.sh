#!/usr/bin/env bash
# Times moves to the Trash beside `gio trash` (libglib2.0-bin), `trash-put` (trash-cli) and a plain
# `mv`, on a tmpfs and on the disk, and the whole Smart Clean path beside `gio trash` (see
# bench/README.md):
#
#   bench/run-trash-bench.sh [DISK_FOLDER] [RUNS] [BUILD_DIR]
#
# DISK_FOLDER (default /var/tmp) is a folder on the disk measured; the tmpfs is TMPFS_FOLDER
# (default /dev/shm). Each run moves FILES (default 10,000) fresh one-byte files, made and synced
# before the clock starts, from a folder of a home made for the run into that home's Trash; the
# tools take turns in every run. The Smart Clean path cleans CACHES (default 5,000) cache folders
# of one file each from the home's ~/.cache, on the tmpfs and on the disk. Prints each run's wall
# time (the whole process) and the load average before it, the medians, and from one more run of
# each tool under `strace -c -f` the system calls and the flushes (fsync, fdatasync, syncfs) per
# item. For Smart Clean it prints the clean alone beside the whole process: its time as the bench
# measures it after the scan, and its system calls as those of the whole path less those of the
# scan alone.
set -euo pipefail

disk=$(realpath "${1:-/var/tmp}")
runs=${2:-3}
build=$(realpath "${3:-$(dirname "$0")/../build}")
tmpfs=$(realpath "${TMPFS_FOLDER:-/dev/shm}")
files=${FILES:-10000}
caches=${CACHES:-5000}
bench=$build/bench/trash_bench
[[ -x $bench ]] || { echo "build $bench first (scripts/build.sh)" >&2; exit 1; }
for tool in gio trash-put strace; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install-deps.sh --bench" >&2; exit 1; }
done

load() { cut -d' ' -f1-3 /proc/loadavg; }
now() { date +%s.%N; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# A fresh home in $1 with $files entries in home/items ($2 = --folders: cache folders in ~/.cache).
fresh_home() {
  rm -rf "$1/home"
  mkdir -p "$1/home/.local/share" "$1/home/dest"
  if [[ ${2:-} == --folders ]]; then
    "$bench" make "$1/home/.cache" "$caches" --folders
  else
    "$bench" make "$1/home/items" "$files"
  fi
  sync -f "$1/home"
}

# Runs one tool on the home in $1: ours, ours-one-by-one, gio, trash-put, mv; or clean, gio-caches,
# and scan (the scan of clean alone). Clean leaves what the bench says of the clean alone in $1/said.
run_tool() {
  local home=$1/home
  case $2 in
    ours) "$bench" move "$home" "$home/items" >/dev/null ;;
    ours-one-by-one) "$bench" move "$home" "$home/items" --one-by-one >/dev/null ;;
    gio) HOME=$home XDG_DATA_HOME=$home/.local/share gio trash "$home"/items/* ;;
    trash-put) HOME=$home XDG_DATA_HOME=$home/.local/share trash-put "$home"/items/* ;;
    mv) mv "$home"/items/* "$home/dest/" ;;
    clean) "$bench" clean "$home" >"$1/said" ;;
    scan) "$bench" scan "$home" >/dev/null ;;
    gio-caches) HOME=$home XDG_DATA_HOME=$home/.local/share gio trash "$home"/.cache/* ;;
  esac
}

# Checks that the tool moved every entry.
check_moved() {
  local left
  left=$( (find "$1/home/items" "$1/home/.cache" -mindepth 1 -maxdepth 1 2>/dev/null || true) | wc -l)
  [[ $left -eq 0 ]] || { echo "$2 left $left entries in place" >&2; exit 1; }
}

# Times the tools $3... on $1 (named $2), $runs runs each, taking turns; $count items a run.
time_tools() {
  local place=$1 name=$2; shift 2
  local folders=""
  [[ $1 == clean ]] && folders=--folders
  local count=$files
  [[ -n $folders ]] && count=$caches
  echo "== $name: $count $([[ -n $folders ]] && echo "cache folders through Smart Clean" || echo files) in $place ($(df --output=source,fstype "$place" | tail -1 | tr -s ' '))"
  local -A seconds=()
  local alone=""
  for ((run = 1; run <= runs; run++)); do
    for tool in "$@"; do
      fresh_home "${work_of[$place]}" $folders
      local before start end s
      before=$(load)
      start=$(now)
      run_tool "${work_of[$place]}" "$tool"
      end=$(now)
      check_moved "${work_of[$place]}" "$tool"
      s=$(echo "$end - $start" | bc -l)
      seconds[$tool]+="$s "
      printf '  run %d %-16s %7.3f s %8.0f a second  (load average before: %s)\n' \
        "$run" "$tool" "$s" "$(echo "$count / $s" | bc -l)" "$before"
      if [[ $tool == clean ]]; then
        # "moved N of N in S s (R a second)": the clean alone, after the scan.
        s=$(awk '{print $6}' "${work_of[$place]}/said")
        alone+="$s "
        printf '  run %d %-16s %7.3f s %8.0f a second\n' "$run" "clean alone" "$s" "$(echo "$count / $s" | bc -l)"
      fi
    done
  done
  for tool in "$@"; do
    local m
    m=$(median <<<"${seconds[$tool]}")
    printf '  median %-16s %7.3f s %8.0f a second\n' "$tool" "$m" "$(echo "$count / $m" | bc -l)"
  done
  if [[ -n $alone ]]; then
    local m
    m=$(median <<<"$alone")
    printf '  median %-16s %7.3f s %8.0f a second\n' "clean alone" "$m" "$(echo "$count / $m" | bc -l)"
  fi
  local tools=("$@")
  [[ -n $alone ]] && tools+=(scan)
  for tool in "${tools[@]}"; do
    fresh_home "${work_of[$place]}" $folders
    strace -c -f -o "${work_of[$place]}/strace-$tool" bash -c "$(declare -f run_tool); bench=$bench; run_tool ${work_of[$place]} $tool"
    # A row: % time, seconds, usecs/call, calls, [errors,] name.
    awk -v tool="$tool" -v n="$count" '
      /^-/ || $NF == "syscall" || $NF == "total" || NF < 5 { next }
      { calls += $4 }
      $NF == "fsync" || $NF == "fdatasync" || $NF == "syncfs" { flushes += $4 }
      END { printf "  strace %-16s %6.1f system calls, %6.3f flushes an item\n", tool, calls / n, flushes / n }' \
      "${work_of[$place]}/strace-$tool"
  done
  if [[ -n $alone ]]; then
    # The clean alone: the calls of the whole path less those of its scan, call by call, the most
    # made first.
    local calls
    calls=$(awk -v n="$count" '
      /^-/ || $NF == "syscall" || $NF == "total" || NF < 5 { next }
      FILENAME ~ /scan$/ { calls[$NF] -= $4; next }
      { calls[$NF] += $4 }
      END { for (name in calls) printf "%.2f %s\n", calls[name] / n, name }' \
      "${work_of[$place]}/strace-clean" "${work_of[$place]}/strace-scan" | sort -gr)
    printf '  strace %-16s %6.1f system calls an item:%s\n' "clean alone" \
      "$(awk '{ total += $1 } END { print total }' <<<"$calls")" \
      "$(awk '$1 >= 0.1 { printf " %s %.1f", $2, $1 }' <<<"$calls")"
  fi
}

declare -A work_of
for place in "$tmpfs" "$disk"; do work_of[$place]=$(mktemp -d "$place/trash-bench.XXXXXX"); done
trap 'rm -rf "${work_of[@]}"' EXIT

echo "== $(nproc) cores, load average at the start: $(load)"
for place in "$tmpfs" "$disk"; do
  name=$([[ $place == "$tmpfs" ]] && echo tmpfs || echo disk)
  time_tools "$place" "moves to the Trash, $name" ours gio trash-put mv ours-one-by-one
done
for place in "$tmpfs" "$disk"; do
  name=$([[ $place == "$tmpfs" ]] && echo tmpfs || echo disk)
  time_tools "$place" "Smart Clean, $name" clean gio-caches
done
echo "== load average at the end: $(load)"
