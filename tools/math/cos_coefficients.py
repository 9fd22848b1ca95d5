#!/usr/bin/env python3
"""Minimax coefficients of the two polynomial kernels of src/math/cosine.

    cos(x) ~ 1 - x^2/2 + x^4 (C1 + C2 z + ... + C6 z^5),  z = x^2
    sin(x) ~ x + x^3 (S1 + S2 z + ... + S6 z^5)

on |x| <= R (a little above pi/4, since the reduced argument may exceed pi/4
by a few units in its last place).  A Remez exchange on z in [0, R^2]
minimises the absolute error of the cosine and the relative error of the
sine.  The first two coefficients are fixed one at a time to their
nearest doubles and the rest re-optimised around them; the error of the
polynomial with all coefficients rounded to double is then measured on a
dense grid.  Needs mpmath.

Usage: python3 tools/math/cos_coefficients.py [cos degree [sin degree]]
(degrees in z; 5 and 5 give the six coefficients of each kernel)
"""
import sys
from mpmath import mp, mpf, sin, sqrt, factorial, fabs, log

from remez import bits, measured, remez_fixed, to_double

mp.dps = 80
R = mpf("0.7854")          # pi/4 = 0.785398..., plus margin
ZMAX = R * R
DEG_COS = int(sys.argv[1]) if len(sys.argv) > 1 else 5   # degree in z
DEG_SIN = int(sys.argv[2]) if len(sys.argv) > 2 else 5


def g_cos(z):              # (cos(sqrt z) - 1 + z/2) / z^2 as a series
    s, k, term = mpf(0), 2, None
    while True:
        term = (-1) ** k * z ** (k - 2) / factorial(2 * k)
        s += term
        if fabs(term) < mpf(10) ** (-70):
            return s
        k += 1


def g_sin(z):              # (sin(sqrt z)/sqrt z - 1) / z as a series
    s, k = mpf(0), 1
    while True:
        term = (-1) ** k * z ** (k - 1) / factorial(2 * k + 1)
        s += term
        if fabs(term) < mpf(10) ** (-70):
            return s
        k += 1


def w_cos(z):              # absolute error of cos: x^4 times the error of P
    return z * z


def w_sin(z):              # relative error of sin: x^3 / sin x times it
    if z == 0:
        return mpf(0)
    x = sqrt(z)
    return z * x / sin(x)


for name, g, w, deg in (("C", g_cos, w_cos, DEG_COS), ("S", g_sin, w_sin, DEG_SIN)):
    c, e = remez_fixed(g, w, mpf(0), ZMAX, deg, 2)
    e2 = measured(g, w, c, mpf(0), ZMAX)
    print(f"{name}: minimax error 2^{float(log(e, 2)):.2f}, "
          f"with double coefficients 2^{float(log(e2, 2)):.2f}")
    for k, a in enumerate(c, 1):
        d = to_double(a)
        print(f"  {name}{k} = {d!r:>26}  0x{bits(d):016x}")
