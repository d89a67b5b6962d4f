#!/usr/bin/env bash
# Velmora against f3d on the same OBJ: the time from a program's start to its
# first frame that shows the mesh, and its peak resident size until then
# (bench/import/first_frame.py), RUNS runs of each (default 3), interleaved, on
# one Xvfb display, both drawing into 1280 x 720 pixels on the background
# (51, 51, 51). The OBJ is the pit and benches of bench_frame's project (kvxgen
# --triangles 2000000 --seed 7). Velmora runs from a folder of its own with the
# shipped settings but for a window 19 pixels higher, for its menu bar, at the
# screen's corner and that background; f3d with --resolution 1280,720 and its
# own background. Velmora also opens the generated project itself, the .KVX, a
# figure beside the two. A run counts once its view shows the mesh: at least
# DRAWN percent (5) of the view's pixels drawn, where each program's view of an
# OBJ without faces, looked at first, must draw less. Prints each run with its
# drawn share and the load average before it, then medians, and the resident
# size at the first frame beyond that of the view without faces, a triangle.
# Usage: bench/import/versus-f3d.sh [RUN_FOLDER [RUNS [FRAME_FOLDER]]] (default
# build/run beside this folder; FRAME_FOLDER keeps each run's frame as a PPM)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
run=$(cd "${1:-$here/../../build/run}" && pwd)
runs=${2:-3}
frames=${3:-}
[ -z "$frames" ] || { mkdir -p "$frames" && frames=$(cd "$frames" && pwd); }
drawn=5
command -v f3d >/dev/null || { echo "f3d is not installed (Debian package f3d)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/versus-f3d.XXXXXX")
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

generated=$("$run/kvxgen" "$work/pit.KVX" --triangles 2000000 --seed 7 --obj "$work/pit.obj" | grep obj)
echo "$generated"
triangles=$(awk '{print $2}' <<<"$generated")
printf '# no faces\n' >"$work/empty.obj"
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

# Each takes the file and the share of the view to wait for.
velmora() { (cd "$work/velmora" && FIRST_FRAME_DRAWN=$2 python3 "$here/first_frame.py" 0 19 1280 720 51,51,51 "$run/velmora" "$1"); }
f3d_run() { FIRST_FRAME_DRAWN=$2 python3 "$here/first_frame.py" 0 0 1280 720 51,51,51 f3d --resolution 1280,720 "$1"; }
field() { awk -v name="$1" '$1 == name {print $2}'; }

# The first frame of a view with nothing in it: what a view draws that is not
# the mesh, and the program's resident size without it.
declare -A seconds peaks residents empty_kb
for program in velmora f3d_run; do
  result=$($program "$work/empty.obj" 0) || { echo "$program: no view of an OBJ without faces" >&2; exit 1; }
  empty=$(field drawn_percent <<<"$result")
  empty_kb[$program]=$(field resident_kb <<<"$result")
  echo "${program%_run}: the view of an OBJ without faces draws $empty percent"
  awk -v e="$empty" -v d="$drawn" 'BEGIN {exit !(e < d)}' ||
    { echo "${program%_run}'s view draws $empty percent without a mesh: $drawn percent does not show the mesh" >&2; exit 1; }
done

velmora_kvx() { velmora "$work/pit.KVX" "$1"; }
velmora_obj() { velmora "$work/pit.obj" "$1"; }
f3d_obj() { f3d_run "$work/pit.obj" "$1"; }
for round in $(seq "$runs"); do
  order="velmora_obj f3d_obj velmora_kvx"
  [ $((round % 2)) -eq 0 ] && order="velmora_kvx f3d_obj velmora_obj"
  for program in $order; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    result=$(FIRST_FRAME_IMAGE=${frames:+$frames/$program-$round.ppm} $program "$drawn") ||
      { echo "$program: no frame that shows the mesh" >&2; exit 1; }
    s=$(field seconds <<<"$result")
    kb=$(field peak_kb <<<"$result")
    printf '%-11s run %d: %7.2f s, peak %5d MB, %4s percent drawn (load average before: %s)\n' \
      "$program" "$round" "$s" $((kb / 1024)) "$(field drawn_percent <<<"$result")" "$load"
    seconds[$program]+="$s "
    peaks[$program]+="$((kb / 1024)) "
    residents[$program]+="$(field resident_kb <<<"$result") "
  done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
vs=$(median <<<"${seconds[velmora_obj]}"); fs=$(median <<<"${seconds[f3d_obj]}")
vp=$(median <<<"${peaks[velmora_obj]}"); fp=$(median <<<"${peaks[f3d_obj]}")
echo "medians: Velmora the OBJ $vs s, $vp MB; f3d the OBJ $fs s, $fp MB;" \
  "Velmora the .KVX $(median <<<"${seconds[velmora_kvx]}") s, $(median <<<"${peaks[velmora_kvx]}") MB"
awk -v vs="$vs" -v fs="$fs" -v vp="$vp" -v fp="$fp" \
  'BEGIN {printf "Velmora / f3d: time %.2f (aim at most 1.5), peak %.2f (aim at most 2.5)\n", vs / fs, vp / fp}'
vr=$(median <<<"${residents[velmora_obj]}"); fr=$(median <<<"${residents[f3d_obj]}")
awk -v vr="$vr" -v ve="${empty_kb[velmora]}" -v fr="$fr" -v fe="${empty_kb[f3d_run]}" -v t="$triangles" \
  'BEGIN {printf "resident at the first frame beyond the view without faces, a triangle: Velmora %.0f bytes, f3d %.0f\n",
          (vr - ve) * 1024 / t, (fr - fe) * 1024 / t}'
