#!/usr/bin/env bash
# Times the storage scanner's operations beside the tools a user would otherwise pick, on a
# synthetic home folder from ../shared/bench/make-corpus.py (see bench/README.md):
#
#   bench/run-storage-bench.sh HOME [BUILD_DIR]
#
# Needs hyperfine, gdu, jdupes, /usr/bin/time and a C compiler, and strace for the count of status reads
# (scripts/install-deps.sh --bench).
# Every figure is a hyperfine median over 3 runs (RUNS=... for more) after 1 warm-up run, with the
# mean processor time (user + system) beside it; the load average is shown with each group of
# figures, since other work on the machine slows the parallel runs most.
set -euo pipefail

home=$(realpath "${1:?usage: run-storage-bench.sh HOME [BUILD_DIR]}")
build=$(realpath "${2:-$(dirname "$0")/../build}")
# The shared benchmark material (make-corpus.py, check-dups.py, walker.c) sits beside the
# checkout; SHARED_BENCH names it for a checkout that lies deeper.
shared=$(realpath "${SHARED_BENCH:-$(dirname "$0")/../../shared/bench}")
bench=$build/bench/storage_bench
out=$(mktemp -d /tmp/storage-bench-run.XXXXXX)
trap 'rm -rf "$out"' EXIT
cores=$(nproc)
content=()
for folder in Desktop Documents Downloads Pictures Movies Music; do
  [[ -e $home/$folder ]] && content+=("$home/$folder")
done

cc -O2 -pthread "$shared/walker.c" -o "$out/walker"
[[ -x $bench ]] || { echo "build $bench first (scripts/build.sh)" >&2; exit 1; }

load() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }

# Prints for each command of one hyperfine comparison its median wall time and its mean
# processor time (user + system), each also as a ratio to the first command's.
compare() {
  local title=$1; shift
  echo "== $title ($(load))"
  hyperfine -N --warmup 1 --runs "${RUNS:-3}" --style none --export-json "$out/h.json" "$@" >/dev/null 2>&1
  python3 - "$out/h.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["median"]
base_cpu = results[0]["user"] + results[0]["system"]
for r in results:
    cpu = r["user"] + r["system"]
    print("  %-44s wall %7.3f s %5.2fx   cpu %7.3f s %5.2fx" % (r["command"][:44], r["median"], r["median"] / base,
                                                              cpu, cpu / base_cpu))
PY
}

peak() {  # peak resident memory in KiB: the median of 5 runs
  for _ in 1 2 3 4 5; do
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'
  done | sort -n | sed -n 3p
}

# Every entry of the home is measured, hidden ones too: the walker lists them all as well.
compare "top-level folder sizes" \
  -n "storage_bench top" "$bench '$home' top" \
  -n "walker -q $cores" "$out/walker -q $cores '$home'" \
  -n "gdu -n -p -c -m $cores" "gdu -n -p -c -m $cores '$home'" \
  -n "storage_bench top --serial" "$bench '$home' top --serial"

# The status reads of each (any stat call), against the entries below the home: one an entry.
status_reads() {  # LABEL COMMAND...
  local label=$1; shift
  strace -c -f -o "$out/strace.txt" "$@" >/dev/null 2>&1
  awk -v c="$label" '$NF ~ /^(newfstatat|statx|fstat|lstat|stat)$/ { n += $4 } END { printf "  %-44s %d\n", c, n }' \
    "$out/strace.txt"
}
if command -v strace >/dev/null; then
  echo "== status reads of the top-level sizes (strace -c -f; $(find "$home" -mindepth 1 | wc -l) entries)"
  status_reads "storage_bench top" "$bench" "$home" top
  status_reads "walker -q $cores" "$out/walker" -q "$cores" "$home"
fi

compare "large files (>= 100,000,000 bytes) of the content folders" \
  -n "storage_bench large" "$bench '$home' large" \
  -n "find -size +99999999c" "find ${content[*]@Q} -type f -size +99999999c" \
  -n "storage_bench large --serial" "$bench '$home' large --serial"

compare "duplicates of the content folders" \
  -n "storage_bench dups" "$bench '$home' dups" \
  -n "jdupes -r -q -A" "jdupes -r -q -A ${content[*]@Q}" \
  -n "storage_bench dups --serial" "$bench '$home' dups --serial"

echo "== duplicate groups against $home.expected.json, view content"
"$bench" "$home" dups >"$out/ours.txt"
jdupes -r -q -A "${content[@]}" >"$out/jdupes.txt" || true
python3 "$shared/check-dups.py" compare "$home.expected.json" "$home" "$out/ours.txt" --view content || true
python3 "$shared/check-dups.py" compare "$home.expected.json" "$home" "$out/jdupes.txt" --view content || true

echo "== parallel output against the serial reference's"
for operation in top large dups; do
  "$bench" "$home" "$operation" >"$out/parallel.txt"
  "$bench" "$home" "$operation" --serial >"$out/serial.txt"
  if cmp -s "$out/parallel.txt" "$out/serial.txt"; then
    echo "  $operation: identical ($(wc -l <"$out/parallel.txt") lines)"
  else
    echo "  $operation: DIFFERENT"
  fi
done

# What the duplicate search's work costs in memory: the peak on the corpus minus the peak on a
# home of six empty content folders (the program, its libraries and its threads), per content
# file, beside the same for jdupes; and the fixed part of each.
empty=$out/empty-home
empty_content=()
for folder in Desktop Documents Downloads Pictures Movies Music; do
  mkdir -p "$empty/$folder"
  empty_content+=("$empty/$folder")
done
files=$(find "${content[@]}" -type f | wc -l)
echo "== peak memory of the duplicate search (/usr/bin/time -v, KiB, medians of 5; $(load))"
ours=$(peak "$bench" "$home" dups)
ours_empty=$(peak "$bench" "$empty" dups)
theirs=$(peak jdupes -r -q -A "${content[@]}")
theirs_empty=$(peak jdupes -r -q -A "${empty_content[@]}")
echo "  storage_bench dups:          $ours on the corpus, $ours_empty on six empty folders"
echo "  jdupes -r -q -A:             $theirs on the corpus, $theirs_empty on six empty folders"
echo "  storage_bench dups --serial: $(peak "$bench" "$home" dups --serial) on the corpus"
awk -v files="$files" -v o="$ours" -v oe="$ours_empty" -v t="$theirs" -v te="$theirs_empty" 'BEGIN {
  printf "  per content file (%d files): ours %.0f bytes, jdupes %.0f bytes\n", files, (o - oe) * 1024 / files, (t - te) * 1024 / files
  printf "  fixed overhead: ours %d KiB, jdupes %d KiB, %.1f MiB more\n", oe, te, (oe - te) / 1024
}'

big=$(find "${content[@]}" -type f -size +99999999c -print -quit)
compare "SHA-256 of one large file ($(stat -c %s "$big") bytes)" \
  -n "storage_bench sha256" "$bench sha256 '$big'" \
  -n "openssl dgst -sha256" "openssl dgst -sha256 '$big'" \
  -n "sha256sum" "sha256sum '$big'"
