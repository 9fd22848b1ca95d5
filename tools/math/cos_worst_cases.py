#!/usr/bin/env python3
"""Doubles closest to multiples of pi/2, the hardest inputs of the argument
reduction, written to tests/math/cos_worst_cases.txt; with the argument
"pi", the doubles closest to multiples of pi, where the sine is nearest
zero, for tests/math/sin_worst_cases.txt.

For each binade [2^e, 2^(e+1)) the doubles are x = m * 2^(e-52) with m in
[2^52, 2^53), and x is close to a multiple of pi/2 when m*a is close to an
integer, a = 2^(e-52) * 2/pi (2^(e-52) / pi with "pi").  Such m come
from the continued fraction of a: the convergent denominators q_k and
small combinations i*q_k + j*q_(k-1) give the smallest distances.
Every candidate in range is measured exactly and the two closest per
binade are kept, for e from -1 to 1023.  Needs mpmath; takes about a minute.

Usage: python3 tools/math/cos_worst_cases.py > tests/math/cos_worst_cases.txt
       python3 tools/math/cos_worst_cases.py pi > tests/math/sin_worst_cases.txt

Each file's second section, the kernel's largest measured errors, comes
from tools/math/cos_error_scan.cpp (ebbon_cos_error_scan, with
EBBON_SCAN_KERNEL=sin for the sine); keep it when the first is written
afresh.
"""
import struct
import sys
from mpmath import mp, mpf, floor, nint, fabs, log, ldexp

mp.prec = 1400
BY_PI = len(sys.argv) > 1 and sys.argv[1] == "pi"
PERIOD = mp.pi if BY_PI else mp.pi / 2    # the multiples sought
PERIOD_NAME = "pi" if BY_PI else "pi/2"
INVERSE = 1 / PERIOD


def convergents(a, qmax):
    """Denominators of the continued fraction convergents of a, up to qmax."""
    qs = [0, 1]
    x = a - floor(a)
    while qs[-1] <= qmax and x != 0:
        x = 1 / x
        t = int(floor(x))
        x -= t
        qs.append(t * qs[-1] + qs[-2])
    return qs[1:]


def bits(d):
    return struct.unpack("<Q", struct.pack("<d", d))[0]


print(f"# x (hex bits), x, log2 of |x - n*{PERIOD_NAME}|: the two doubles nearest a multiple")
print(f"# of {PERIOD_NAME} in each binade 2^-1 .. 2^1023 (tools/math/cos_worst_cases.py"
      + (" pi)" if BY_PI else ")"))
lo, hi = 2 ** 52, 2 ** 53
for e in range(-1, 1024):
    a = ldexp(INVERSE, e - 52)
    frac = a - floor(a)
    qs = convergents(frac, hi)
    cands = set()
    for k in range(1, len(qs)):
        for i in range(-8, 9):
            for j in range(-8, 9):
                m0 = i * qs[k] + j * qs[k - 1]
                if m0 <= 0:
                    continue
                # multiples of the combination that land in [2^52, 2^53)
                c = max(1, lo // m0)
                for cc in (c, c + 1):
                    m = cc * m0
                    if lo <= m < hi:
                        cands.add(m)
    scored = []
    for m in cands:
        y = m * frac
        d = fabs(y - nint(y))
        scored.append((d, m))
    scored.sort()
    for d, m in scored[:2]:
        x = float(ldexp(mpf(m), e - 52))
        r = d * PERIOD
        print(f"0x{bits(x):016x} {x!r} {float(log(r, 2)):.2f}")
