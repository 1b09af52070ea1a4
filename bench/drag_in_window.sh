#!/bin/bash
# The CPU of one drag move in the running program, under Xvfb.
#
#   bench/drag_in_window.sh PROGRAM DOCUMENT [MOVES]
#
# Starts PROGRAM DOCUMENT on the display $DISPLAY (default :181; an Xvfb of
# 1600x1200x24 is started there when none answers), places its window at
# (0, 0) and sizes it 1400 x 1000, presses the left button on the free
# point P (sketch (400, 400); its screen place is $POINT_X $POINT_Y,
# default (445, 424) with the document's frame maximised), moves the
# pointer MOVES times (default 200) one pixel at a time, 20 ms apart, to and
# fro, and releases. Prints the process's CPU over the moves (the sum of
# its threads' run time, /proc/PID/task/*/schedstat) and per move, in
# microseconds, and the threads' waits (voluntary context switches) per move.
# Make the documents with build/release/bench/dravelin_chain_document
# (2, 5000 and 25000 links: 7, 10 003 and 50 003 objects). With SHOT=file.png
# a screenshot is taken while the button is down. With PERF=file the moves
# are recorded by perf record -g into file. The program runs with a private
# TMPDIR, so that it never hands its document to a copy already running
# (the single-instance socket lives there) when two runs overlap.
set -euo pipefail
program=${1:?program}
document=${2:?document}
moves=${3:-200}
export DISPLAY=${DISPLAY:-:181}

if ! xdpyinfo >/dev/null 2>&1 && ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1600x1200x24 >/dev/null 2>&1 &
  sleep 1
fi

private_tmp=$(mktemp -d)
TMPDIR=$private_tmp ${WRAP:-} "$program" "$document" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$private_tmp"' EXIT
cpu() {
  local sum=0 t
  for t in /proc/"$pid"/task/*/schedstat; do
    read -r run _ < "$t" || continue
    sum=$((sum + run))
  done
  echo "$sum"
}
# The threads' context switches (voluntary: a wait for an event, a timer or a reply).
switches() {
  local sum=0 t key value
  for t in /proc/"$pid"/task/*/status; do
    while read -r key value; do
      [ "$key" = voluntary_ctxt_switches: ] && sum=$((sum + value))
    done < "$t" || continue
  done
  echo "$sum"
}
# The main window shows, then the splash goes (the pid's second shown window).
shown() { xdotool search --pid "$pid" --onlyvisible --name . 2>/dev/null || true; }
for _ in $(seq 1200); do
  [ -n "$(shown)" ] && break
  sleep 0.1
done
sleep 1
for _ in $(seq 300); do
  (( $(shown | wc -l) <= 1 )) && break
  sleep 0.1
done
window=$(shown | head -1)
[ -n "$window" ] || { echo "no window" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" 1400 1000
# The document is read: the program rests (under 5 ms of CPU in half a second).
last=$(cpu)
for _ in $(seq 120); do
  sleep 0.5
  now=$(cpu)
  (( now - last < 5000000 )) && break
  last=$now
done
xdotool windowfocus "$window"
# The document's frame opens small at the work area's corner: its maximise button.
xdotool mousemove 73 34 click 1
sleep 1
x=${POINT_X:-445}
y=${POINT_Y:-424}
xdotool mousemove "$x" "$y"
sleep 0.3
xdotool mousedown 1
sleep 0.5
chain=()
for i in $(seq "$moves"); do
  if (( (i - 1) / 50 % 2 == 0 )); then x=$((x + 1)); else x=$((x - 1)); fi
  chain+=(mousemove "$x" "$y" sleep "${MOVE_GAP:-0.02}")
done
[ -n "${PERF:-}" ] && { perf record ${PERF_OPTS:--g} -p "$pid" -o "$PERF" >/dev/null 2>&1 & perfpid=$!; sleep 0.5; }
# callgrind_control finds the program through files in its TMPDIR.
[ -n "${CALLGRIND:-}" ] && TMPDIR=$private_tmp callgrind_control -i on "$pid" >/dev/null
before=$(cpu)
switched=$(switches)
start=$(date +%s%N)
xdotool "${chain[@]}"
after=$(cpu)
switched=$(( $(switches) - switched ))
end=$(date +%s%N)
[ -n "${CALLGRIND:-}" ] && TMPDIR=$private_tmp callgrind_control -i off "$pid" >/dev/null &&
  TMPDIR=$private_tmp callgrind_control -d "$pid" >/dev/null
[ -n "${PERF:-}" ] && { kill -INT "$perfpid"; wait "$perfpid" || true; }
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
xdotool mouseup 1
sleep 0.2
echo "cpu_us $(( (after - before) / 1000 )) per_move_us $(( (after - before) / 1000 / moves )) wall_ms $(( (end - start) / 1000000 )) waits_per_move $(( switched * 100 / moves / 100 )).$(printf %02d $(( switched * 100 / moves % 100 )))"
