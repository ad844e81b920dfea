#!/usr/bin/env bash
# Starts the application on a Wayland compositor with no X server beside it (sway, headless, its
# X bridge off) and waits until the compositor holds the main window: the toolkit finds its
# Wayland platform and the window comes up as a Wayland client. Skipped (77) where sway is not
# installed or this machine lets no one run it.
#
#   window_on_wayland_test.sh MORVANTIDE
set -euo pipefail
program=$1

for tool in sway swaymsg; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
runtime=$work/runtime
mkdir -m 700 "$runtime" "$work/home"
compositor=
app=
finish() {
  local status=$?
  for process in $app $compositor; do
    kill "$process" 2>/dev/null && wait "$process" 2>/dev/null || true
  done
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

cat >"$work/sway.config" <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 1600x1000
CONFIG
# sway refuses to run as root: as root it runs as an ordinary user of a user namespace of its own.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  if ! unshare --user --map-user=1000 --map-group=1000 true 2>/dev/null; then
    echo "SKIP: sway does not run as root, and this machine allows no user namespace to run it in"
    exit 77
  fi
  as_user=(unshare --user --map-user=1000 --map-group=1000)
fi
env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman "${as_user[@]}" sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
compositor=$!

# The compositor is ready once its display socket and its command socket are there.
ipc=
for _ in $(seq 100); do
  ipc=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n 1 || true)
  [[ -n $ipc && -S $runtime/wayland-1 ]] && break
  kill -0 "$compositor" 2>/dev/null || { echo "sway ended:"; cat "$work/sway.log"; exit 1; }
  sleep 0.1
done
[[ -n $ipc ]] || { echo "sway did not come up:"; cat "$work/sway.log"; exit 1; }

# Nothing but the Wayland display: no X server to fall back on, and a home of its own.
env -u DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_CURRENT_DESKTOP \
  HOME="$work/home" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland \
  "$program" >"$work/app.log" 2>&1 &
app=$!

for _ in $(seq 300); do
  if swaymsg -s "$ipc" -t get_tree -r 2>/dev/null | grep -q '"app_id": "com.brellowfield.morvantide"'; then
    echo "The window is up on the Wayland compositor."
    exit 0
  fi
  if ! kill -0 "$app" 2>/dev/null; then
    wait "$app" && status=0 || status=$?
    app=
    echo "The application ended (status $status) before its window came up:"
    cat "$work/app.log"
    exit 1
  fi
  sleep 0.1
done
echo "No window of the application on the compositor after 30 s:"
cat "$work/app.log"
swaymsg -s "$ipc" -t get_tree
exit 1
