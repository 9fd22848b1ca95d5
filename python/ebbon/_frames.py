"""Predictions as the tables of pandas and xarray: heights of many stations
as an ``xarray.Dataset``, high and low waters and sun events as pandas
``DataFrame`` objects indexed by zone-aware instants.  pandas and xarray are
imported only when these are called."""

from __future__ import annotations

from collections.abc import Iterable
from typing import TYPE_CHECKING, Optional

import numpy as np
import numpy.typing as npt

from . import _ebbon, _inputs
from ._ebbon import Station
from ._inputs import Instant, StepLike, ZoneLike

if TYPE_CHECKING:
    import pandas as pd
    import xarray as xr


def predict_dataset(stations: Iterable[Station], start: Instant, end: Instant, step: StepLike = 1,
                    zone: ZoneLike = "UTC") -> xr.Dataset:
    """Heights of several stations on one time axis, as an xarray Dataset.

    Parameters
    ----------
    stations : iterable of Station
        Stations of the same units, each once.
    start, end
        As ``predict`` takes them; the span is the same for every station.
    step : int or timedelta
        Whole minutes, at least 1.
    zone : str or tzinfo
        The zone whose midnight a date means (one for all stations); UTC by
        default.

    Returns
    -------
    xarray.Dataset
        ``height(time, station)``, float32 in the stations' units; ``time``
        UTC ``datetime64[ns]``; coordinates ``station`` (the id, else the
        name), ``name``, ``latitude`` and ``longitude`` along ``station``;
        attributes ``units``, ``datum`` and ``method`` (the heights method)
        where all stations share them, else ``datum`` and ``method``
        coordinates along ``station``.  Ready for ``to_netcdf``.

    Raises
    ------
    ValueError
        For no stations, a station given twice, stations of other units, or
        the inputs ``predict`` refuses.

    Examples
    --------
    >>> import ebbon
    >>> stations = [ebbon.Station.lookup(i) for i in ("9447130", "9444900")]
    >>> ds = ebbon.predict_dataset(stations, "2024-03-10", "2024-03-11", step=60)
    >>> ds["height"].dims, ds.sizes["time"], list(ds["station"].values), ds.attrs["units"]
    (('time', 'station'), 24, ['9447130', '9444900'], 'ft')
    """
    import xarray as xr

    from . import predict

    stations = list(stations)
    if not stations:
        raise ValueError("stations: give at least one Station")
    for st in stations:
        if not isinstance(st, Station):
            raise TypeError(f"stations: give Station objects; got {type(st).__name__}")
    ids = [st.id or st.name for st in stations]
    twice = sorted({i for i in ids if ids.count(i) > 1})
    if twice:
        raise ValueError(f"stations: {', '.join(twice)} given more than once")
    units = {st.units for st in stations}
    if len(units) > 1:
        raise ValueError(f"stations: heights in {', '.join(sorted(units))}; give one unit (Station.lookup(..., "
                         "units=...))")
    zone = _inputs.zone_name(zone)
    step_minutes = _inputs.step_minutes(step)
    times = None
    height = None
    for k, st in enumerate(stations):
        t, h = predict(st, start, end, step_minutes, zone)
        if height is None:
            times = t
            height = np.empty((len(h), len(stations)), dtype=np.float32)
        height[:, k] = h
    assert times is not None
    coords = {"time": ("time", times.astype("datetime64[ns]")), "station": ("station", ids),
              "name": ("station", [st.name for st in stations]),
              "latitude": ("station", np.array([st.latitude for st in stations]), {"units": "degrees_north"}),
              "longitude": ("station", np.array([st.longitude for st in stations]), {"units": "degrees_east"})}
    attrs = {"units": units.pop(), "source": f"ebbon {_ebbon.__version__}"}
    for key, values in (("datum", [st.datum or "" for st in stations]),
                        ("method", [st.heights_method for st in stations])):
        if len(set(values)) == 1:
            attrs[key] = values[0]
        else:
            coords[key] = ("station", values)
    height_attrs = {"units": attrs["units"], "long_name": "predicted tide height"}
    return xr.Dataset({"height": (("time", "station"), height, height_attrs)}, coords=coords, attrs=attrs)


def _frame(seconds: npt.NDArray[np.int64], zone: str, columns: dict[str, object]) -> pd.DataFrame:
    import pandas as pd

    index = pd.DatetimeIndex(seconds.astype("datetime64[s]").astype("datetime64[ns]"), name="time")
    return pd.DataFrame(columns, index=index.tz_localize("UTC").tz_convert(_inputs.tzinfo_of(zone)))


def extremes_frame(station: Station, start: Instant, end: Instant,
                   zone: Optional[ZoneLike] = None) -> pd.DataFrame:
    """``extremes`` as a pandas DataFrame.

    Parameters
    ----------
    station, start, end, zone
        As ``predict`` takes them.

    Returns
    -------
    pandas.DataFrame
        Columns ``kind`` ("high" or "low") and ``height`` (float32, station
        units), indexed by the instants in the display zone.

    Raises
    ------
    ValueError
        As ``predict`` raises it.

    Examples
    --------
    >>> import ebbon
    >>> ebbon.extremes_frame(ebbon.Station.lookup("9447130"), "2024-03-10", "2024-03-11").head(2)
                               kind     height
    time
    2024-03-10 06:01:00-07:00  high  12.280789
    2024-03-10 11:57:00-07:00   low   3.444430
    """
    from . import _ceil_div, _zone

    zone = _zone(station, zone)
    a, b = _inputs.span_us(start, end, zone)
    found = _ebbon.extremes(station, _ceil_div(a, _inputs.MINUTE_US), _ceil_div(b, _inputs.MINUTE_US))
    minutes = np.array([m for m, _, _ in found], dtype=np.int64)
    return _frame(minutes * 60, zone, {"kind": [k for _, k, _ in found],
                                       "height": np.array([h for _, _, h in found], dtype=np.float32)})


def sun_frame(station: Station, start: Instant, end: Instant, zone: Optional[ZoneLike] = None) -> pd.DataFrame:
    """``sun_events`` as a pandas DataFrame.

    Parameters
    ----------
    station, start, end, zone
        As ``predict`` takes them.

    Returns
    -------
    pandas.DataFrame
        Column ``kind`` ("sunrise" or "sunset"), indexed by the instants (whole
        seconds) in the display zone.

    Raises
    ------
    ValueError
        As ``predict`` raises it.

    Examples
    --------
    >>> import ebbon
    >>> ebbon.sun_frame(ebbon.Station.lookup("9447130"), "2024-03-10", "2024-03-11")
                                  kind
    time
    2024-03-10 07:30:37-07:00  sunrise
    2024-03-10 19:09:03-07:00   sunset
    """
    from . import _ceil_div, _zone

    zone = _zone(station, zone)
    a, b = _inputs.span_us(start, end, zone)
    found = _ebbon.sun_events(station, zone, _ceil_div(a, _inputs.SECOND_US), _ceil_div(b, _inputs.SECOND_US))
    return _frame(np.array([s for s, _ in found], dtype=np.int64), zone, {"kind": [k for _, k in found]})
