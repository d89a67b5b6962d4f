# Shared by the e2e scripts: a private Xvfb display, waiting with a limit,
# failing, the program under test in the background, and reading screenshots.
# Expects $work; sourced after the script has made that folder.
xvfb_pid=
demo_pid=
helper_pid=
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  local note=
  if [ -s "$work/memory.txt" ]; then
    note=" ($(cat "$work/memory.txt"))"
  elif [ -n "$demo_pid" ] && ! kill -0 "$demo_pid" 2>/dev/null; then
    note=" (the program has ended)"
  fi
  echo "FAIL: $*$note" >&2
  exit 1
}
# fail_with_log <log> <message>: the program's output, then the failure.
fail_with_log() { cat "$1" 2>/dev/null || true; fail "$2"; }

# nap <seconds>: a pause without a process of its own (a read that nothing answers).
exec {nap_fd}<> <(:)
nap() { read -rt "$1" -u "$nap_fd" _ || true; }

# wait_for <seconds> <command...>: polls until the command succeeds, at most that long;
# with $waits_need_program set, no longer once the program under test has ended.
wait_for() {
  local deadline=$(( ${EPOCHREALTIME//[!0-9]/} + $1 * 1000000 ))
  shift
  until "$@" 2>/dev/null; do
    [ "${EPOCHREALTIME//[!0-9]/}" -lt "$deadline" ] || return 1
    [ -z "${waits_need_program:-}" ] || [ -z "$demo_pid" ] || kill -0 "$demo_pid" 2>/dev/null || return 1
    nap 0.02
  done
}

# A free display: Xvfb picks it and writes its number. It ends by itself after
# a while, also when this script is killed without its trap running. No reset
# when the last client leaves: a program connecting then would be refused.
exec 3>"$work/display.txt"
timeout "${display_limit:-100}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 10 test -s "$work/display.txt" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display.txt")"
wait_for 10 xdpyinfo >/dev/null || fail "display $DISPLAY not ready"
unset QT_QPA_PLATFORM

# start_program <log> <program> [arguments...]: runs it in the background for
# $program_limit seconds at most (90 unless set), its output in the log; its
# process id is $demo_pid.
start_program() {
  local log=$1; shift
  timeout "${program_limit:-90}" "$@" >"$log" 2>&1 &
  demo_pid=$!
}

# expect_main_window <title pattern> <name> <log>: the window comes up within 30
# seconds and the program still runs after 4 more (loading and the first frames).
expect_main_window() {
  local title=$1 name=$2 log=$3
  window_up() { xdotool search --name "$title" >/dev/null; }
  wait_for 30 window_up || fail_with_log "$log" "the main window did not come up"
  sleep 4
  kill -0 "$demo_pid" 2>/dev/null || fail_with_log "$log" "$name ended early"
}

# expect_clean_end <name> <what ends it> <log>: the program ends within 10
# seconds (or $end_limit) with exit code 0.
expect_clean_end() {
  local name=$1 cause=$2 log=$3 status=0
  for _ in $(seq $(( ${end_limit:-10} * 10 ))); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$demo_pid" 2>/dev/null && fail "$name did not end after $cause"
  wait "$demo_pid" || status=$?
  demo_pid=
  [ "$status" -eq 0 ] || fail_with_log "$log" "$name ended with $status"
}

shot() { import -window root "$work/$1.png"; }
# pixel <shot> <x> <y>: "r,g,b" in 0..255
pixel() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:; }

# expect_geometry <shot> <crop WxH+X+Y>: more than 2% of the cropped client area
# is lit on the black background.
expect_geometry() {
  local lit
  lit=$(convert "$work/$1.png" -crop "$2" +repage -colorspace gray -threshold 8% -format "%[fx:mean]" info:)
  echo "lit share of the client area: $lit"
  awk -v v="$lit" 'BEGIN { exit !(v > 0.02) }' || fail "no geometry on the screenshot (lit share $lit)"
}
