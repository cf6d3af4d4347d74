#!/usr/bin/env bash
# The program as a person sees it: starts the real pradelix on a Gerber file on a virtual X
# screen, waits (bounded) until its drawing view has painted, dumps its main window (the whole
# screen where xwininfo is missing) from outside the program into a PNG, checks that the layer's
# colour shows and that no other window is open over the main one, closes the window (SIGTERM,
# as the window manager's close would) and expects exit 0. Exit 77 (skipped) when xvfb-run, xwd
# or the test file is missing. The Tip of the Day is switched off in the run's settings: on an X
# server without a window manager, Qt leaves every window mapped after the main window
# unpainted, a black box over the view. The program runs in the folder it is called from.
#   xvfb_screenshot.sh <pradelix> <xwd_check> <gerber file> <output folder>
set -u
prog=$1 check=$2 file=$3 out=$4
for tool in xvfb-run xwd xauth; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$file" ] || { echo "skipped: no test file $file"; exit 77; }
mkdir -p "$out/config/Quessel Software" "$out/data" "$out/tmp"
printf '[Tip]\r\nStartUp=1\r\n' >"$out/config/Quessel Software/Pradelix 16.9.ini"
rm -f "$out/screen.xwd" "$out/screen.png" "$out/pradelix.log"
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data" TMPDIR="$out/tmp"
unset QT_QPA_PLATFORM PRADELIX_HEADLESS
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    prog=$1 file=$2 out=$3
    "$prog" "$file" 2>"$out/pradelix.log" &
    pid=$!
    for _ in $(seq 1 600); do
        grep -q "Drawing view painted" "$out/pradelix.log" && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q "Drawing view painted" "$out/pradelix.log"; then
        kill -9 $pid 2>/dev/null; echo "the drawing view never painted"; exit 3
    fi
    sleep 0.5
    # The main window is the largest one shown; the dump is of it alone, without the screen around.
    others=0 main="" area=0
    if command -v xwininfo >/dev/null 2>&1; then
        for id in $(xwininfo -root -children | sed -n "s/^ *\(0x[0-9a-f]*\) .*/\1/p"); do
            info=$(xwininfo -id "$id")
            grep -q "IsViewable" <<<"$info" || continue
            w=$(sed -n "s/^ *Width: //p" <<<"$info") h=$(sed -n "s/^ *Height: //p" <<<"$info")
            [ "$w" -gt 16 ] && [ "$h" -gt 16 ] || continue
            others=$((others + 1))
            [ $((w * h)) -gt $area ] && area=$((w * h)) main=$id
        done
        others=$((others - 1))
    fi
    if [ -n "$main" ]; then
        xwd -id "$main" -silent >"$out/screen.xwd" || { kill -9 $pid; echo "xwd failed"; exit 4; }
    else
        xwd -root -silent >"$out/screen.xwd" || { kill -9 $pid; echo "xwd failed"; exit 4; }
    fi
    kill -TERM $pid
    for _ in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo "the window did not close"; exit 5; fi
    wait $pid
    code=$?
    [ $code -eq 0 ] || { echo "pradelix exited with $code"; exit 6; }
    [ $others -le 0 ] || { echo "$others other window(s) open over the main window"; exit 7; }
' bash "$prog" "$file" "$out"
r=$?
if [ $r -ne 0 ]; then
    echo "--- pradelix log"; cat "$out/pradelix.log" 2>/dev/null
    exit 1
fi
# A new design's first layer flashes in the colour of palette slot 1 (green).
"$check" "$out/screen.xwd" "$out/screen.png" 2000 0,255,0 || exit 1
echo "screenshot: $out/screen.png"
