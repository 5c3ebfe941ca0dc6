#!/usr/bin/python3
"""Writes window_vectors.txt: textbook window values for the window tests.

Each line is "<code> <N> v0 ... v(N-1)" with the window as the textbook
defines it, evaluated by numpy/scipy:
  Hamming, Blackman-Harris, Blackman-Nuttall: symmetric N-point windows
    (end points included);
  Blackman, Hann, Nuttall 4b, Cosine: the inner N points of an N+2 point
    window (the two zero end points left out);
  Triangular: 1 - |2n - (N-1)| / N;  Rectangular: ones.
Run once by hand; the tests read the file, not this script.
"""
import numpy as np
from scipy.signal import windows

LENGTHS = [1, 2, 3, 4, 5, 6, 8, 31, 32, 101]


def inner(window, n):
    return window(n + 2)[1:-1]


def reference(code, n):
    k = np.arange(n)
    if code == 0:
        return np.ones(n)
    if code == 1:
        return 1.0 - np.abs(2 * k - (n - 1)) / n
    if code == 2:
        return np.sin(np.pi * (k + 1) / (n + 1))
    if code == 3:
        return windows.hamming(n, sym=True) if n > 1 else np.array([0.08])
    if code == 4:
        return inner(lambda m: windows.blackman(m, sym=True), n)
    if code == 5:
        return windows.blackmanharris(n, sym=True) if n > 1 else np.array([0.00006])
    if code == 6:
        return windows.nuttall(n, sym=True) if n > 1 else np.array([0.0003628])
    if code == 7:
        coefficients = [0.355768, 0.487396, 0.144232, 0.012604]
        return inner(lambda m: windows.general_cosine(m, coefficients, sym=True), n)
    if code == 8:
        return inner(lambda m: windows.hann(m, sym=True), n)
    raise ValueError(code)


with open("window_vectors.txt", "w") as out:
    for code in range(9):
        for n in LENGTHS:
            if n == 1 and code in (3, 5, 6):
                continue  # a one-point window on the end-point grid is degenerate
            values = reference(code, n)
            out.write("%d %d %s\n" % (code, n, " ".join("%.17g" % v for v in values)))
