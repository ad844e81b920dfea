#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, only when missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev
  qt6-wayland  # the window on a Wayland session with no X server beside it
  libfmt-dev nlohmann-json3-dev libsqlite3-dev libssl-dev libsystemd-dev libplist-dev libicu-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus trash-cli
  breeze-icon-theme xvfb xauth
  adwaita-icon-theme  # a test draws the symbols under GNOME's icon theme as well as under Breeze
  sway  # a test starts the window on a Wayland compositor with no X server
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0  # a test reads the real window as a screen reader does
  systemd  # systemd-analyze: the tests check the automation timer's units with it
  desktop-file-utils appstream  # the tests validate the installed desktop entry and metadata
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(gdu jdupes rmlint hyperfine time python3 strace libglib2.0-bin bc stress-ng)
fi
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
