#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz/ with clang's libFuzzer, AddressSanitizer and UBSan into
# build-fuzz/ (or $BUILD_DIR) and runs each for a while. Not part of CI.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]
#
# Runs every target (or the ones named) for SECONDS each (600 when not given). A target's corpus
# grows in BUILD/corpus/TARGET from the seeds in tests/fuzz/corpus/TARGET; inputs that crash,
# leak, time out or exhaust memory land in BUILD/findings/TARGET/. More libFuzzer flags can be
# given in $FUZZ_FLAGS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
shift $(($# > 0 ? 1 : 0))

"$root/scripts/install-deps.sh" --fuzz

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$root"/tests/fuzz/*_fuzzer.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMORVANTIDE_FUZZ=ON -DMORVANTIDE_BUILD_TESTS=OFF -DMORVANTIDE_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  flags=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$findings/")
  [[ -f $root/tests/fuzz/$target.dict ]] && flags+=(-dict="$root/tests/fuzz/$target.dict")
  seeds=()
  [[ -d $root/tests/fuzz/corpus/$target ]] && seeds+=("$root/tests/fuzz/corpus/$target")
  echo "== $target for ${seconds}s"
  # shellcheck disable=SC2086 # FUZZ_FLAGS is a list of flags
  "$build/tests/fuzz/$target" "${flags[@]}" ${FUZZ_FLAGS:-} "$corpus" "${seeds[@]}"
done
