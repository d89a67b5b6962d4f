# Shared by the window-layer e2e scripts: a private Xvfb display, waiting with
# a limit, failing, and reading pixels of screenshots. Expects $work.
xvfb_pid=
demo_pid=
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# wait_for <seconds> <command...>: polls until the command succeeds.
wait_for() {
  local limit=$1; shift
  local tries=$((limit * 10))
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# A free display: Xvfb picks it and writes its number. It ends by itself after
# a while, also when this script is killed without its trap running.
exec 3>"$work/display.txt"
timeout 100 Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 10 test -s "$work/display.txt" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display.txt")"
wait_for 10 xdpyinfo >/dev/null || fail "display $DISPLAY not ready"
unset QT_QPA_PLATFORM

shot() { import -window root "$work/$1.png"; }
# pixel <shot> <x> <y>: "r,g,b" in 0..255
pixel() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:; }
