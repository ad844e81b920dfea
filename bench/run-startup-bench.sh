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
# of each; the medians and their ratio are printed with the load average before and after, and
# beside them the processor time each had used by its first frame (its main thread, and the
# whole process), which other programs' load stretches less. The
# application starts with a home folder, runtime folder and session bus of its own, so it reads
# and writes nothing of the user's; its stores are made by the warm-up starts. The virtual display
# runs with -noreset: by default it resets whenever its last client goes, after every start, and
# the next start would wait for that reset (under load the reset can even refuse it).
#
# With BEFORE set to another build's `startup_bench` (a copy of it kept before a change), that one
# takes its turn too, in the same rounds, the order turning each round, and is compared likewise.
set -euo pipefail

build=$(realpath "${1:-$(dirname "$0")/../build}")
runs=${2:-20}
for program in startup_bench empty_window; do
  [[ -x $build/bench/$program ]] || { echo "build $build/bench/$program first (scripts/build.sh)" >&2; exit 1; }
done
if [[ -n ${BEFORE:-} ]]; then
  BEFORE=$(realpath "$BEFORE")
  [[ -x $BEFORE ]] || { echo "BEFORE=$BEFORE is no program" >&2; exit 1; }
fi
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d /tmp/startup-bench.XXXXXX)
# The runtime folder is in memory, as a desktop session has it.
runtime=$(mktemp -d /dev/shm/startup-bench.XXXXXX)
trap 'rm -rf "$work" "$runtime"' EXIT
mkdir -p "$work/home"
export HOME=$work/home XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME TMPDIR

cat >"$work/alternate.py" <<'PY'
import os, statistics, subprocess, sys, time

folder, runs = sys.argv[1], int(sys.argv[2])
programs = {"empty": folder + "/empty_window", "app": folder + "/startup_bench"}
if os.environ.get("BEFORE"):
    programs["before"] = os.environ["BEFORE"]
names = {"empty": "empty window", "app": "application", "before": "before"}

def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])

# Milliseconds from just before the start to the first frame, and the processor time the main
# thread and the whole process had used by then.
def start(mode):
    before = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    shown, main_thread, process = map(int, subprocess.run([programs[mode]], check=True, capture_output=True,
                                                          text=True).stdout.split()[-3:])
    return (shown - before) / 1e6, main_thread / 1e6, process / 1e6

print("load average before: %s" % load())
modes = list(programs)
for mode in modes + modes:
    start(mode)
times = {mode: [] for mode in modes}
for round in range(runs):
    # Each program goes first in turn.
    order = modes[round % len(modes):] + modes[:round % len(modes)]
    for mode in order:
        times[mode].append(start(mode))
    empty = times["empty"][-1][0]
    print("round %2d: %s; load %s" % (round + 1, ", ".join(
        "%s %7.1f ms%s" % (names[mode], times[mode][-1][0], "" if mode == "empty" else " (%.2f)" % (times[mode][-1][0] / empty))
        for mode in modes), load()))
medians = {mode: [statistics.median(run[i] for run in times[mode]) for i in range(3)] for mode in times}
empty = medians["empty"]
for mode in modes[1:]:
    app = medians[mode]
    print("medians of %d starts: empty window %.1f ms, %s %.1f ms: %.2fx the empty window"
          % (runs, empty[0], names[mode], app[0], app[0] / empty[0]))
    print("processor time until the first frame, main thread: empty window %.1f ms, %s %.1f ms (%.2fx); "
          "whole process: %.1f ms, %.1f ms (%.2fx)" % (empty[1], names[mode], app[1], app[1] / empty[1], empty[2], app[2],
                                                      app[2] / empty[2]))
print("load average after: %s" % load())
PY
xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" dbus-run-session -- python3 "$work/alternate.py" "$build/bench" "$runs"
