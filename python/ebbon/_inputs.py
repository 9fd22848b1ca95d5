"""The instants, dates, zones and steps the package's functions take, turned
into what the extension takes: UTC microseconds since 1970, zone names and
whole minutes.

Instants are aware ``datetime`` objects (``pandas.Timestamp`` among them),
``numpy.datetime64`` values (UTC, as ``predict`` returns them) and ISO 8601
texts with an offset (``2024-05-01T06:00Z``, ``...+02:00``); a
``datetime.date`` or a text ``YYYY-MM-DD`` is local midnight of that date in
the display zone.  Zones are an IANA name, ``UTC`` or ``+HH:MM``, a
``tzinfo`` that carries an IANA key (``zoneinfo.ZoneInfo``, pytz's and
dateutil's zones as pandas holds them) or one of a fixed offset of whole
minutes (``datetime.timezone``).  Steps are whole minutes: an ``int`` or a
``timedelta``.  Anything else is a ``ValueError`` that says what is taken.
"""

from __future__ import annotations

import functools
import operator
import re
import zoneinfo
from datetime import date, datetime, timedelta, timezone, tzinfo
from typing import Union

import numpy as np

from . import _ebbon

#: What a function takes for an instant: see the module's text.
Instant = Union[datetime, date, str, np.datetime64]
#: What a function takes for a date.
DateLike = Union[date, str]
#: What a function takes for a zone.
ZoneLike = Union[str, tzinfo]
#: What a function takes for a step.
StepLike = Union[int, timedelta]

MINUTE_US = 60_000_000
SECOND_US = 1_000_000
_EPOCH = datetime(1970, 1, 1, tzinfo=timezone.utc)
_DATE = re.compile(r"\d{4}-\d{2}-\d{2}")
_INSTANTS = ("an aware datetime or pandas.Timestamp, a numpy.datetime64 (UTC), an ISO 8601 text with an offset "
             "(2024-05-01T06:00Z), or a date or YYYY-MM-DD (local midnight)")
_ZONES = ("an IANA name (Europe/London), UTC, +HH:MM, a tzinfo with an IANA key (zoneinfo.ZoneInfo, pandas' "
          "and dateutil's zones) or a fixed-offset datetime.timezone")


def zone_name(value: ZoneLike) -> str:
    """The zone's name as the host library takes it.

    Parameters
    ----------
    value : str or tzinfo
        An IANA name, ``UTC`` or ``+HH:MM``; a ``tzinfo`` carrying an IANA key
        (``ZoneInfo``, pytz's ``.zone``, dateutil's zone file), UTC, or a
        fixed offset of whole minutes.

    Returns
    -------
    str
        The IANA name, ``UTC`` or ``+HH:MM``.

    Raises
    ------
    ValueError
        For a zone the host library does not know, or a ``tzinfo`` that names
        no IANA zone and has no fixed offset.

    Examples
    --------
    >>> import zoneinfo
    >>> from datetime import timedelta, timezone
    >>> zone_name(zoneinfo.ZoneInfo("Europe/London")), zone_name(timezone(timedelta(hours=-3, minutes=-30)))
    ('Europe/London', '-03:30')
    """
    if isinstance(value, str):
        name = value
    elif isinstance(value, tzinfo):
        name = _tzinfo_name(value)
    else:
        raise ValueError(f"zone: give {_ZONES}; got {type(value).__name__}")
    _ebbon.check_zone(name)
    return name


def _tzinfo_name(tz: tzinfo) -> str:
    key = getattr(tz, "key", None) or getattr(tz, "zone", None)  # ZoneInfo; pytz
    filename = getattr(tz, "_filename", None)  # dateutil: the zone file's path or name
    if not key and isinstance(filename, str) and not filename.startswith("<"):
        key = filename.split("zoneinfo/", 1)[-1]
    if isinstance(key, str) and key:
        return "UTC" if key in ("UTC", "Etc/UTC") else key
    try:
        offset = tz.utcoffset(None)
    except Exception:  # a zone that needs an instant
        offset = None
    if offset is None:
        raise ValueError(f"zone: {tz!r} names no IANA zone and has no fixed offset; give {_ZONES}")
    minutes, rest = divmod(offset, timedelta(minutes=1))
    if rest:
        raise ValueError(f"zone: {tz!r} is {offset} from UTC, not a whole number of minutes")
    if minutes == 0:
        return "UTC"
    return f"{'-' if minutes < 0 else '+'}{abs(minutes) // 60:02}:{abs(minutes) % 60:02}"


@functools.lru_cache(maxsize=64)
def tzinfo_of(zone: str) -> tzinfo:
    """The ``tzinfo`` of a zone's name (the host's zone names are IANA names,
    ``UTC`` and ``±HH:MM``)."""
    if zone == "UTC":
        return timezone.utc
    if zone[:1] in "+-":
        minutes = int(zone[1:3]) * 60 + int(zone[4:6])
        return timezone(timedelta(minutes=-minutes if zone[0] == "-" else minutes))
    return zoneinfo.ZoneInfo(zone)


@functools.lru_cache(maxsize=64)
def _bounds(zone: str) -> tuple[int, int]:
    """UTC microseconds of the first and the end of the local days 1901 to
    2099 in the zone."""
    first = _ebbon.local_midnight(zone, _ebbon.first_year, 1, 1)
    end = _ebbon.local_midnight(zone, _ebbon.last_year + 1, 1, 1)
    return first * MINUTE_US, end * MINUTE_US


def iso_utc(us: int) -> str:
    """UTC microseconds since 1970 as ISO 8601 (``...Z``)."""
    return (_EPOCH + timedelta(microseconds=us)).isoformat().replace("+00:00", "Z")


def as_date(value: object, what: str = "date") -> date:
    """A ``datetime.date`` of a ``date`` (not a ``datetime``) or a text
    ``YYYY-MM-DD``.

    >>> as_date("2024-03-10")
    datetime.date(2024, 3, 10)
    """
    if isinstance(value, str) and _DATE.fullmatch(value):
        try:
            return date.fromisoformat(value)
        except ValueError:
            raise ValueError(f"{what}: {value!r} is not a calendar date") from None
    if isinstance(value, date) and not isinstance(value, datetime):
        return value
    raise ValueError(f"{what}: give a datetime.date or a text YYYY-MM-DD; got {_shown(value)}")


def _shown(value: object) -> str:
    text = repr(value)
    return f"{type(value).__name__} {text if len(text) <= 60 else text[:57] + '...'}"


def instant_us(value: object, what: str, zone: str) -> int:
    """UTC microseconds since 1970 of an instant, or of local midnight in
    ``zone`` of a date; it lies in the local days of the years 1901 to 2099
    in ``zone``, or at their end, as the dates of ``ebbon`` do.

    >>> instant_us("2024-05-01T09:00+09:00", "start", "UTC") == instant_us(np.datetime64("2024-05-01T00:00"),
    ...                                                                    "start", "UTC")
    True
    """
    if isinstance(value, str):
        if _DATE.fullmatch(value):
            value = as_date(value, what)
        else:
            try:
                value = datetime.fromisoformat(value)
            except ValueError:
                raise ValueError(f"{what}: {value!r} is not ISO 8601; give {_INSTANTS}") from None
            if value.tzinfo is None:
                raise ValueError(f"{what}: {value.isoformat()} has no offset; add one (Z, +HH:MM)")
    if isinstance(value, datetime):
        if value != value:  # pandas.NaT
            raise ValueError(f"{what}: NaT is not an instant")
        if value.tzinfo is None or value.utcoffset() is None:
            raise ValueError(f"{what}: {value.isoformat()} is a naive datetime; give one with a time zone "
                             "(tzinfo=...)")
        nanoseconds = getattr(value, "nanosecond", 0)  # pandas.Timestamp
        if nanoseconds:
            raise ValueError(f"{what}: {value.isoformat()} is not on a whole microsecond")
        d = value - _EPOCH
        us = (d.days * 86400 + d.seconds) * SECOND_US + d.microseconds
        shown = value.isoformat()
    elif isinstance(value, date):
        # 1901-01-01 to 2099-12-31, or 2100-01-01, the end of the last day.
        return int(_ebbon.local_midnight(zone, value.year, value.month, value.day)) * MINUTE_US
    elif isinstance(value, np.datetime64):
        if np.isnat(value):
            raise ValueError(f"{what}: NaT is not an instant")
        exact = value.astype("datetime64[us]")
        if exact != value:
            raise ValueError(f"{what}: {value} is not on a whole microsecond")
        us = int(exact.astype(np.int64))
        shown = iso_utc(us)
    else:
        raise ValueError(f"{what}: give {_INSTANTS}; got {_shown(value)}")
    first, end = _bounds(zone)
    if not first <= us <= end:
        tz = tzinfo_of(zone)
        raise ValueError(f"{what}: {shown} lies outside the years {_ebbon.first_year} to {_ebbon.last_year} in "
                         f"{zone} ({(_EPOCH + timedelta(microseconds=first)).astimezone(tz).isoformat()} to "
                         f"{(_EPOCH + timedelta(microseconds=end)).astimezone(tz).isoformat()})")
    return us


def span_us(start: object, end: object, zone: str) -> tuple[int, int]:
    """UTC microseconds of ``start`` and ``end``, ``end`` not before ``start``."""
    a, b = instant_us(start, "start", zone), instant_us(end, "end", zone)
    if b < a:
        raise ValueError(f"end {iso_utc(b)} comes before start {iso_utc(a)}")
    return a, b


def step_minutes(value: object, what: str = "step") -> int:
    """Whole minutes, at least 1, of an ``int`` or a ``timedelta``.

    >>> step_minutes(timedelta(hours=1)), step_minutes(6)
    (60, 6)
    """
    if isinstance(value, np.timedelta64):
        us = value.astype("timedelta64[us]")
        if np.isnat(value) or us != value:
            raise ValueError(f"{what}: {value} is not a whole number of minutes")
        value = timedelta(microseconds=int(us.astype(np.int64)))
    if isinstance(value, timedelta):
        minutes, rest = divmod(value, timedelta(minutes=1))
        nanoseconds: int = getattr(value, "nanoseconds", 0)  # pandas.Timedelta
        if rest or nanoseconds:
            raise ValueError(f"{what}: {value} is not a whole number of minutes")
    elif isinstance(value, bool):
        raise ValueError(f"{what}: give whole minutes as an int or a timedelta; got bool {value}")
    else:
        try:
            minutes = operator.index(value)  # type: ignore[arg-type]
        except TypeError:
            raise ValueError(f"{what}: give whole minutes as an int or a timedelta; got {_shown(value)}") from None
    if minutes < 1:
        raise ValueError(f"{what}: {minutes} is not a whole number of minutes of at least 1")
    return int(minutes)
