#!/usr/bin/env bash
# Builds the application alone (the tests are built by scripts/test.sh) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh" --target morvantide
exec "$build/src/morvantide" "$@"
