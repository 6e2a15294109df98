#!/usr/bin/env bash
# Start-up and memory of the real binary in a real window under Xvfb: the time
# from exec to the window on the screen and to its first frame that is not
# black (the loading screen; the title follows it after the one-second loading
# display), then a whole game played with keys (the title, a round until it
# ends, a name, N) and, while the farewell waits for its key, the peak memory
# (VmHWM), the threads and whether OpenGL was loaded. RUNS games in a row.
# Usage: bench/start_up.sh BUILD_DIR [RUNS]
# Extra environment for the game (e.g. SDL_RENDER_DRIVER=opengl) is passed on.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
dir=$(mktemp -d)
xvfb_pid=""
game=""
trap '[[ -n $game ]] && kill $game 2>/dev/null; [[ -n $xvfb_pid ]] && kill $xvfb_pid 2>/dev/null; rm -rf "$dir"' EXIT
cp "$build"/game/*.PIC "$dir"/
# A score table of low scores (-9001 to -9010), so that every game enters a name.
seed_scores() {
  python3 - "$dir/vut.HIG" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for k in range(1, 11):
        line = f"Seed {k}".ljust(14) + "01-01-1990" + "  " + "  50.0%" + " " + str(-9000 - k).rjust(9)
        for ch in line.encode("cp437"):
            f.write(struct.pack("<f", float(ch)))
PY
}

display=:$((300 + RANDOM % 300))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Starts the game and prints its process id, its window's id and the
# milliseconds from exec to the window being viewable and to the first
# non-black picture in it, polled every millisecond or so.
start_and_time() {
  python3 - "$build/flow/vostek" <<'PY'
import ctypes, subprocess, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + [
    ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x.XFree.argtypes = [ctypes.c_void_p]
class Attributes(ctypes.Structure):  # XWindowAttributes
    _fields_ = [(f, ctypes.c_int) for f in ("x", "y", "width", "height", "border_width", "depth")] + [
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong)] + [
        (f, ctypes.c_int) for f in ("class_", "bit_gravity", "win_gravity", "backing_store")] + [
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(ctypes.cast(handler, ctypes.c_void_p))
class Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)

def find():
    r, p, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
    children = ctypes.POINTER(ctypes.c_ulong)()
    if not x.XQueryTree(d, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(children), ctypes.byref(n)):
        return 0
    found = 0
    for i in range(n.value):
        name = ctypes.c_char_p()
        if x.XFetchName(d, children[i], ctypes.byref(name)) and name.value == b"Vostek":
            found = children[i]
        if name:
            x.XFree(name)
    if children:
        x.XFree(children)
    return found

start = time.monotonic()
game = subprocess.Popen([sys.argv[1]], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
window, shown, drawn = 0, None, None
while drawn is None and time.monotonic() - start < 20:
    if not window:
        window = find()
    if window:
        a = Attributes()
        if x.XGetWindowAttributes(d, window, ctypes.byref(a)) and a.map_state == 2:  # IsViewable
            if shown is None:
                shown = time.monotonic()
            image = x.XGetImage(d, window, 0, 0, a.width, a.height, 0xFFFFFFFF, 2)  # ZPixmap
            if image:
                img = Image.from_address(image)
                data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
                if data.strip(b"\0"):
                    drawn = time.monotonic()
                x.XFree(ctypes.c_void_p(img.data))  # what XDestroyImage, a macro, does
                x.XFree(ctypes.c_void_p(image))
    time.sleep(0.001)
ms = lambda t: -1 if t is None else round((t - start) * 1000, 1)
print(game.pid, window, ms(shown), ms(drawn))
PY
}

screenshot() { import -window "$1" "$dir/shot.png"; }
# The text screens show only greys; the title and the round are in colour.
is_text_screen() {
  python3 -c "import sys; sys.exit(0 if float('$(convert "$dir/shot.png" -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]' info:)') == 0 else 1)"
}
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key --delay 60 "${@:2}"
}

echo "run  window_ms  first_frame_ms  VmHWM_kB  threads  OpenGL_loaded  ended_by_key"
for run in $(seq "$runs"); do
  seed_scores
  read -r game win shown drawn < <(cd "$dir" && start_and_time)
  sleep 2.5
  press "$win" Return                       # past the title
  sleep 1.5
  press "$win" Left space Right Right space Left
  for _ in $(seq 150); do                   # Enter until the results screen (a round ends by itself)
    press "$win" Return
    sleep 1
    screenshot "$win"
    is_text_screen && break
  done
  sleep 0.5
  xdotool type --delay 60 "Bench"
  press "$win" Return
  sleep 1
  press "$win" n
  sleep 1.5                                 # the farewell waits for a key
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$game/status")
  threads=$(awk '/Threads/ {print $2}' "/proc/$game/status")
  gl=$(grep -c -E 'libGL|libLLVM|dri' "/proc/$game/maps" || true)
  press "$win" space
  ended=no
  for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || { ended=yes; break; }
    sleep 0.1
  done
  kill "$game" 2>/dev/null || true
  game=""
  printf '%3d  %9s  %14s  %8s  %7s  %-13s  %s\n' "$run" "$shown" "$drawn" "$hwm" "$threads" \
    "$([[ $gl -gt 0 ]] && echo yes || echo no)" "$ended"
done
