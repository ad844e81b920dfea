#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and UBSan, undefined behaviour
# fatal) into build-fuzz/ (or $BUILD_DIR) and runs them. Not part of CI.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Each target runs SECONDS (default 600), one after the other; without TARGETs every target of
# fuzz/CMakeLists.txt runs. A target's corpus grows in $BUILD_DIR/corpus/TARGET, seeded from
# fuzz/seeds/TARGET when that folder exists, with the tokens of fuzz/TARGET.dict when that file
# exists; a crashing input lands in $BUILD_DIR/crashes/TARGET.
# FUZZ_JOBS=N fuzzes with N processes per target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
shift $(($# > 0 ? 1 : 0))

"$root/scripts/install-deps.sh" --fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVANTIDE_BUILD_FUZZ=ON -DMORVANTIDE_BUILD_TESTS=OFF -DMORVANTIDE_BUILD_BENCH=OFF -DMORVANTIDE_SANITIZE=ON \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fno-sanitize-recover=all"
cmake --build "$build" --target morvantide_fuzzers --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}"

targets=("$@")
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -executable -name '*_fuzz' -printf '%f\n' | sort)
fi
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  crashes=$build/crashes/$target
  mkdir -p "$corpus" "$crashes"
  seeds=()
  [[ -d $root/fuzz/seeds/$target ]] && seeds=("$root/fuzz/seeds/$target")
  dictionary=()
  [[ -f $root/fuzz/$target.dict ]] && dictionary=(-dict="$root/fuzz/$target.dict")
  echo "== $target: $seconds s"
  "$build/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$crashes/" -print_final_stats=1 \
    ${FUZZ_JOBS:+-fork="$FUZZ_JOBS"} "${dictionary[@]}" "$corpus" "${seeds[@]}"
done
