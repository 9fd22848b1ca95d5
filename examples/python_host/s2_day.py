#!/usr/bin/env python3
"""A Python host of the shared library through ctypes.

    python3 examples/python_host/s2_day.py [path to libebbon.so.1]

Without an argument the library is looked up by name (ctypes.util), which
finds it where the system's loader does.  The blocks mirror ebbon.h: a date of
three int32, a station of seven floats, 60 + 60 floats in, 1440 floats out.

The check: S2 alone, amplitude 2, at a station on the meridian 135 E on
1 March 2024, mean level 0.5.  The zone time UTC+9 is the mean solar time of
135 E, so S2 is at its crest at local midnight: the heights are exactly 2.5 at
00:00 and -1.5 at 06:00.  Exits 0 when every check holds.
"""
import ctypes
import ctypes.util
import sys

CONSTITUENTS = 60
MINUTES = 1440
S2 = 35


class Date(ctypes.Structure):
    _fields_ = [("year", ctypes.c_int32), ("month", ctypes.c_int32), ("day", ctypes.c_int32)]


class Station(ctypes.Structure):
    _fields_ = [(name, ctypes.c_float) for name in
                ("lat_deg", "lat_min", "lon_deg", "lon_min", "mean_level", "sunrise", "sunset")]


def load(path):
    # The export is stdcall on 32-bit Windows (WinDLL) and the C convention
    # elsewhere (CDLL).
    loader = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL
    lib = loader(path)
    lib.ebbon.argtypes = [ctypes.POINTER(Date), ctypes.POINTER(Station),
                          ctypes.POINTER(ctypes.c_float), ctypes.POINTER(ctypes.c_float),
                          ctypes.POINTER(ctypes.c_float)]
    lib.ebbon.restype = None
    return lib


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else ctypes.util.find_library("ebbon")
    if path is None:
        print("libebbon not found; give its path as the argument")
        return 2
    lib = load(path)

    date = Date(2024, 3, 1)
    station = Station(35.0, 30.0, 135.0, 0.0, 0.5, 0.0, 0.0)
    amplitudes = (ctypes.c_float * CONSTITUENTS)()
    phase_lags = (ctypes.c_float * CONSTITUENTS)()
    heights = (ctypes.c_float * MINUTES)()
    amplitudes[S2] = 2.0
    lib.ebbon(ctypes.byref(date), ctypes.byref(station), amplitudes, phase_lags, heights)

    checks = [
        ("sizeof(ebbon_date)", ctypes.sizeof(Date), 12),
        ("sizeof(ebbon_station)", ctypes.sizeof(Station), 28),
        ("height 00:00", heights[0], 2.5),
        ("height 06:00", heights[6 * 60], -1.5),
        ("height 12:00", heights[12 * 60], 2.5),
        ("mean_level (read only)", station.mean_level, 0.5),
    ]
    failures = 0
    for what, got, want in checks:
        if got == want:
            print(f"ok    {what:24} {got!r}")
        else:
            print(f"FAIL  {what:24} got {got!r} want {want!r}")
            failures += 1
    print(f"sunrise {station.sunrise:.4f}  sunset {station.sunset:.4f}"
          "  (minutes after midnight, UTC+9)")
    if not 300.0 < station.sunrise < station.sunset < 1140.0:
        print("FAIL  sun times not between 05:00 and 19:00 in order")
        failures += 1
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
