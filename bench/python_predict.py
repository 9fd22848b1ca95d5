#!/usr/bin/env python3
"""What the Python layer adds to the module: one station-year of minute
heights through ``ebbon.predict``, against the module's own time for the
same days and against the command-line host writing the same work as CSV.

    /usr/bin/python3 bench/python_predict.py [--station 9447130] [--year 2025] [--cli build/linux/cli/ebbon]

Each figure is the fastest of --rounds runs (default 7).  The module's own
time is its 365 or 366 calls, one for each module day (UTC+9) of the year,
through the extension's own call of it (what ``ebbon.day`` calls); ``predict`` with ``method="module"`` does that same
work and stitches the minutes of the UTC year from it, so the difference is
the layer's cost (argument conversion, the stitching, the time axis).  The
file method (the default) adds the host's own work per constituent.
"""

import argparse
import subprocess
import time
import warnings
from datetime import date, datetime, timedelta, timezone
from typing import Callable

import ebbon
import ebbon._ebbon


def fastest(rounds: int, work: Callable[[], object]) -> float:
    best = float("inf")
    for _ in range(rounds):
        t0 = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - t0)
    return best


def main() -> None:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0] if __doc__ else None)
    p.add_argument("--station", default="9447130")
    p.add_argument("--year", type=int, default=2025)
    p.add_argument("--rounds", type=int, default=7)
    p.add_argument("--cli", default="build/linux/cli/ebbon", help="the command-line host, for its CSV")
    args = p.parse_args()
    warnings.simplefilter("ignore", UserWarning)
    year = args.year
    start = datetime(year, 1, 1, tzinfo=timezone.utc)
    end = datetime(year + 1, 1, 1, tzinfo=timezone.utc)
    # The module days whose minutes the UTC year holds: 00:00 UTC is 09:00
    # of the module's day, so from the year's first date to its last.
    days = [date(year, 1, 1) + timedelta(days=k) for k in range((date(year + 1, 1, 1) - date(year, 1, 1)).days + 1)]

    rows = []
    module = ebbon.Station.lookup(args.station, method="module")
    calls = [(module, d.year, d.month, d.day) for d in days]
    rows.append(("the module's calls", fastest(args.rounds, lambda: [ebbon._ebbon.module_day(*c) for c in calls])))
    first = int(start.timestamp()) // 60
    minutes = int((end - start).total_seconds()) // 60
    rows.append(("the extension's stitching alone (method module)", fastest(args.rounds, lambda: ebbon._ebbon.predict_minutes(
        module, first, minutes, 1))))
    rows.append(('predict, method="module"', fastest(args.rounds, lambda: ebbon.predict(module, start, end))))
    rows.append(('predict, method="file"', fastest(args.rounds, lambda: ebbon.predict(
        ebbon.Station.lookup(args.station), start, end))))
    cli = [args.cli, "range", "--station", args.station, "--from", f"{year}-01-01", "--to", f"{year}-12-31",
           "--zone", "UTC", "--step", "1", "--format", "csv"]
    for method in ("module", "file"):
        rows.append((f"CLI CSV, --method {method}", fastest(args.rounds, lambda: subprocess.run(
            cli + ["--method", method], stdout=subprocess.DEVNULL, check=True))))
    base = rows[0][1]
    print(f"| {args.station}, {year}, {len(days)} module days | ms | against the module's calls |")
    print("|---|--:|--:|")
    for what, seconds in rows:
        print(f"| {what} | {seconds * 1e3:.1f} | {seconds / base:.2f} |")


if __name__ == "__main__":
    main()
