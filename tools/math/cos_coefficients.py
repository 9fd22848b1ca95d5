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
import struct
import sys
from mpmath import mp, mpf, cos, sin, sqrt, factorial, matrix, lu_solve, fabs, log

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


def poly(c, z):
    s = mpf(0)
    for a in reversed(c):
        s = s * z + a
    return s


def remez(g, w, lo, hi, deg, iters=30):
    n = deg + 2
    # Chebyshev nodes as the first reference
    ref = [lo + (hi - lo) * (1 - mp.cos(mp.pi * i / (n - 1))) / 2 for i in range(n)]
    ref[0] = lo + (hi - lo) * mpf(10) ** -6
    for _ in range(iters):
        a = matrix(n, n)
        b = matrix(n, 1)
        for i, z in enumerate(ref):
            for j in range(deg + 1):
                a[i, j] = z ** j
            a[i, deg + 1] = (-1) ** i / w(z)
            b[i] = g(z)
        sol = lu_solve(a, b)
        c = [sol[j] for j in range(deg + 1)]
        err = lambda z: w(z) * (g(z) - poly(c, z))
        # locate the extrema of the error between sign changes on a grid
        m = 2000
        grid = [lo + (hi - lo) * i / m for i in range(m + 1)]
        grid[0] = ref[0]
        vals = [err(z) for z in grid]
        ext = []
        i = 0
        while i <= m:
            j = i
            sgn = vals[i] >= 0
            best = i
            while j <= m and (vals[j] >= 0) == sgn:
                if fabs(vals[j]) > fabs(vals[best]):
                    best = j
                j += 1
            ext.append(grid[best])
            i = j
        if len(ext) < n:
            break
        # keep the n largest consecutive alternants
        while len(ext) > n:
            if fabs(err(ext[0])) < fabs(err(ext[-1])):
                ext.pop(0)
            else:
                ext.pop()
        ref = ext
    return c, max(fabs(v) for v in vals)


def to_double(v):
    return float(v)


def bits(d):
    return struct.unpack("<Q", struct.pack("<d", d))[0]


def measured(g, w, c, lo, hi):
    cd = [mpf(to_double(a)) for a in c]
    m = 20000
    worst = mpf(0)
    for i in range(1, m + 1):
        z = lo + (hi - lo) * i / m
        worst = max(worst, fabs(w(z) * (g(z) - poly(cd, z))))
    return worst


def remez_fixed(g, w, lo, hi, deg, nfix):
    """Remez with the first nfix coefficients fixed, one by one, to the
    doubles nearest their minimax values; the rest absorb the rounding."""
    fixed = []
    for _ in range(nfix + 1):
        k = len(fixed)

        def gk(z, k=k):
            r = g(z)
            for j, a in enumerate(fixed):
                r -= a * z ** j
            return r / z ** k if k else r

        def wk(z, k=k):
            return w(z) * z ** k

        c, e = remez(gk, wk, lo, hi, deg - k)
        if k == nfix:
            return fixed + c, e
        fixed.append(mpf(to_double(c[0])))


for name, g, w, deg in (("C", g_cos, w_cos, DEG_COS), ("S", g_sin, w_sin, DEG_SIN)):
    c, e = remez_fixed(g, w, mpf(0), ZMAX, deg, 2)
    e2 = measured(g, w, c, mpf(0), ZMAX)
    print(f"{name}: minimax error 2^{float(log(e, 2)):.2f}, "
          f"with double coefficients 2^{float(log(e2, 2)):.2f}")
    for k, a in enumerate(c, 1):
        d = to_double(a)
        print(f"  {name}{k} = {d!r:>26}  0x{bits(d):016x}")
