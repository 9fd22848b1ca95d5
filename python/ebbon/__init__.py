"""Tide heights, high and low waters and sun events at any tide station,
from the same host library and prediction module as the command-line
program ``ebbon``, bit for bit.

>>> import ebbon
>>> st = ebbon.Station.lookup("9447130")
>>> times, heights = ebbon.predict(st, "2024-03-10T00:00Z", "2024-03-11T00:00Z")
>>> len(heights), heights.dtype
(1440, dtype('float32'))

Instants are aware ``datetime`` objects (``pandas.Timestamp`` too),
``numpy.datetime64`` values (UTC, as ``predict`` returns them) or ISO 8601
texts with an offset; a ``date`` or ``YYYY-MM-DD`` stands for local
midnight of that date in the display zone.  The display zone (``zone=``)
is an IANA name (America/New_York), ``UTC``, ``+HH:MM`` or a ``tzinfo``
that names one (``ZoneInfo``, pandas' and dateutil's zones, a fixed-offset
``timezone``); by default the station's own, else the module's UTC+9.
Steps are whole minutes, an ``int`` or a ``timedelta``.  Bad input raises
ValueError, a station that cannot be found LookupError, with the host
library's message.
"""

from __future__ import annotations

import warnings
from datetime import date, datetime, timedelta, timezone, tzinfo
from typing import TYPE_CHECKING, NamedTuple, Optional

import numpy as np
import numpy.typing as npt

from . import _ebbon, _inputs
from ._ebbon import Correction, Corrections, Station, __version__
from ._frames import extremes_frame, predict_dataset, sun_frame
from ._inputs import DateLike, Instant, StepLike, ZoneLike, as_date, iso_utc, span_us, tzinfo_of, zone_name

if TYPE_CHECKING:
    import pandas as pd

__all__ = ["Station", "StationInfo", "Event", "CurrentEvent", "ModuleDay", "Correction", "Corrections", "stations", "predict",
           "predict_series", "predict_dataset", "extremes", "extremes_frame", "mark_crossings", "current_events", "sun_events", "sun_frame",
           "moon_events", "moon_phases", "day", "__version__"]

_EPOCH = datetime(1970, 1, 1, tzinfo=timezone.utc)
_MINUTE_US = _inputs.MINUTE_US
_SECOND_US = _inputs.SECOND_US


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
    kind: str                 # "high", "low", "sunrise", "sunset", "moonrise", "moonset", "new", "first_quarter",
    #                           "full", "last_quarter"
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
    heights: npt.NDArray[np.float32]  # 1440 float32, element 60 * hour + minute (UTC+9)
    sunrise: np.float32       # minutes after 00:00 UTC+9, whole seconds as a fraction; -1440 for none
    sunset: np.float32


def stations(text: Optional[str] = None, near: Optional[tuple[float, float]] = None, kind: Optional[str] = None,
             country: Optional[str] = None) -> list[StationInfo]:
    """The stations of the harmonics files and of the tide database.

    The tide database is ``EBBON_STATIONS_DB``, else the installed one; a
    NOAA station of both is listed once, under the file's id.

    Parameters
    ----------
    text : str, optional
        Stations whose name contains it (case and accents ignored) or whose
        id or key it is; every station without it.
    near : (float, float), optional
        ``(latitude, longitude)`` in degrees: nearest first, with the distance.
    kind : {None, "reference", "offset", "current", "tide", "all"}
        "tide" is reference and offset; by default "tide" with ``near``, else
        "all".
    country : str, optional
        An ISO 3166-1 code ("GB").

    Returns
    -------
    list of StationInfo

    Raises
    ------
    ValueError
        For ``near`` off the globe or an unknown ``kind``.

    Examples
    --------
    >>> [(s.id, round(s.distance_km, 1)) for s in stations(near=(47.6, -122.3))[:2]]
    [('9447130', 3.0), ('9447110', 4.9)]
    """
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


def _station(station: object) -> None:
    if not isinstance(station, Station):
        raise TypeError(f"station: give a Station (Station.lookup or Station.from_file); got "
                        f"{type(station).__name__}")


def _zone(station: Station, zone: Optional[ZoneLike]) -> str:
    _station(station)
    return zone_name(zone if zone is not None else station.zone or _ebbon.module_zone)


def _ceil_div(a: int, b: int) -> int:
    return -(-a // b)


def _local(seconds: int, tz: tzinfo) -> datetime:
    return (_EPOCH + timedelta(seconds=seconds)).astimezone(tz)


def _minutes(station: Station, a: int, b: int, step: int) -> tuple[int, int]:
    """The first UTC minute and the count of a span's instants."""
    if a % _MINUTE_US:
        raise ValueError(f"start: {iso_utc(a)} is not on a whole minute")
    return a // _MINUTE_US, _ceil_div(b - a, step * _MINUTE_US)


def predict(station: Station, start: Instant, end: Instant, step_minutes: StepLike = 1,
            zone: Optional[ZoneLike] = None) -> tuple[npt.NDArray[np.datetime64], npt.NDArray[np.float32]]:
    """Heights at the instants start, start + step, ... before end.

    The module is called once for each of its days (UTC+9) in the span.

    Parameters
    ----------
    station : Station
    start, end : datetime, pandas.Timestamp, numpy.datetime64, str or date
        Aware datetimes, UTC ``datetime64`` values or ISO 8601 texts with an
        offset; a ``date`` or ``YYYY-MM-DD`` is local midnight in the display
        zone.  ``start`` falls on a whole minute; ``end`` is excluded.
    step_minutes : int or timedelta
        Whole minutes, at least 1.
    zone : str or tzinfo, optional
        The display zone, which gives dates their midnight: an IANA name,
        ``UTC``, ``+HH:MM`` or a tzinfo naming one; by default the station's
        own, else UTC+9.

    Returns
    -------
    times : numpy.ndarray of datetime64[m]
        The UTC instants.
    heights : numpy.ndarray of float32
        The heights, station units; at a current station the speeds, in
        ``station.units`` (knots unless looked up with ``units="m/s"`` or
        ``"cm/s"``), flood positive and ebb negative.

    Raises
    ------
    ValueError
        For an input of a form not listed, a naive datetime, a span outside
        the years 1901 to 2099, an end before the start, a start between
        minutes or a step below a minute.

    Examples
    --------
    >>> st = Station.lookup("9447130")
    >>> times, heights = predict(st, "2024-03-10T00:00Z", "2024-03-10T03:00Z", step_minutes=timedelta(hours=1))
    >>> times
    array(['2024-03-10T00:00', '2024-03-10T01:00', '2024-03-10T02:00'],
          dtype='datetime64[m]')
    >>> heights.dtype
    dtype('float32')
    """
    zone = _zone(station, zone)
    a, b = span_us(start, end, zone)
    step = _inputs.step_minutes(step_minutes, "step_minutes")
    first, count = _minutes(station, a, b, step)
    heights = _ebbon.predict_minutes(station, first, count, step)
    times = (np.arange(first, first + count * step, step, dtype=np.int64)).view("datetime64[m]")
    return times, heights


def predict_series(station: Station, start: Instant, end: Instant, step_minutes: StepLike = 1,
                   zone: Optional[ZoneLike] = None) -> pd.Series:
    """``predict`` as a pandas Series.

    Parameters
    ----------
    station, start, end, step_minutes, zone
        As ``predict`` takes them.

    Returns
    -------
    pandas.Series
        float32 heights named "height", indexed by the instants in the
        display zone; ``attrs["units"]`` the station's units.

    Raises
    ------
    ValueError
        As ``predict`` raises it.

    Examples
    --------
    >>> series = predict_series(Station.lookup("9447130"), "2024-03-10", "2024-03-11", step_minutes=60)
    >>> len(series), series.index[2]
    (23, Timestamp('2024-03-10 03:00:00-0700', tz='America/Los_Angeles'))
    """
    import pandas as pd

    zone = _zone(station, zone)
    times, heights = predict(station, start, end, step_minutes, zone)
    index = pd.DatetimeIndex(times.astype("datetime64[ns]"), name="time").tz_localize("UTC")
    series = pd.Series(heights, index=index.tz_convert(tzinfo_of(zone)), name="height")
    series.attrs["units"] = station.units
    return series


def extremes(station: Station, start: Instant, end: Instant, zone: Optional[ZoneLike] = None) -> list[Event]:
    """The high and low waters at whole minutes in [start, end), in time order.

    Parameters
    ----------
    station, start, end, zone
        As ``predict`` takes them.

    Returns
    -------
    list of Event
        Kind "high" or "low", the instant in the display zone, the module's
        float32 height at that minute.

    Raises
    ------
    ValueError
        As ``predict`` raises it.

    Examples
    --------
    >>> e = extremes(Station.lookup("9447130"), "2024-03-10", "2024-03-11")[0]
    >>> e.instant.isoformat(), e.kind, e.height
    ('2024-03-10T06:01:00-07:00', 'high', 12.280789)
    """
    zone = _zone(station, zone)
    a, b = span_us(start, end, zone)
    tz = tzinfo_of(zone)
    found = _ebbon.extremes(station, _ceil_div(a, _MINUTE_US), _ceil_div(b, _MINUTE_US))
    return [Event(_local(minute * 60, tz), kind, np.float32(height)) for minute, kind, height in found]


def current_events(station: Station, start: Instant, end: Instant, zone: Optional[ZoneLike] = None) -> list[CurrentEvent]:
    """The flood, ebb and slack of a current station in [start, end), whole seconds, in time order.

    Parameters
    ----------
    station, start, end, zone
        As ``predict`` takes them; ``station`` a current station.

    Returns
    -------
    list of CurrentEvent
        Kind "flood_begins", "max_flood", "min_flood", "ebb_begins",
        "max_ebb" or "min_ebb", the instant in the display zone, the signed
        speed in ``station.units`` and the direction in degrees true (None
        at slack or where the file gives none).

    Raises
    ------
    ValueError
        As ``predict`` raises it, or for a station that is not a current station.

    Examples
    --------
    >>> e = current_events(Station.lookup("ACT4996_1"), "2025-01-15", "2025-01-16")[0]
    >>> e.kind in ("flood_begins", "max_flood", "min_flood", "ebb_begins", "max_ebb", "min_ebb")
    True
    """
    zone = _zone(station, zone)
    a, b = span_us(start, end, zone)
    tz = tzinfo_of(zone)
    found = _ebbon.current_events(station, _ceil_div(a, _SECOND_US), _ceil_div(b, _SECOND_US))
    return [CurrentEvent(_local(second, tz), kind, speed, direction) for second, kind, speed, direction in found]


def mark_crossings(station: Station, level: float, start: Instant, end: Instant,
                   zone: Optional[ZoneLike] = None) -> list[Event]:
    """The times the tide rises through and falls through a level in [start, end), to the second.

    Within a minute the curve is taken as the cubic through its two minute
    heights with the curve's rate of change at both, as ``ebbon range
    --mark`` finds them.

    Parameters
    ----------
    station, start, end, zone
        As ``predict`` takes them.
    level : float
        The level, in the station's units.

    Returns
    -------
    list of Event
        Kind "rising" or "falling", the instant in the display zone, the
        level as float32, in time order.

    Raises
    ------
    ValueError
        As ``predict`` raises it.

    Examples
    --------
    >>> e = mark_crossings(Station.lookup("9447130"), 8.0, "2024-03-10", "2024-03-11")[0]
    >>> e.instant.isoformat(), e.kind
    ('2024-03-10T03:18:05-07:00', 'rising')
    """
    zone = _zone(station, zone)
    a, b = span_us(start, end, zone)
    tz = tzinfo_of(zone)
    found = _ebbon.mark_crossings(station, float(level), _ceil_div(a, _MINUTE_US), _ceil_div(b, _MINUTE_US))
    return [Event(_local(second, tz), kind, np.float32(level)) for second, kind in found]


def sun_events(station: Station, start: Instant, end: Instant, zone: Optional[ZoneLike] = None) -> list[Event]:
    """The sunrises and sunsets in [start, end), whole seconds, in time order.

    They are those of the display zone's local days, as the command-line
    host lists them.

    Parameters
    ----------
    station, start, end, zone
        As ``predict`` takes them.

    Returns
    -------
    list of Event
        Kind "sunrise" or "sunset", the instant in the display zone, height
        None.

    Raises
    ------
    ValueError
        As ``predict`` raises it.

    Examples
    --------
    >>> [(e.instant.isoformat(), e.kind) for e in sun_events(Station.lookup("9447130"), "2024-03-10",
    ...                                                      "2024-03-11", zone="UTC")][:1]
    [('2024-03-10T02:07:35+00:00', 'sunset')]
    """
    zone = _zone(station, zone)
    a, b = span_us(start, end, zone)
    tz = tzinfo_of(zone)
    found = _ebbon.sun_events(station, zone, _ceil_div(a, _SECOND_US), _ceil_div(b, _SECOND_US))
    return [Event(_local(second, tz), kind, None) for second, kind in found]


def moon_events(station: Station, start: Instant, end: Instant, zone: Optional[ZoneLike] = None) -> list[Event]:
    """The moonrises, moonsets and principal phases in [start, end), in time order.

    They are those of the display zone's local days at the station, as the
    command-line host lists them (``ebbon range --events``), each at the
    second that holds its instant.

    Parameters
    ----------
    station, start, end, zone
        As ``predict`` takes them.

    Returns
    -------
    list of Event
        Kind "moonrise", "moonset", "new", "first_quarter", "full" or
        "last_quarter", the instant in the display zone, height None.

    Raises
    ------
    ValueError
        As ``predict`` raises it.

    Examples
    --------
    >>> [(e.instant.isoformat(), e.kind) for e in moon_events(Station.lookup("9447130"), "2025-01-13",
    ...                                                       "2025-01-14")]
    [('2025-01-13T08:19:19-08:00', 'moonset'), ('2025-01-13T14:27:03-08:00', 'full'), ('2025-01-13T16:20:28-08:00', 'moonrise')]
    """
    zone = _zone(station, zone)
    a, b = span_us(start, end, zone)
    tz = tzinfo_of(zone)
    found = _ebbon.moon_events(station, zone, _ceil_div(a, _SECOND_US), _ceil_div(b, _SECOND_US))
    return [Event(_local(second, tz), kind, None) for second, kind in found]


def moon_phases(start: Instant, end: Instant, zone: ZoneLike = "UTC") -> list[Event]:
    """The new moons, first quarters, full moons and last quarters in [start, end).

    Parameters
    ----------
    start, end
        As ``predict`` takes them.
    zone : str or tzinfo
        The display zone; UTC by default.

    Returns
    -------
    list of Event
        Kind "new", "first_quarter", "full" or "last_quarter", to the second
        that holds the instant, in the display zone, in time order.

    Raises
    ------
    ValueError
        As ``predict`` raises it.

    Examples
    --------
    >>> [(e.instant.isoformat(), e.kind) for e in moon_phases("2024-03-01", "2024-03-15")]
    [('2024-03-03T15:23:36+00:00', 'last_quarter'), ('2024-03-10T09:00:24+00:00', 'new')]
    """
    zone = zone_name(zone)
    a, b = span_us(start, end, zone)
    tz = tzinfo_of(zone)
    found = _ebbon.moon_phases(_ceil_div(a, _SECOND_US), _ceil_div(b, _SECOND_US))
    return [Event(_local(second, tz), kind, None) for second, kind in found]


def day(station: Station, date: Optional[DateLike] = None, *, date_: Optional[DateLike] = None) -> ModuleDay:
    """One call of the module for a date: its day in zone time UTC+9.

    Parameters
    ----------
    station : Station
        A reference station; its ``amplitudes`` and ``phase_lags`` are the
        module's inputs (the module's method, whatever method the lookup had).
    date : datetime.date or str
        The date, a ``date`` or ``YYYY-MM-DD``.  The old keyword ``date_``
        still works, with a DeprecationWarning.

    Returns
    -------
    ModuleDay
        The 1,440 minute heights and the sunrise and sunset exactly as the
        module's export writes them.

    Raises
    ------
    ValueError
        For an offset station, which has no constants of its own, or a date
        that is not one of 1901 to 2099.

    Examples
    --------
    >>> d = day(Station.lookup("9447130"), "2024-03-10")
    >>> d.heights.shape, d.sunrise, d.sunset
    ((1440,), 1410.6167, 667.5833)
    """
    _station(station)
    if date_ is not None:
        if date is not None:
            raise TypeError("day: give date, not both date and date_")
        warnings.warn("day(): the keyword date_ is now date", DeprecationWarning, stacklevel=2)
        date = date_
    if date is None:
        raise TypeError("day() needs a date")
    d = as_date(date)
    heights, sunrise, sunset = _ebbon.module_day(station, d.year, d.month, d.day)
    return ModuleDay(d, heights, np.float32(sunrise), np.float32(sunset))
