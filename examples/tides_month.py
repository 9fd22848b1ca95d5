#!/usr/bin/env python3
"""A month of tides at three stations, as an analyst takes them: heights at
6-minute steps as an xarray Dataset (one NetCDF file), the high and low
waters and the sunrises and sunsets as pandas tables, and a station of
one's own constants beside them.

    /usr/bin/python3 examples/tides_month.py [--month 2024-03] [--output /tmp/tides-month.nc]
"""

import argparse
import zoneinfo
from datetime import date, timedelta

import ebbon

STATIONS = ("9447130", "9444900", "9445958")  # Seattle, Port Townsend, Bremerton


def month_span(text: str) -> tuple[date, date]:
    """The first day of the month YYYY-MM and the first of the next."""
    first = date.fromisoformat(text + "-01")
    return first, (first + timedelta(days=32)).replace(day=1)


def main() -> None:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0] if __doc__ else None)
    p.add_argument("--month", default="2024-03", help="the month, YYYY-MM (default 2024-03)")
    p.add_argument("--output", default="/tmp/tides-month.nc", help="the NetCDF file to write")
    args = p.parse_args()
    start, end = month_span(args.month)
    zone = zoneinfo.ZoneInfo("America/Los_Angeles")
    stations = [ebbon.Station.lookup(key) for key in STATIONS]

    ds = ebbon.predict_dataset(stations, start, end, step=timedelta(minutes=6), zone=zone)
    ds.to_netcdf(args.output)
    daily = ds["height"].resample(time="1D").max()
    print(f"{args.output}: {ds.sizes['time']} instants x {ds.sizes['station']} stations; highest of each day:")
    print(daily.to_pandas().head().round(2).to_string())

    for st in stations:
        extremes = ebbon.extremes_frame(st, start, end, zone=zone)
        sun = ebbon.sun_frame(st, start, end, zone=zone)
        highs = extremes[extremes["kind"] == "high"]["height"]
        print(f"{st.name}: {len(extremes)} high and low waters, highest {highs.max():.2f} {st.units} at "
              f"{highs.idxmax().isoformat()}; {len(sun) // 2} sunrises and sunsets")

    # A station of constants of its own (two constituents, values for the example).
    own = ebbon.Station.from_constants("Seattle, M2 and K1 alone", stations[0].latitude, stations[0].longitude,
                                       {"M2": (3.515, 11.4), "K1": (2.738, 269.7)}, mean_level=6.64, units="ft",
                                       zone=zone)
    times, heights = ebbon.predict(own, start, end, step_minutes=timedelta(minutes=6), zone=zone)
    print(f"{own.name}: {len(heights)} heights from {heights.min():.2f} to {heights.max():.2f} {own.units}")


if __name__ == "__main__":
    main()
