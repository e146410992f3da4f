#!/usr/bin/env python3
"""Prints the pointer's shape on the X display as the user sees it.

One JSON line: the cursor image's size, its hot spot and a digest of its
pixels. Two shapes are the same cursor when all four agree.
"""
import ctypes
import ctypes.util
import hashlib
import json
import sys


class CursorImage(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_short),
        ("y", ctypes.c_short),
        ("width", ctypes.c_ushort),
        ("height", ctypes.c_ushort),
        ("xhot", ctypes.c_ushort),
        ("yhot", ctypes.c_ushort),
        ("cursor_serial", ctypes.c_ulong),
        ("pixels", ctypes.POINTER(ctypes.c_ulong)),
        ("atom", ctypes.c_ulong),
        ("name", ctypes.c_char_p),
    ]


def main():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("pointer_shape: no X display")
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        sys.exit("pointer_shape: the display gives no cursor image")
    shape = image.contents
    # Each pixel is an ARGB value in a C long.
    count = shape.width * shape.height
    pixels = b"".join((shape.pixels[i] & 0xFFFFFFFF).to_bytes(4, "little") for i in range(count))
    print(json.dumps({
        "width": shape.width,
        "height": shape.height,
        "xhot": shape.xhot,
        "yhot": shape.yhot,
        "digest": hashlib.sha256(pixels).hexdigest()[:16],
    }))
    x11.XFree(image)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
