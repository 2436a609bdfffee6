#!/usr/bin/env bash
# A flow of a hundred thousand nodes in the designer on a real X server: it opens (read aside,
# the window up meanwhile), and the canvas scrolls with the wheel and the keyboard.
# Usage: x_large_flow_test.sh VOCARA FLOW_FILE_BENCH
set -euo pipefail

vocara=$1
bench=$2
work=$(mktemp -d)
source "$(dirname "$0")/x_session.sh"
flow=$("$bench" --write-flow=100000)
cleanup() {
    x_session_cleanup
    rm -rf "$(dirname "$flow")"
}
trap cleanup EXIT
x_session_require Xvfb xwininfo xwd xdotool cmp
x_session_start 1280x800
x_session_designer vocara "$vocara" "$flow"

# The window is named after the flow once it is read; the canvas then shows its top.
xdotool windowactivate --sync "$x_session_window" >/dev/null 2>&1 || true
geometry=$(xdotool getwindowgeometry --shell "$x_session_window")
eval "$geometry"
xdotool mousemove --sync $((X + WIDTH * 3 / 4)) $((Y + HEIGHT / 2))
xwd -root -silent -out "$work/top.xwd"
for _ in $(seq 40); do
    xdotool click 5
done
xdotool key Next Next Next
# Scrolling is done when two pictures in a row are the same and differ from the top.
x_session_until "the canvas did not scroll" bash -c "
    xwd -root -silent -out '$work/a.xwd'; sleep 0.3; xwd -root -silent -out '$work/b.xwd'
    cmp -s '$work/a.xwd' '$work/b.xwd' && ! cmp -s '$work/a.xwd' '$work/top.xwd'"
kill -0 "$x_session_pid" || { echo "vocara ended while scrolling" >&2; exit 1; }
echo "x_large_flow_test: opened $(basename "$flow") and scrolled"
