#!/usr/bin/python3
"""Finds a top-level window by its title on the X display and, on request,
closes it as a window manager's close button would: with the
WM_PROTOCOLS / WM_DELETE_WINDOW client message.

    x11_window.py wait-visible TITLE   exits 0 once such a window is mapped
    x11_window.py geometry TITLE       prints its left, top, width and height
    x11_window.py close TITLE          sends it the close request
    x11_window.py click TITLE DX DY    clicks the left button at DX, DY from its
                                       top-left corner (a negative DX counts
                                       from its right edge)
"""
import sys
import time

from Xlib import X, display, protocol
from Xlib.ext import xtest

DEADLINE_SECONDS = 60


def find_window(screen_root, title):
    for window in screen_root.query_tree().children:
        try:
            name = window.get_full_property(
                window.display.get_atom("_NET_WM_NAME"), window.display.get_atom("UTF8_STRING"))
            text = name.value.decode("utf-8") if name else window.get_wm_name()
            if text == title and window.get_attributes().map_state == X.IsViewable:
                return window
        except Exception:  # a window that went away while we looked
            continue
    return None


def wait_for_window(connection, title):
    end = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < end:
        window = find_window(connection.screen().root, title)
        if window is not None:
            return window
        time.sleep(0.1)
    return None


def close(connection, window):
    protocols = connection.get_atom("WM_PROTOCOLS")
    delete = connection.get_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    connection.flush()


def click(connection, window, dx, dy):
    geometry = window.get_geometry()
    x = geometry.x + (geometry.width + dx if dx < 0 else dx)
    y = geometry.y + dy
    xtest.fake_input(connection, X.MotionNotify, x=x, y=y)
    connection.sync()
    time.sleep(0.1)  # lets the page see the pointer arrive before the press
    xtest.fake_input(connection, X.ButtonPress, 1)
    xtest.fake_input(connection, X.ButtonRelease, 1)
    connection.sync()


def main():
    command, title = sys.argv[1], sys.argv[2]
    connection = display.Display()
    window = wait_for_window(connection, title)
    if window is None:
        print(f"no visible window titled {title!r}", file=sys.stderr)
        return 1
    if command == "close":
        close(connection, window)
    elif command == "click":
        click(connection, window, int(sys.argv[3]), int(sys.argv[4]))
    elif command == "geometry":
        geometry = window.get_geometry()
        print(geometry.x, geometry.y, geometry.width, geometry.height)
    return 0


if __name__ == "__main__":
    sys.exit(main())
