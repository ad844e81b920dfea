#!/usr/bin/env bash
# Builds and runs every test with CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
# The tests build without a warning, and stay so.
"$root/scripts/build.sh" -DMORVANTIDE_WARNINGS_AS_ERRORS=ON "$@"
cd "$build"
# Tests that talk to D-Bus get a private session bus.
exec dbus-run-session -- ctest --output-on-failure --parallel "$(nproc)" --timeout 300
