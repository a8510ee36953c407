# Sourced by the scripts that drive the real window: a virtual X server of their own with a light
# window manager (openbox) on it, so that windows get frames, focus and placement as on a desktop.
# Both are waited for, within a time limit, before the caller goes on: a program started before the
# server answers fails with "could not connect to display".
#
#   . "$root/scripts/x-session.sh"
#   xs_require Xvfb xdotool ...        # exit 77 (skipped) when a tool is missing
#   xs_start "$work" -screen 0 1600x1000x24   # exports DISPLAY; fails after XS_WAIT seconds
#   xs_stop                            # from the caller's exit trap
#
# Names begin with xs_ so that they keep out of the callers' way. XS_WAIT (seconds, default 60)
# bounds each wait: generous, since a loaded two-core machine is slow to start a server.

xs_name="${xs_name:-$(basename "$0")}"
xs_xvfb_pid=""
xs_wm_pid=""

# Exits with 77 (skipped) when any of the named programs, or one this file needs, is missing.
xs_require() {
  local tool
  for tool in Xvfb xdpyinfo xprop xwininfo openbox "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$xs_name: skipped, $tool is missing"; exit 77; }
  done
}

# Polls a command every tenth of a second until it succeeds or XS_WAIT seconds have passed.
xs_wait_for() {
  local end=$((SECONDS + ${XS_WAIT:-60}))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

xs_server_up() { [ -s "$xs_dir/display" ]; }
xs_answers() { xdpyinfo >/dev/null 2>&1; }
# A window manager that follows the desktop conventions names itself on the root window.
xs_wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts Xvfb with the given screen arguments in a display it picks itself (no fixed number), waits
# until it answers, then starts openbox and waits until it manages the screen. Exports DISPLAY.
# Returns non-zero, with a message, when either does not come up in time.
xs_start() {
  xs_dir="$1"
  shift
  local fd
  exec {fd}>"$xs_dir/display"
  # -noreset: a server resets when its last client leaves, and a client connecting meanwhile is
  # refused; the check that it answers is such a client, just before the window manager connects.
  Xvfb -displayfd "$fd" "$@" -nolisten tcp -noreset >"$xs_dir/xvfb.log" 2>&1 &
  xs_xvfb_pid=$!
  exec {fd}>&-
  if ! xs_wait_for xs_server_up; then
    echo "$xs_name: the X server gave no display within ${XS_WAIT:-60} s" >&2
    tail -5 "$xs_dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -1 "$xs_dir/display")"
  if ! xs_wait_for xs_answers; then
    echo "$xs_name: the X server at $DISPLAY did not answer within ${XS_WAIT:-60} s" >&2
    return 1
  fi
  # The stock configuration: smart placement, new windows focused, frames with a title bar.
  openbox --sm-disable >"$xs_dir/openbox.log" 2>&1 &
  xs_wm_pid=$!
  if ! xs_wait_for xs_wm_up; then
    echo "$xs_name: the window manager did not start within ${XS_WAIT:-60} s" >&2
    tail -5 "$xs_dir/openbox.log" >&2
    return 1
  fi
}

xs_stop() {
  [ -n "$xs_wm_pid" ] && kill "$xs_wm_pid" 2>/dev/null || true
  [ -n "$xs_xvfb_pid" ] && kill "$xs_xvfb_pid" 2>/dev/null || true
  xs_wm_pid=""
  xs_xvfb_pid=""
  return 0
}

# A window's own area (inside the frame) in screen coordinates: "x y width height". From xwininfo:
# xdotool's getwindowgeometry counts the frame's offset twice under a reparenting window manager.
xs_geometry() {
  [ -n "$1" ] || return 1
  xwininfo -id "$1" 2>/dev/null | awk -F: '
    /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
    /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
    END { if (w != "") printf "%d %d %d %d\n", x, y, w, h; else exit 1 }'
}

# The frame the window manager draws around a window, in screen coordinates: "x y width height".
# The window's own area widened by _NET_FRAME_EXTENTS (left, right, top, bottom).
xs_frame() {
  local x y w h l r t b
  read -r x y w h < <(xs_geometry "$1") || return 1
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
  echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))"
}

# A screenshot of a window's own area (PNG), whatever the window manager's placement; the part
# outside the screen is left out, and so is the pointer (its shape follows what lies under it).
xs_grab() {
  local x y w h sw sh
  read -r x y w h < <(xs_geometry "$1") || return 1
  read -r sw sh < <(xdotool getdisplaygeometry)
  [ "$x" -ge 0 ] || { w=$((w + x)); x=0; }
  [ "$y" -ge 0 ] || { h=$((h + y)); y=0; }
  [ $((x + w)) -le "$sw" ] || w=$((sw - x))
  [ $((y + h)) -le "$sh" ] || h=$((sh - y))
  ffmpeg -nostdin -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 -video_size "${w}x$h" -i "$DISPLAY+$x,$y" -frames:v 1 "$2"
}

# The areas of a screenshot (PNG) in given colours: for each wanted colour "r,g,b,tol,minw,maxw,minh,maxh"
# one line listing the connected areas of pixels within `tol` of the colour in each channel whose
# bounding box is minw..maxw wide and minh..maxh high, as "x,y,w,h" boxes apart by blanks, top to
# bottom.
xs_boxes() {
  local png="$1" size
  shift
  size="$(ffprobe -v error -show_entries stream=width,height -of csv=p=0:s=x "$png")" || return 1
  ffmpeg -nostdin -hide_banner -loglevel error -i "$png" -f rawvideo -pix_fmt rgb24 - |
    python3 -c '
import sys
w, h = (int(v) for v in sys.argv[1].split("x"))
data = sys.stdin.buffer.read()
for wanted in sys.argv[2:]:
    r, g, b, tol, minw, maxw, minh, maxh = (int(v) for v in wanted.split(","))
    mask = bytearray(w * h)
    for i in range(w * h):
        if abs(data[3 * i] - r) <= tol and abs(data[3 * i + 1] - g) <= tol and abs(data[3 * i + 2] - b) <= tol:
            mask[i] = 1
    boxes = []
    for i in range(w * h):
        if mask[i] != 1:
            continue
        stack, mask[i] = [i], 2
        x0 = x1 = i % w
        y0 = y1 = i // w
        while stack:
            j = stack.pop()
            x, y = j % w, j // w
            x0, x1, y0, y1 = min(x0, x), max(x1, x), min(y0, y), max(y1, y)
            for k in (j - 1 if x > 0 else -1, j + 1 if x < w - 1 else -1, j - w, j + w):
                if 0 <= k < w * h and mask[k] == 1:
                    mask[k] = 2
                    stack.append(k)
        pw, ph = x1 - x0 + 1, y1 - y0 + 1
        if minw <= pw <= maxw and minh <= ph <= maxh:
            boxes.append((y0, x0, pw, ph))
    print(" ".join("%d,%d,%d,%d" % (x, y, bw, bh) for y, x, bw, bh in sorted(boxes)))
' "$size" "$@"
}

# How many areas xs_boxes finds for each wanted colour, on one line.
xs_parts() {
  xs_boxes "$@" | while IFS= read -r line; do
    set -- $line
    printf '%s ' "$#"
  done | sed 's/ $//'
  echo
}
