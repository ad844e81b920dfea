#!/usr/bin/env bash
# Times the duplicate search beside jdupes on one or more synthetic homes from
# ../shared/bench/make-corpus.py, smallest first (see bench/README.md):
#
#   bench/run-duplicates-bench.sh [BUILD_DIR] HOME...
#
# For each home: both commands in one hyperfine run, alternating (RUNS=10 each after 2 warm-up
# runs), with the median wall time and the mean processor time (user + system) of each and their
# ratios; the groups of both checked against HOME.expected.json in the content view; and the peak
# memory of each (median of 5), less that of a run on six empty content folders, per content file.
# The load average is printed with every figure: the machine is shared. BEFORE=PATH adds another
# build's storage_bench to every hyperfine run, to set a change beside the build before it.
set -euo pipefail

build=$(realpath "${1:?usage: run-duplicates-bench.sh BUILD_DIR HOME...}")
shift
shared=$(realpath "${SHARED_BENCH:-$(dirname "$0")/../../shared/bench}")
bench=$build/bench/storage_bench
[[ -x $bench ]] || { echo "build $bench first (scripts/build.sh)" >&2; exit 1; }
out=$(mktemp -d /tmp/duplicates-bench-run.XXXXXX)
trap 'rm -rf "$out"' EXIT
folders=(Desktop Documents Downloads Pictures Movies Music)

load() { cut -d' ' -f1-3 /proc/loadavg; }

peak() {  # peak resident memory in KiB: the median of 5 runs
  for _ in 1 2 3 4 5; do
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'
  done | sort -n | sed -n 3p
}

empty=$out/empty-home
for folder in "${folders[@]}"; do mkdir -p "$empty/$folder"; done
ours_empty=$(peak "$bench" "$empty" dups)
theirs_empty=$(cd "$empty" && peak jdupes -r -q -A "${folders[@]}")
# The fixed cost: each command on six empty content folders.
hyperfine -N --warmup 2 --runs 20 --style none --export-json "$out/empty.json" \
  -n "storage_bench dups" "$bench '$empty' dups" \
  -n "jdupes -r -q -A" "jdupes -r -q -A ${empty}/${folders[0]} ${empty}/${folders[1]} ${empty}/${folders[2]} ${empty}/${folders[3]} ${empty}/${folders[4]} ${empty}/${folders[5]}" >/dev/null 2>&1
echo "== six empty content folders (load average $(load))"
python3 - "$out/empty.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("  %-20s wall %7.3f s   cpu %7.3f s" % (r["command"], r["median"], r["user"] + r["system"]))
PY

for home in "$@"; do
  home=$(realpath "$home")
  content=()
  for folder in "${folders[@]}"; do [[ -e $home/$folder ]] && content+=("$home/$folder"); done
  files=$(find "${content[@]}" -type f | wc -l)
  echo "== $home: $files content files (load average $(load))"
  before=()
  [[ -n ${BEFORE:-} ]] && before=(-n "before: storage_bench dups" "$BEFORE '$home' dups")
  hyperfine -N --warmup 2 --runs "${RUNS:-10}" --style none --export-json "$out/h.json" \
    -n "storage_bench dups" "$bench '$home' dups" \
    -n "jdupes -r -q -A" "jdupes -r -q -A ${content[*]@Q}" "${before[@]}" >/dev/null 2>&1
  python3 - "$out/h.json" "$out/empty.json" "$files" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ours, theirs = results[:2]
empty = json.load(open(sys.argv[2]))["results"]
files = int(sys.argv[3])
cpu = lambda r: r["user"] + r["system"]
for r, e in zip(results, empty + empty[:1]):
    print("  %-27s wall %7.3f s   cpu %7.3f s   cpu per content file beyond the empty run %5.1f us"
          % (r["command"], r["median"], cpu(r), (cpu(r) - cpu(e)) * 1e6 / files))
print("  jdupes / ours: wall %.2fx, cpu %.2fx" % (theirs["median"] / ours["median"], cpu(theirs) / cpu(ours)))
PY
  echo "  (load average after: $(load))"
  "$bench" "$home" dups >"$out/ours.txt"
  jdupes -r -q -A "${content[@]}" >"$out/jdupes.txt" || true
  python3 "$shared/check-dups.py" compare "$home.expected.json" "$home" "$out/ours.txt" --view content |
    sed 's/^/  ours:   /' || true
  python3 "$shared/check-dups.py" compare "$home.expected.json" "$home" "$out/jdupes.txt" --view content |
    sed 's/^/  jdupes: /' || true
  ours=$(peak "$bench" "$home" dups)
  theirs=$(peak jdupes -r -q -A "${content[@]}")
  awk -v files="$files" -v o="$ours" -v oe="$ours_empty" -v t="$theirs" -v te="$theirs_empty" 'BEGIN {
    printf "  peak: ours %d KiB (empty %d), jdupes %d KiB (empty %d); per content file ours %.0f bytes, jdupes %.0f\n",
      o, oe, t, te, (o - oe) * 1024 / files, (t - te) * 1024 / files
  }'
done
