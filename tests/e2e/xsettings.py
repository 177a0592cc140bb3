"""A desktop settings manager on the test's X display, as the desktop's settings daemon is:
it owns the display's XSETTINGS selection and tells the toolkit of every program its theme."""

import ctypes
import ctypes.util
import struct

_STRING = 1
_STRUCTURE_NOTIFY = 1 << 17
_CLIENT_MESSAGE = 33


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("message", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _padded(data):
    return data + b"\0" * (-len(data) % 4)


def settings_bytes(settings, serial):
    """The XSETTINGS property: little-endian, every setting a string."""
    body = b""
    for name, value in settings.items():
        encoded_name, encoded_value = name.encode(), value.encode()
        body += struct.pack("<BxH", _STRING, len(encoded_name)) + _padded(encoded_name)
        body += struct.pack("<II", serial, len(encoded_value)) + _padded(encoded_value)
    return struct.pack("<B3xII", 0, serial, len(settings)) + body


class XSettings:
    def __init__(self, display, settings):
        self._x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x = self._x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 \
            + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                         ctypes.c_ulong]
        x.XGetSelectionOwner.restype = ctypes.c_ulong
        x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
                                      ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(_Event)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = x.XOpenDisplay(display.encode())
        if not self._display:
            raise AssertionError(f"cannot open display {display}")
        root = x.XDefaultRootWindow(self._display)
        self._window = x.XCreateSimpleWindow(self._display, root, 0, 0, 1, 1, 0, 0, 0)
        self._property = x.XInternAtom(self._display, b"_XSETTINGS_SETTINGS", 0)
        selection = x.XInternAtom(self._display, b"_XSETTINGS_S0", 0)
        self.settings = dict(settings)
        self._serial = 0
        self._publish()
        x.XSetSelectionOwner(self._display, selection, self._window, 0)
        if x.XGetSelectionOwner(self._display, selection) != self._window:
            raise AssertionError("another settings manager holds the display")
        announce = _Event()
        announce.message.type = _CLIENT_MESSAGE
        announce.message.window = root
        announce.message.message_type = x.XInternAtom(self._display, b"MANAGER", 0)
        announce.message.format = 32
        announce.message.data[:3] = [0, selection, self._window]
        x.XSendEvent(self._display, root, 0, _STRUCTURE_NOTIFY, ctypes.byref(announce))
        x.XSync(self._display, 0)

    def _publish(self):
        data = settings_bytes(self.settings, self._serial)
        self._x.XChangeProperty(self._display, self._window, self._property, self._property, 8,
                                0, data, len(data))
        self._x.XSync(self._display, 0)

    def set(self, name, value):
        self._serial += 1
        self.settings[name] = value
        self._publish()

    def close(self):
        if self._display:
            self._x.XCloseDisplay(self._display)
            self._display = None
