#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR): everything, or with `--target NAME` first,
# only that target and what it needs. Other arguments go to CMake's configure step, for example
# -DMORVANTIDE_SANITIZE=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
targets=()
if [[ "${1:-}" == "--target" ]]; then
  targets=(--target "$2")
  shift 2
fi
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja "$@"
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
