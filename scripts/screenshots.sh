#!/usr/bin/env bash
# Shows the real window on a virtual display, with a fixture home in the Linux layout the
# application uses (junk in the XDG folders and a Flatpak's, large files, duplicates and old
# downloads in the user folders of xdg-user-dirs, an old Trash entry) and runs the tour's scenes
# (tests/screenshots/): every section once, then each screen's own states, one picture per state
# in OUT_DIR/light and OUT_DIR/dark. Given scene name prefixes, runs only the scenes whose names
# begin with one of them. SCREEN=WIDTHxHEIGHT sets the virtual display's size (1600x1000 unless
# set), to see the window on a small screen.
set -euo pipefail
if [[ $# -lt 1 ]]; then
  echo "usage: $0 OUT_DIR [SCENE_PREFIX...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$(realpath -m "$1")
shift

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target morvantide-screenshot-tour

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
home=$fixture/home

# A file of `size` bytes written in full (not sparse), so that its allocated size is its size.
file_of() {  # path size [random]
  mkdir -p "$(dirname "$1")"
  if [[ ${3:-} == random ]]; then head -c "$2" /dev/urandom >"$1"; else head -c "$2" /dev/zero >"$1"; fi
}
aged() {  # days path...
  local days=$1
  shift
  touch -h -d "$days days ago" "$@"
}

# --- Linux home: user folders, junk, old downloads, large files and duplicates ---
# The user folders as xdg-user-dirs writes them.
mkdir -p "$home/.config"
cat >"$home/.config/user-dirs.dirs" <<'DIRS'
# This file is written by xdg-user-dirs-update
XDG_DESKTOP_DIR="$HOME/Desktop"
XDG_DOWNLOAD_DIR="$HOME/Downloads"
XDG_TEMPLATES_DIR="$HOME/Templates"
XDG_PUBLICSHARE_DIR="$HOME/Public"
XDG_DOCUMENTS_DIR="$HOME/Documents"
XDG_MUSIC_DIR="$HOME/Music"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
DIRS

# Junk: application caches (a Flatpak's too), logs in the state folder, browser caches, package
# managers' and developer caches (the last only for Deep Clean), a temporary folder left over.
cache=$home/.cache
file_of "$cache/thumbnails/large/3f9a.png" 6000000
file_of "$cache/thumbnails/normal/77c1.png" 2500000
file_of "$cache/gnome-software/appstream/components.xmlb" 12000000
file_of "$cache/mozilla/firefox/k2x8.default-release/cache2/entries/9A1C" 9000000
file_of "$cache/google-chrome/Default/Cache/Cache_Data/data_1" 7000000
file_of "$cache/pip/http-v2/a/b/c/blob" 15000000
file_of "$home/.var/app/org.gnome.Maps/cache/tiles/14/8800" 5000000
file_of "$home/.local/state/editor/editor.log" 3000000
file_of "$home/.xsession-errors" 400000
file_of "$home/.npm/_cacache/content-v2/sha512/ab/cd/package" 7000000
file_of "$cache/JetBrains/IntelliJIdea2024.1/caches/content.dat" 22000000
file_of "$cache/yarn/v6/npm-left-pad-1.3.0/package.tgz" 4000000
file_of "$fixture/tmp/build-4711/obj/main.o" 3500000
aged 3 "$cache/thumbnails/large/3f9a.png" "$cache/thumbnails/normal/77c1.png" \
  "$cache/gnome-software/appstream/components.xmlb" "$cache/mozilla/firefox/k2x8.default-release/cache2/entries/9A1C" \
  "$cache/google-chrome/Default/Cache/Cache_Data/data_1" "$cache/pip/http-v2/a/b/c/blob" \
  "$home/.local/state/editor/editor.log" "$home/.xsession-errors"
# Nothing in the temporary folder's entry was used for a day: it is no running program's.
find "$fixture/tmp/build-4711" -exec touch -h -d "3 days ago" {} +

# Old downloads.
file_of "$home/Downloads/Installer-2.3.run" 48000000
file_of "$home/Downloads/dataset-2024.csv" 16000000
file_of "$home/Downloads/notes.txt" 2000
aged 200 "$home/Downloads/Installer-2.3.run" "$home/Downloads/dataset-2024.csv"

# Large files and duplicates.
file_of "$home/Videos/Holiday 2024.mkv" 160000000
file_of "$home/Documents/Backups/laptop-backup.tar" 120000000
file_of "$home/Pictures/Beach.jpg" 3000000 random
file_of "$home/Pictures/Mountains.jpg" 2000000 random
mkdir -p "$home/Desktop" "$home/Documents/Old photos" "$home/Music" "$home/Templates" "$home/Public"
cp "$home/Pictures/Beach.jpg" "$home/Desktop/Beach.jpg"
cp "$home/Pictures/Beach.jpg" "$home/Documents/Old photos/Beach copy.jpg"
cp "$home/Pictures/Mountains.jpg" "$home/Documents/Old photos/Mountains.jpg"
file_of "$home/Documents/Letter.txt" 4000 random
# A developer's hidden folders, where Linux programs keep their data, and the usual dot-files.
file_of "$home/.android/avd/Pixel_7.avd/userdata-qemu.img" 180000000
file_of "$home/.gradle/caches/modules-2/files-2.1/kotlin-stdlib.jar" 90000000
file_of "$home/.rustup/toolchains/stable-x86_64-unknown-linux-gnu/lib/librustc_driver.so" 70000000
file_of "$home/.thunderbird/k2x8.default/global-messages-db.sqlite" 30000000
file_of "$home/.cargo/registry/cache/index.crates.io/serde-1.0.crate" 25000000
for dotfile in .bashrc .profile .gitconfig .bash_history .wget-hsts; do file_of "$home/$dotfile" 3000 random; done
# --- end of the Linux home ---

# The Trash, with an entry trashed two months ago.
trash=$home/.local/share/Trash
file_of "$trash/files/old-screen-recording.mov" 30000000
mkdir -p "$trash/info"
printf '[Trash Info]\nPath=%s\nDeletionDate=%s\n' "$home/Videos/old-screen-recording.mov" \
  "$(date -d '60 days ago' +%Y-%m-%dT%H:%M:%S)" >"$trash/info/old-screen-recording.mov.trashinfo"

# --- Storage Analyzer and Large File Finder ---
# A recording that makes Videos grow fast, and a month of Videos sizes in the storage history
# (one measurement a day, as the analyzer records them), so the trend sheet has a line to draw
# and the analyzer a folder that grew.
file_of "$home/Videos/Screen recording.mkv" 280000000
if command -v python3 >/dev/null; then
  mkdir -p "$home/.local/share/morvantide"
  python3 - "$home/.local/share/morvantide/storage-history.sqlite" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS folder_snapshot (id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " date INTEGER NOT NULL, folderName TEXT NOT NULL, sizeBytes INTEGER NOT NULL)")
db.execute("PRAGMA user_version = 1")
now = time.time()
for days, size in [(24, 96e6), (20, 118e6), (15, 121e6), (11, 134e6), (6, 150e6), (3, 162e6), (1, 305e6)]:
    db.execute("INSERT INTO folder_snapshot (date, folderName, sizeBytes) VALUES (?, 'Videos', ?)",
               (int((now - days * 86400) * 1e9), int(size)))
db.commit()
PY
else
  echo "python3 is missing: the storage history starts empty" >&2
fi
# --- end of Storage Analyzer and Large File Finder ---

# --- Storage screens: Duplicate Finder, File Recovery, File Shredder ---
# More Trash entries: a recent file, a folder trashed weeks ago, and a note whose name the
# Desktop already has (its restore is refused).
storage_trashed() {  # name days-ago
  mkdir -p "$trash/info"
  printf '[Trash Info]\nPath=%s\nDeletionDate=%s\n' "$home/Documents/$1" \
    "$(date -d "$2 days ago" +%Y-%m-%dT%H:%M:%S)" >"$trash/info/$1.trashinfo"
}
file_of "$trash/files/Invoice March.pdf" 240000 random
storage_trashed "Invoice March.pdf" 3
# An invoice of the same name from Downloads, which the Trash calls "Invoice March.pdf.2".
file_of "$trash/files/Invoice March.pdf.2" 180000 random
printf '[Trash Info]\nPath=%s\nDeletionDate=%s\n' "$home/Downloads/Invoice%20March.pdf" \
  "$(date -d '20 days ago' +%Y-%m-%dT%H:%M:%S)" >"$trash/info/Invoice March.pdf.2.trashinfo"
file_of "$trash/files/Old Project/src/main.c" 12000 random
file_of "$trash/files/Old Project/assets/logo.png" 480000 random
storage_trashed "Old Project" 45
file_of "$trash/files/notes.txt" 1200 random
storage_trashed "notes.txt" 10
file_of "$home/Desktop/notes.txt" 1500 random
# Files to shred; the last has a second name, so the shredder refuses it.
file_of "$home/Documents/Drafts/old-tax-draft.txt" 5000 random
file_of "$home/Documents/Drafts/scratch notes.txt" 3000 random
file_of "$home/Documents/Drafts/shared.log" 2500 random
ln "$home/Documents/Drafts/shared.log" "$home/Documents/shared-copy.log"
# --- end of the storage screens' files ---

# --- App Uninstaller, Startup Manager and Malware Scan ---
# These read a Linux desktop: the tour builds the desktop of tests/support/desktop_fixture.h in
# the home and in "system" beside it before the window opens (applications of every kind with
# their leftovers, autostart entries on, off and overridden, user units, programs downloaded from
# the internet), and answers dpkg-query, flatpak and systemctl as that desktop's own would.
mkdir -p "$fixture/system"
# --- end of the App Uninstaller, Startup Manager and Malware Scan ---

# --- Tray panel and quick clean ---
# The junk folders are as old as the files in them, so safe mode lets them go and the tray has a
# junk figure to show and a quick clean to make; the browser cache stays out of the quick clean.
find "$home/.cache" "$home/.local/state" "$home/.var" -type d -exec touch -h -d "3 days ago" {} +
# --- end of the tray panel's files ---

# --- Cleaning screens: Dashboard, Smart Clean, Deep Clean ---
# Safe mode leaves alone what changed within the last day: the junk folders themselves are dated
# three days back, so Smart Clean and the smart scan list them; one cache stays fresh, and only
# Deep Clean lists it. Aged last, after every file has gone in.
file_of "$home/.cache/chat-app/Cache.db" 1500000
# Caches and logs whose folders share a name: two browsers' Default profiles, a second Flatpak's
# cache, and two programs' logs folders.
file_of "$home/.cache/chromium/Default/Cache/Cache_Data/data_0" 4500000
file_of "$home/.var/app/org.gnome.Weather/cache/forecast.json" 800000
file_of "$home/.local/state/syncthing/logs/syncthing.log" 1200000
file_of "$home/.local/state/gnome-builder/logs/build.log" 900000
# Names the lists give by what a cache is: the caches every desktop has, an application named by
# the last part of its entry's id, a Flatpak by its exported entry, and browsers' Snaps.
file_of "$home/.cache/fontconfig/a1b2-le64.cache-9" 600000
file_of "$home/.cache/mesa_shader_cache/index" 2200000
file_of "$home/.cache/evolution/mail/1/folders.db" 1800000
mkdir -p "$home/.local/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Evolution\nExec=evolution\n' \
  >"$home/.local/share/applications/org.gnome.Evolution.desktop"
mkdir -p "$home/.local/share/flatpak/exports/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Maps\nExec=/usr/bin/flatpak run org.gnome.Maps\n' \
  >"$home/.local/share/flatpak/exports/share/applications/org.gnome.Maps.desktop"
file_of "$home/snap/chromium/common/.cache/chromium/Default/Cache/Cache_Data/data_0" 3200000
file_of "$home/snap/firefox/common/.cache/mozilla/firefox/s9n4.default/cache2/entries/5E6F" 2600000
file_of "$home/snap/firefox/common/.mozilla/firefox/s9n4.default/prefs.js" 2000
cleaning_aged() {
  find "$home/.cache" "$home/.local/state" "$home/.var" "$home/snap" -mindepth 1 -not -path "$home/.cache/chat-app*" \
    -exec touch -h -d "3 days ago" {} +
  touch -h "$home/.cache/chat-app" "$home/.cache/chat-app/Cache.db"
}
# --- end of the cleaning screens' files ---

# --- System screens ---
# An application of this user's menus that holds some memory, so that the Memory Optimizer offers
# "Quit" for it (the tour opens the question and cancels it). It ends by itself once this script
# has ended.
if [[ -x /usr/bin/python3 ]]; then
  mkdir -p "$fixture/bin" "$home/.local/share/applications"
  cp "$(readlink -f /usr/bin/python3)" "$fixture/bin/notes-app"
  printf '[Desktop Entry]\nType=Application\nName=Notes\nExec=%s %%F\n' "$fixture/bin/notes-app" \
    >"$home/.local/share/applications/notes.desktop"
  "$fixture/bin/notes-app" -c 'import os, sys, time
held = b"n" * 120_000_000
while os.path.exists("/proc/" + sys.argv[1]):
    time.sleep(1)' "$$" &
fi
# GNOME Settings' pages, for Privacy as a GNOME session sees it: a stand-in program beside the home
# that opens nothing, and the entries of the pages the screen opens.
mkdir -p "$fixture/bin" "$home/.local/share/applications"
printf '#!/bin/sh\nexit 0\n' >"$fixture/bin/gnome-control-center"
chmod +x "$fixture/bin/gnome-control-center"
for panel in camera microphone location notifications applications; do
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=gnome-control-center %s\nNoDisplay=true\nOnlyShowIn=GNOME;\n' \
    "$panel" "$panel" >"$home/.local/share/applications/gnome-$panel-panel.desktop"
done
# --- end of the system screens' fixture ---

cleaning_aged
# With JUNK_HOME=1 the tour runs on an empty home of its own, in which it plants the junk home of
# tests/support/junk_home.h (caches, logs and temporary files where real applications keep them,
# beside their profiles and settings) and registers the junk-home scenes.
if [[ ${JUNK_HOME:-} == 1 ]]; then
  home=$fixture/junk-home
  mkdir -p "$home"
  export MORVANTIDE_TOUR_JUNK_HOME=1
fi
mkdir -p "$fixture/run" "$fixture/tmp" "$fixture/xvfb-tmp" "$home/.config" "$home/.cache" "$home/.local/state"
chmod 700 "$fixture/run" "$fixture/tmp"
mkdir -p "$out"

unset WAYLAND_DISPLAY
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$fixture/run QT_QPA_PLATFORM=xcb
# A private session bus: nothing of the tour reaches the user's own desktop. The application's
# private temporary folder is its own: its entries are junk to the cleaning scenes, which would
# otherwise move the virtual display's authority file to the Trash.
TMPDIR=$fixture/xvfb-tmp dbus-run-session -- xvfb-run -a -s "-screen 0 ${SCREEN:-1600x1000}x24" \
  env TMPDIR="$fixture/tmp" "$build/tests/morvantide-screenshot-tour" "$out" "$@"
echo "Pictures written to $out"
