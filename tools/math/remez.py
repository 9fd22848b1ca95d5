"""Remez exchange for the polynomial kernels of src/math/: a weighted
minimax polynomial in z on [lo, hi], its first coefficients fixed one by
one to doubles, and the error of the polynomial with every coefficient
rounded to double measured on a dense grid.  Imported by the coefficient
generators of this folder.  Needs mpmath.
"""
import struct
from mpmath import mp, mpf, matrix, lu_solve, fabs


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
