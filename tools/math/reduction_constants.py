#!/usr/bin/env python3
"""Constants of the argument reduction of src/math/cosine: pi/2 split into
three parts and a 53-bit tail (P1 rounded to 33 bits, P2 the rest rounded
to a whole multiple of 2^-53, P3 the rest rounded to 33 bits, P4 the rest
rounded to a double), pi/2 as a double-double, 2/pi as a double, and the
bits of 2/pi after the binary point in 32-bit words for the
large-argument reduction.  Needs mpmath.

Usage: python3 tools/math/reduction_constants.py
"""
import struct
from mpmath import mp, mpf, floor, ldexp, frexp

mp.prec = 3000
WORDS = 40                  # 1280 bits of 2/pi: enough for x up to 2^1024


def bits(d):
    return struct.unpack("<Q", struct.pack("<d", d))[0]


def round_bits(v, n):
    """v rounded to n significant bits (to nearest)."""
    m, e = frexp(v)
    return ldexp(floor(ldexp(m, n) + mpf(1) / 2), e - n)


def show(name, v):
    d = float(v)
    assert mpf(d) == v, name
    print(f"{name} = {d!r}  0x{bits(d):016x}")


half_pi = mp.pi / 2
rest = half_pi
for k in (1, 2, 3):
    if k == 2:
        part = floor(ldexp(rest, 53) + mpf(1) / 2) / mpf(2) ** 53
    else:
        part = round_bits(rest, 33)
    show(f"pio2_{k}", part)
    rest -= part
show("pio2_4", mpf(float(rest)))

hi = mpf(float(half_pi))
show("pio2_hi", hi)
show("pio2_lo", mpf(float(half_pi - hi)))
show("two_over_pi", mpf(float(2 / mp.pi)))

f = 2 / mp.pi
words = []
for _ in range(WORDS):
    f *= 2 ** 32
    w = int(floor(f))
    words.append(w)
    f -= w
print("two_over_pi_bits:")
for i in range(0, WORDS, 4):
    print("    " + ", ".join(f"0x{w:08x}" for w in words[i:i + 4]) + ",")
