#!/usr/bin/env bash
# Builds and starts the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
exec "$build/src/morvantide" "$@"
