"""Tide heights, high and low waters and sun events at any tide station,
from the same host library and prediction module as the command-line
program ``ebbon``, bit for bit.

    >>> import ebbon
    >>> from datetime import datetime, timezone
    >>> st = ebbon.Station.lookup("9447130")
    >>> times, heights = ebbon.predict(st, datetime(2024, 3, 10, tzinfo=timezone.utc),
    ...                                datetime(2024, 3, 11, tzinfo=timezone.utc))

Instants are time-zone-aware ``datetime`` objects; a ``date`` stands for
local midnight of that date in the display zone.  The display zone
(``zone=``) is an IANA name (America/New_York), ``UTC`` or ``+HH:MM``;
by default the station's own, else the module's UTC+9.  Bad input raises
ValueError, a station that cannot be found LookupError, with the host
library's message.
"""

import operator
import zoneinfo
from datetime import date, datetime, timedelta, timezone
from typing import NamedTuple, Optional

import numpy as np

from . import _ebbon
from ._ebbon import Station, __version__

__all__ = ["Station", "StationInfo", "Event", "CurrentEvent", "ModuleDay", "stations", "predict",
           "predict_series", "extremes", "current_events", "sun_events", "moon_phases", "day", "__version__"]

_EPOCH = datetime(1970, 1, 1, tzinfo=timezone.utc)
_MINUTE_US = 60_000_000
_SECOND_US = 1_000_000


class StationInfo(NamedTuple):
    """A station of the harmonics files or the tide database, as
    ``ebbon.stations`` lists it."""
    id: str
    name: str
    kind: str                 # "reference", "offset" or "current"
    latitude: float           # degrees, north positive
    longitude: float          # degrees, east positive
    zone: Optional[str]       # IANA time zone
    units: str                # ft, m, knots, ...
    distance_km: Optional[float]  # from `near`, when given
    key: str                  # what Station.lookup takes for it: the id, or ID/sub
    country: Optional[str] = None  # ISO 3166-1 code, from the tide database
    region: Optional[str] = None
    source: str = "NOAA"      # of the constants: NOAA, TICON-4, CHS, Kartverket
    license: str = "public domain"  # public domain, cc-by-4.0, cc-by-nc-4.0, MIT
    commercial_use: bool = True     # False where the licence forbids it


class Event(NamedTuple):
    """A high or low water (with its height), a sunrise or sunset, or a phase
    of the moon."""
    instant: datetime         # aware, in the display zone
    kind: str                 # "high", "low", "sunrise", "sunset", "new", "first_quarter", "full", "last_quarter"
    height: Optional[np.float32]  # station units, the module's float; None for sun and moon events


class CurrentEvent(NamedTuple):
    """An event of a current station: slack before flood or before ebb, or
    a maximum or minimum of the flood or the ebb."""
    instant: datetime         # aware, in the display zone, whole seconds
    kind: str                 # "flood_begins", "max_flood", "min_flood", "ebb_begins", "max_ebb", "min_ebb"
    speed: float              # in the station's units (station.units), flood positive, ebb negative; 0 at slack
    direction: Optional[int]  # degrees true of the flood or the ebb at its maxima and minima; None at slack


class ModuleDay(NamedTuple):
    """One day of the module, zone time UTC+9, as its export writes it."""
    date: date
    heights: np.ndarray       # 1440 float32, element 60 * hour + minute (UTC+9)
    sunrise: np.float32       # minutes after 00:00 UTC+9, whole seconds as a fraction; -1440 for none
    sunset: np.float32


def stations(text=None, near=None, kind=None, country=None):
    """The stations of the harmonics files and of the tide database
    (``EBBON_STATIONS_DB``, else the installed one; a NOAA station of both
    listed once, under the file's id) whose name contains ``text`` (case
    and accents ignored) or whose id or key is ``text``; every station
    without it.  With ``near=(latitude, longitude)`` in degrees, nearest
    first, with the distance.  ``kind``: "reference", "offset", "current",
    "tide" (reference and offset) or "all"; by default tide stations with
    ``near``, else all.  ``country``: an ISO 3166-1 code ("GB").  A list of
    StationInfo."""
    if near is not None:
        try:
            lat, lon = near
            near = (float(lat), float(lon))
        except (TypeError, ValueError):
            raise ValueError(f"near: {near!r} is not (latitude, longitude) in degrees") from None
    if kind is not None and not isinstance(kind, str):
        raise TypeError(f"kind: give a str; got {type(kind).__name__}")
    if country is not None and not isinstance(country, str):
        raise TypeError(f"country: give a str; got {type(country).__name__}")
    return [StationInfo(*row) for row in _ebbon.stations(text or "", near, kind, country or "")]


def _station(station):
    if not isinstance(station, Station):
        raise TypeError(f"station: give a Station (Station.lookup or Station.from_file); got "
                        f"{type(station).__name__}")


def _zone(station, zone):
    _station(station)
    zone = zone if zone is not None else station.zone or _ebbon.module_zone
    _ebbon.check_zone(zone)
    return zone


def _tzinfo(zone):
    if zone == "UTC":
        return timezone.utc
    if zone[:1] in "+-":
        minutes = int(zone[1:3]) * 60 + int(zone[4:6])
        return timezone(timedelta(minutes=-minutes if zone[0] == "-" else minutes))
    return zoneinfo.ZoneInfo(zone)


def _iso_utc(us):
    return (_EPOCH + timedelta(microseconds=us)).isoformat().replace("+00:00", "Z")


def _instant(value, what, zone):
    """UTC microseconds since 1970 of a datetime, or of local midnight of a
    date.  Either lies in the local days of the years 1901 to 2099 in the
    display zone, or at their end, as the dates of ``ebbon`` do."""
    if isinstance(value, datetime):
        if value.tzinfo is None or value.utcoffset() is None:
            raise ValueError(f"{what}: {value.isoformat()} is a naive datetime; give one with a time zone "
                             "(tzinfo=...)")
        tz = _tzinfo(zone)
        first = datetime(_ebbon.first_year, 1, 1, tzinfo=tz)
        end = datetime(_ebbon.last_year + 1, 1, 1, tzinfo=tz)
        if not first <= value <= end:
            raise ValueError(f"{what}: {value.isoformat()} lies outside the years {_ebbon.first_year} to "
                             f"{_ebbon.last_year} in {zone} ({first.isoformat()} to {end.isoformat()})")
        d = value - _EPOCH
        return (d.days * 86400 + d.seconds) * _SECOND_US + d.microseconds
    if isinstance(value, date):
        # 1901-01-01 to 2099-12-31, or 2100-01-01, the end of the last day.
        return _ebbon.local_midnight(zone, value.year, value.month, value.day) * _MINUTE_US
    raise TypeError(f"{what}: give a datetime with a time zone, or a date; got {type(value).__name__}")


def _span(start, end, zone):
    a, b = _instant(start, "start", zone), _instant(end, "end", zone)
    if b < a:
        raise ValueError(f"end {_iso_utc(b)} comes before start {_iso_utc(a)}")
    return a, b


def _ceil_div(a, b):
    return -(-a // b)


def _local(seconds, tz):
    return (_EPOCH + timedelta(seconds=seconds)).astimezone(tz)


def predict(station, start, end, step_minutes=1, zone=None):
    """Heights at the instants start, start + step, ... before end: a pair
    (times, heights) of numpy arrays, datetime64[m] UTC instants and float32
    heights in the station's units.  ``start`` must fall on a whole minute.
    The module is called once for each of its days (UTC+9) in the span.
    At a current station, the speeds instead, in ``station.units`` (knots,
    unless ``Station.lookup(..., units="m/s")`` or "cm/s"), flood positive
    and ebb negative."""
    zone = _zone(station, zone)
    a, b = _span(start, end, zone)
    step = operator.index(step_minutes)
    if step < 1:
        raise ValueError(f"step_minutes: {step} is not a whole number of minutes of at least 1")
    if a % _MINUTE_US:
        raise ValueError(f"start: {_iso_utc(a)} is not on a whole minute")
    first = a // _MINUTE_US
    count = _ceil_div(b - a, step * _MINUTE_US)
    heights = _ebbon.predict_minutes(station, first, count, step)
    times = (np.arange(count, dtype=np.int64) * step + first).astype("datetime64[m]")
    return times, heights


def predict_series(station, start, end, step_minutes=1, zone=None):
    """``predict`` as a pandas Series of float32 heights named "height",
    indexed by the instants in the display zone."""
    import pandas as pd

    zone = _zone(station, zone)
    times, heights = predict(station, start, end, step_minutes, zone)
    index = pd.DatetimeIndex(times.astype("datetime64[ns]"), name="time").tz_localize("UTC")
    series = pd.Series(heights, index=index.tz_convert(_tzinfo(zone)), name="height")
    series.attrs["units"] = station.units
    return series


def extremes(station, start, end, zone=None):
    """The high and low waters at whole minutes in [start, end), in time
    order: a list of Event, instants in the display zone."""
    zone = _zone(station, zone)
    a, b = _span(start, end, zone)
    tz = _tzinfo(zone)
    found = _ebbon.extremes(station, _ceil_div(a, _MINUTE_US), _ceil_div(b, _MINUTE_US))
    return [Event(_local(minute * 60, tz), kind, np.float32(height)) for minute, kind, height in found]


def current_events(station, start, end, zone=None):
    """The flood, ebb and slack of a current station in [start, end), whole
    seconds, in time order: a list of CurrentEvent, instants in the display
    zone, speeds in ``station.units``."""
    zone = _zone(station, zone)
    a, b = _span(start, end, zone)
    tz = _tzinfo(zone)
    found = _ebbon.current_events(station, _ceil_div(a, _SECOND_US), _ceil_div(b, _SECOND_US))
    return [CurrentEvent(_local(second, tz), kind, speed, direction) for second, kind, speed, direction in found]


def sun_events(station, start, end, zone=None):
    """The sunrises and sunsets in [start, end), whole seconds, in time order:
    a list of Event, instants in the display zone.  They are those of the
    display zone's local days, as the command-line host lists them."""
    zone = _zone(station, zone)
    a, b = _span(start, end, zone)
    tz = _tzinfo(zone)
    found = _ebbon.sun_events(station, zone, _ceil_div(a, _SECOND_US), _ceil_div(b, _SECOND_US))
    return [Event(_local(second, tz), kind, None) for second, kind in found]


def moon_phases(start, end, zone="UTC"):
    """The new moons, first quarters, full moons and last quarters in
    [start, end), whole seconds (the second that holds the instant), in
    time order: a list of Event of kind "new", "first_quarter", "full" or
    "last_quarter", instants in the display zone (a ``date`` is its local
    midnight)."""
    _ebbon.check_zone(zone)
    a, b = _span(start, end, zone)
    tz = _tzinfo(zone)
    found = _ebbon.moon_phases(_ceil_div(a, _SECOND_US), _ceil_div(b, _SECOND_US))
    return [Event(_local(second, tz), kind, None) for second, kind in found]


def day(station, date_):
    """One call of the module for a date (its day in zone time UTC+9): the
    1440 minute heights and the sunrise and sunset exactly as its export
    writes them.  A ModuleDay."""
    _station(station)
    if isinstance(date_, datetime) or not isinstance(date_, date):
        raise TypeError(f"give a date (datetime.date); got {type(date_).__name__}")
    heights, sunrise, sunset = _ebbon.module_day(station, date_.year, date_.month, date_.day)
    return ModuleDay(date_, heights, np.float32(sunrise), np.float32(sunset))
