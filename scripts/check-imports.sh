#!/usr/bin/env bash
# Checks that includes point down the layers only (core, platform, engine, services, the app's
# visual kit, the app shell, ui, each including only those before it), and down the rooms inside
# the platform and the services, with the Linux implementations and Qt kept where the layers allow
# them. Prints every include that breaks a rule and fails when there is one. Run by CTest; takes
# the source folder as its argument.
set -uo pipefail
src=$(cd "${1:-$(dirname "$0")/../src}" && pwd)
status=0

# Prints the lines of files under $1 that include a project header matching the pattern $2.
includes() {
  local folder=$1 pattern=$2
  [[ -d $src/$folder ]] || return 0
  grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)" "$src/$folder"
}

report() {
  local what=$1 found=$2
  if [[ -n $found ]]; then
    echo "$what:"
    echo "$found" | sed "s|^$src/|  src/|"
    status=1
  fi
}

rule() { report "$1" "$(includes "$2" "$3")"; }
# The same for the files directly in the folder $2, not those of its subfolders.
rule_here() { report "$1" "$(includes "$2" "$3" | grep -E "^$src/$2/[^/]+:")"; }

# The platform's root holds the interfaces the engines see; the freedesktop formats and the Linux
# implementations build on them, never the other way round.
rule "the platform reaches up into the engines or above" platform '(engine|services|app|ui)/'
rule_here "the platform's interfaces include the freedesktop formats or an implementation" platform 'platform/(freedesktop|linux|testing)/'
rule "the freedesktop formats include a Linux implementation or a fake" platform/freedesktop 'platform/(linux|testing)/'
rule "the storage engine reaches into the cleaning engine" engine/storage 'engine/cleaning/'
rule "what the engines share reaches into one engine" engine/common 'engine/(cleaning|storage)/'
rule "an engine includes a Linux implementation" engine 'platform/linux/'
rule "an engine includes Qt" engine 'Q[A-Za-z]|qt'
rule "core includes Qt" core 'Q[A-Za-z]|qt'
rule "the system services include a Linux implementation" services 'platform/linux/'
rule "the system services reach up into the application" services '(app|ui)/'
rule "the system services include Qt" services 'Q[A-Za-z]|qt'
# The services' rooms stand on one another: the parsers, the health readers (their interfaces below
# their Linux sources), the installed applications, the startup items; each includes only those
# before it.
rule "the parsers include another room of the services" services/parsers 'services/(health|apps|startup)/'
rule "the health readers include the applications or the startup items" services/health 'services/(apps|startup)/'
rule_here "the health readers' interfaces include their Linux sources" services/health 'services/health/linux/'
rule "the applications include the startup items" services/apps 'services/startup/'
rule "the application shell reaches up into the screens" app 'ui/'
# The visual kit sits below the shell: it includes only itself of the application.
kit_reaches=$(includes app/kit 'app/|ui/' | grep -vE '#[[:space:]]*include[[:space:]]*"app/kit/')
if [[ -n $kit_reaches ]]; then
  echo "the visual kit includes the application shell or the screens:"
  echo "$kit_reaches" | sed "s|^$src/|  src/|"
  status=1
fi
# The application's services file is the one place that builds the Linux implementations.
linux_in_app=$(includes app 'platform/linux/' | grep -v "^$src/app/app_services.cpp:")
if [[ -n $linux_in_app ]]; then
  echo "the application includes a Linux implementation outside its services file:"
  echo "$linux_in_app" | sed "s|^$src/|  src/|"
  status=1
fi
# core includes nothing of the project but itself: every quoted include names a core header.
outside=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/core" |
  grep -vE '#[[:space:]]*include[[:space:]]*"core/')
if [[ -n $outside ]]; then
  echo "core includes the project outside itself:"
  echo "$outside" | sed "s|^$src/|  src/|"
  status=1
fi

exit $status
