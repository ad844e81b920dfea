#!/usr/bin/env bash
# Installs the desktop's files of a configured build (launcher entry, icon, software-centre
# metadata) into a temporary prefix and checks them with the desktop's own validators. Exits 77
# (skipped) where a validator is not installed.
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" --component desktop >/dev/null
entry=$prefix/share/applications/com.brellowfield.morvantide.desktop
metainfo=$prefix/share/metainfo/com.brellowfield.morvantide.metainfo.xml
test -f "$prefix/share/icons/hicolor/scalable/apps/com.brellowfield.morvantide.svg"
# The validator prints hints without failing: a clean entry prints nothing at all.
report=$(desktop-file-validate "$entry" 2>&1) || { echo "$report"; exit 1; }
if [[ -n $report ]]; then
  echo "$report"
  exit 1
fi
appstreamcli validate --no-net "$metainfo"
