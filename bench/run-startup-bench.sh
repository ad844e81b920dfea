#!/usr/bin/env bash
# Times how long the application takes until its window is on the screen, beside the emptiest Qt
# program with a window of the same size, started in turn on one virtual display:
#
#   bench/run-startup-bench.sh [BUILD_DIR] [RUNS]
#
# Each start runs `startup_bench` (bench/startup_bench.cpp: the application as main.cpp starts
# it) or `empty_window` (a Qt main window of the same size, linked with Qt Widgets alone), which
# print the monotonic clock once their first frame is drawn; the time counted is from just before
# the process is started until then, so loading the program and its libraries counts too. The
# two alternate (empty first in odd rounds, the app first in even ones), after two warm-up starts
# of each; the medians and their ratio are printed with the load average before and after. The
# application starts with a home folder, runtime folder and session bus of its own, so it reads
# and writes nothing of the user's; its stores are made by the warm-up starts.
set -euo pipefail

build=$(realpath "${1:-$(dirname "$0")/../build}")
runs=${2:-20}
for program in startup_bench empty_window; do
  [[ -x $build/bench/$program ]] || { echo "build $build/bench/$program first (scripts/build.sh)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d /tmp/startup-bench.XXXXXX)
# The runtime folder is in memory, as a desktop session has it.
runtime=$(mktemp -d /dev/shm/startup-bench.XXXXXX)
trap 'rm -rf "$work" "$runtime"' EXIT
mkdir -p "$work/home"
export HOME=$work/home XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME TMPDIR

cat >"$work/alternate.py" <<'PY'
import statistics, subprocess, sys, time

folder, runs = sys.argv[1], int(sys.argv[2])
programs = {"empty": folder + "/empty_window", "app": folder + "/startup_bench"}

def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])

def start(mode):
    before = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    shown = subprocess.run([programs[mode]], check=True, capture_output=True, text=True).stdout.split()[-1]
    return (int(shown) - before) / 1e6

print("load average before: %s" % load())
for mode in ("empty", "app", "empty", "app"):
    start(mode)
times = {"empty": [], "app": []}
for round in range(runs):
    order = ("empty", "app") if round % 2 == 0 else ("app", "empty")
    for mode in order:
        times[mode].append(start(mode))
    print("round %2d: empty window %7.1f ms, application %7.1f ms, ratio %.2f; load %s"
          % (round + 1, times["empty"][-1], times["app"][-1], times["app"][-1] / times["empty"][-1], load()))
empty, app = statistics.median(times["empty"]), statistics.median(times["app"])
print("medians of %d starts: empty window %.1f ms, application %.1f ms: the application takes %.2fx the empty window"
      % (runs, empty, app, app / empty))
print("load average after: %s" % load())
PY
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- python3 "$work/alternate.py" "$build/bench" "$runs"
