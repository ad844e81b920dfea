#!/usr/bin/env bash
# Plants one include into a copy of the sources for each direction of the rooms (and of the kit)
# and checks that scripts/check-imports.sh fails on it, naming the rule and the file; an include
# that runs the allowed way is planted too and must pass. Run by CTest; takes the repository's root
# as its argument.
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
check=$root/scripts/check-imports.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$root/src" "$work/src"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$check" "$work/src" >/dev/null; then
  echo "FAIL: the sources break the include rules before anything is planted"
  exit 1
fi

# The file that gets the include | the header it includes | what the checker says (none: allowed).
cases=(
  "platform/trash.h|platform/freedesktop/mount_table.h|the platform's interfaces include the freedesktop formats or an implementation"
  "platform/file_system.cpp|platform/linux/posix_file_system.h|the platform's interfaces include the freedesktop formats or an implementation"
  "platform/freedesktop/desktop_files.cpp|platform/linux/posix_file_system.h|the freedesktop formats include a Linux implementation or a fake"
  "platform/freedesktop/mount_table.cpp|engine/common/locations.h|the platform reaches up into the engines or above"
  "platform/linux/posix_file_system.cpp|platform/freedesktop/mount_table.h|"
  "services/parsers/text_fields.cpp|services/health/system_health_source.h|the parsers include another room of the services"
  "services/health/system_health_monitor.cpp|services/apps/running_applications.h|the health readers include the applications or the startup items"
  "services/health/linux/kernel_text.cpp|services/startup/user_units.h|the health readers include the applications or the startup items"
  "services/health/system_health_source.h|services/health/linux/kernel_files.h|the health readers' interfaces include their Linux sources"
  "services/apps/app_inventory.cpp|services/startup/launch_item.h|the applications include the startup items"
  "services/startup/launch_item_manager.cpp|services/apps/installed_app.h|"
  "app/kit/busy_view.cpp|app/main_window.h|the visual kit includes the application shell or the screens"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r file header expected <<<"$entry"
  target=$work/src/$file
  if [[ ! -f $target || ! -f $work/src/$header ]]; then
    fail "$file or $header no longer exists: choose another pair for this rule"
    continue
  fi
  cp "$target" "$work/planted.orig"
  printf '#include "%s"\n' "$header" >>"$target"
  output=$("$check" "$work/src")
  rc=$?
  cp "$work/planted.orig" "$target"
  if [[ -z $expected ]]; then
    ((rc == 0)) || fail "$file including $header is refused:"$'\n'"$output"
  elif ((rc == 0)); then
    fail "$file including $header passes"
  elif ! grep -qF -- "$expected:" <<<"$output" || ! grep -qF -- "src/$file:" <<<"$output"; then
    fail "$file including $header is not reported as \"$expected\":"$'\n'"$output"
  fi
done

((failures == 0)) && echo "all ${#cases[@]} planted includes judged as expected"
exit $((failures > 0))
