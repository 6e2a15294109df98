#!/usr/bin/env python3
"""Starts the game (argv[1]) and prints its process id, its window's id and the
milliseconds from exec to the window being viewable and to the first non-black
picture in it, polled every millisecond or so. The game is left running."""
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
