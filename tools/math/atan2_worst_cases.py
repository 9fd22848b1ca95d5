#!/usr/bin/env python3
"""Pairs (y, x) of doubles whose atan2 lies nearest a rounding midpoint,
the hardest inputs for a correctly rounded result, written to
tests/math/atan2_worst_cases.txt.

atan2_kernel adds one of 0, pi/2 and pi to +-atan(t), t = min/max of |y|
and |x|, so the result lands in one of four octants: [0, pi/4] (|y| <= x),
[pi/4, pi/2] (|y| > x > 0), [pi/2, 3pi/4] (|y| > -x > 0), [3pi/4, pi]
(|y| <= -x).  For each octant the tool draws pairs of doubles with the
ratio t log-uniform in [2^-40, 1] (half of them with x = 1, so that t is a
double itself, half with both operands random), measures atan2 to 160
bits, and keeps the pairs whose exact result lies closest to the midpoint
between two doubles.  A fixed seed makes the file reproducible.  Needs
mpmath; takes a few minutes.

Usage: python3 tools/math/atan2_worst_cases.py [pairs per octant] \\
           > tests/math/atan2_worst_cases.txt
"""
import random
import struct
import sys
from mpmath import mp, mpf, atan2, frexp, ldexp, floor, fabs, log

mp.prec = 160
DRAWS = int(sys.argv[1]) if len(sys.argv) > 1 else 250000
KEEP = 128


def bits(d):
    return struct.unpack("<Q", struct.pack("<d", d))[0]


def midpoint_distance(r):
    """Distance of r > 0 from the nearest midpoint of doubles, in ulps."""
    m, e = frexp(r)             # r = m 2^e, m in [0.5, 1)
    s = ldexp(m, 53)            # r in ulps of r
    return fabs(s - floor(s) - mpf(1) / 2)


def draw(rng):
    """A ratio t in [2^-40, 1] and a pair (a, b) of positive doubles, a <= b."""
    t = 2.0 ** rng.uniform(-40.0, 0.0)
    if rng.random() < 0.5:
        return t, 1.0
    b = 2.0 ** rng.uniform(-20.0, 20.0)
    a = t * b
    return (a, b) if a <= b else (b, a)


def octant_pair(octant, a, b):
    """(y, x) with |y|, |x| from a <= b placing atan2 in the octant."""
    return [(a, b), (b, a), (b, -a), (a, -b)][octant]


rng = random.Random(20261220)
print("# y (hex bits), x (hex bits), y, x, log2 of the distance of atan2(y, x) from the")
print(f"# nearest rounding midpoint in ulps: the {KEEP} closest of {DRAWS} draws in each")
print("# octant (tools/math/atan2_worst_cases.py)")
for octant in range(4):
    scored = []
    for _ in range(DRAWS):
        a, b = draw(rng)
        y, x = octant_pair(octant, a, b)
        d = midpoint_distance(atan2(mpf(y), mpf(x)))
        scored.append((d, y, x))
    scored.sort()
    for d, y, x in scored[:KEEP]:
        print(f"0x{bits(y):016x} 0x{bits(x):016x} {y!r} {x!r} {float(log(d, 2)) if d > 0 else -999:.2f}")
