#!/usr/bin/env bash
# Velmora against f3d on the same OBJ: the time from a program's start to its
# first frame that shows the mesh, and its peak resident size until then
# (bench/import/first_frame.py), RUNS runs of each (default 3), interleaved, on
# one Xvfb display, both drawing into 1280 x 720 pixels on the background
# (51, 51, 51). The OBJ is the pit and benches of bench_frame's project (kvxgen
# --triangles 2000000 --seed 7). Velmora runs from a folder of its own with the
# shipped settings but for a window 19 pixels higher, for its menu bar, at the
# screen's corner and that background; f3d with --resolution 1280,720 and its
# own background. Prints each run with the load average before it, then medians.
# Usage: bench/import/versus-f3d.sh [RUN_FOLDER [RUNS]] (default build/run beside this folder)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
run=$(cd "${1:-$here/../../build/run}" && pwd)
runs=${2:-3}
command -v f3d >/dev/null || { echo "f3d is not installed (Debian package f3d)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/versus-f3d.XXXXXX")
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$run/kvxgen" "$work/pit.KVX" --triangles 2000000 --seed 7 --obj "$work/pit.obj" | grep obj
mkdir "$work/velmora"
ln -s "$run/FX" "$work/velmora/FX"
sed -e 's/<WindowHeight value="[0-9]*"/<WindowHeight value="739"/' \
    -e 's/<WindowPosX value="[0-9]*"/<WindowPosX value="0"/' \
    -e 's/<WindowPosY value="[0-9]*"/<WindowPosY value="0"/' \
    -e 's/<BackGroundColour value="[0-9]*"/<BackGroundColour value="3355443"/' \
    "$run/appconfig.xml" >"$work/velmora/appconfig.xml"

exec 3>"$work/display.txt"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display.txt" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display.txt")"
unset QT_QPA_PLATFORM

velmora() { (cd "$work/velmora" && python3 "$here/first_frame.py" 0 19 1280 720 51,51,51 "$run/velmora" "$work/pit.obj"); }
f3d_run() { python3 "$here/first_frame.py" 0 0 1280 720 51,51,51 f3d --resolution 1280,720 "$work/pit.obj"; }

declare -A seconds peaks
for round in $(seq "$runs"); do
  order="velmora f3d_run"
  [ $((round % 2)) -eq 0 ] && order="f3d_run velmora"
  for program in $order; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    result=$($program) || { echo "$program: no frame that shows the mesh" >&2; exit 1; }
    s=$(awk '/^seconds/ {print $2}' <<<"$result")
    kb=$(awk '/^peak_kb/ {print $2}' <<<"$result")
    printf '%-8s run %d: %7.2f s, peak %5d MB (load average before: %s)\n' "${program%_run}" "$round" "$s" $((kb / 1024)) "$load"
    seconds[$program]+="$s "
    peaks[$program]+="$((kb / 1024)) "
  done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
vs=$(median <<<"${seconds[velmora]}"); fs=$(median <<<"${seconds[f3d_run]}")
vp=$(median <<<"${peaks[velmora]}"); fp=$(median <<<"${peaks[f3d_run]}")
echo "medians: Velmora $vs s, $vp MB; f3d $fs s, $fp MB"
awk -v vs="$vs" -v fs="$fs" -v vp="$vp" -v fp="$fp" \
  'BEGIN {printf "Velmora / f3d: time %.2f (aim at most 1.5), peak %.2f (aim at most 2.5)\n", vs / fs, vp / fp}'
