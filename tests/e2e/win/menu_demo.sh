# Shared by the menu demo's e2e scripts: a fresh work folder as the current
# directory, the private display, the demo in the background, and finding and
# clicking what the demo lists in "layout.txt" (lines "tag name x y w h").
# Arguments: the demo program, the work folder, then the demo's own options.
demo=$1
work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

log="$work/demo.log"
start_program "$log" "$demo" "$work" "$@"

layout_has() { grep -q "$1" "$work/layout.txt"; }
# field <tag> <name> <column>: a number of a layout line.
field() { awk -v t="$1" -v n="$2" -v c="$3" '$1 == t && $2 == n { print $c; exit }' "$work/layout.txt"; }
centre_x() { echo $(( $(field "$1" "$2" 3) + $(field "$1" "$2" 5) / 2 )); }
centre_y() { echo $(( $(field "$1" "$2" 4) + $(field "$1" "$2" 6) / 2 )); }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }

wait_for 20 layout_has "^bar File" || { cat "$log" "$work/error.txt" 2>/dev/null; fail "demo window did not come up"; }
sleep 0.5

# File > Exit, and the demo ends with exit code 0.
choose_exit() {
  click_at "$(centre_x bar File)" "$(centre_y bar File)"
  wait_for 10 layout_has "^item Exit" || fail "File menu did not open for Exit"
  sleep 0.3
  click_at "$(centre_x item Exit)" "$(centre_y item Exit)"
  expect_clean_end demo Exit "$log"
}
