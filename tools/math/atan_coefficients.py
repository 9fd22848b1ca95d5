#!/usr/bin/env python3
"""Constants of the arc tangent kernel of src/math/arctangent.cpp.

    atan(d) ~ d + d^3 (Q0 + Q1 z + ... + Q4 z^4),  z = d^2,  |d| <= 1/32

(the reduced argument d = (t - c) / (1 + t c) with c = i/16 the multiple
of 1/16 nearest t in [0, 1]).  A Remez exchange on z in [0, 2^-10]
minimises the relative error of atan(d); the first coefficient is fixed
to its nearest double and the rest re-optimised around it.  Also prints
atan(i/16) for i = 1 .. 16 as double-doubles (hi rounded to nearest, lo
the rest rounded to nearest) and the multiples of pi the kernel adds.
Needs mpmath; takes about a minute.  (Degree 5 gains nothing: the
system is too ill-conditioned on so short an interval.)

Usage: python3 tools/math/atan_coefficients.py [degree in z]
"""
import sys
from mpmath import mp, mpf, atan, sqrt, fabs, log

from remez import bits, measured, remez_fixed, to_double

mp.dps = 80
ZMAX = mpf(1) / 1024       # (1/32)^2
DEG = int(sys.argv[1]) if len(sys.argv) > 1 else 4


def g_atan(z):             # (atan(sqrt z) - sqrt z) / z^(3/2) as a series
    s, k = mpf(0), 1
    while True:
        term = (-1) ** k * z ** (k - 1) / (2 * k + 1)
        s += term
        if fabs(term) < mpf(10) ** (-75):
            return s
        k += 1


def w_atan(z):             # relative error of atan: d^3 / atan d times it
    if z == 0:
        return mpf(0)
    d = sqrt(z)
    return z * d / atan(d)


def hexfloat(d):
    return float.hex(d)


def show(name, d):
    print(f"  {name} = {d!r:>24}  0x{bits(d):016x}  {hexfloat(d)}")


c, e = remez_fixed(g_atan, w_atan, mpf(0), ZMAX, DEG, 1)
e2 = measured(g_atan, w_atan, c, mpf(0), ZMAX)
print(f"Q: minimax error 2^{float(log(e, 2)):.2f}, "
      f"with double coefficients 2^{float(log(e2, 2)):.2f} (relative)")
for k, a in enumerate(c):
    show(f"Q{k}", to_double(a))

print("atan(i/16) = hi + lo:")
for i in range(1, 17):
    v = atan(mpf(i) / 16)
    hi = to_double(v)
    lo = to_double(v - mpf(hi))
    print(f"  {i:2d} hi {hi!r:>22} {hexfloat(hi):>22}   lo {lo!r:>24} {hexfloat(lo):>23}")

print("multiples of pi:")
for name, v in (("pi", mp.pi), ("pi/2", mp.pi / 2), ("pi/4", mp.pi / 4), ("3pi/4", 3 * mp.pi / 4)):
    hi = to_double(v)
    lo = to_double(v - mpf(hi))
    show(f"{name} hi", hi)
    show(f"{name} lo", lo)
