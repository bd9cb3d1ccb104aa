#!/usr/bin/python3
"""Compares the mass-defect study of `korva compare --defect` with the same formulas written out here.

Usage: compare_defect.py KORVA [--lines N] [--keep FILE] [--bins-only]

A seeded list of N peptide masses (default 100,000; lines "name<TAB>x<TAB>mass", some with no number in the third
word) is binned by both, once with the factor table and once with a typed factor. Every bin's count must be equal
and its mean deviation and outside share agree to 1e-9.

--bins-only computes the bins of --keep FILE here and prints the seconds it took (the benchmark's other side).

Exit codes: 0 all agree, 1 a bin differs or korva failed.
"""
import argparse
import math
import os
import random
import subprocess
import sys
import tempfile
import time

TABLE = {6: 1.000526, 7: 1.000524, 8: 1.000517, 9: 1.000512, 10: 1.000509, 11: 1.000507, 12: 1.0005045,
         13: 1.0005025, 14: 1.0005, 15: 1.000499, 16: 1.0004975, 17: 1.0004965, 18: 1.0004955, 19: 1.000495,
         20: 1.0004945}


def round_half_away(x):
    return math.floor(x + 0.5) if x >= 0 else -math.floor(-x + 0.5)


def factor_of(m):
    if m >= 2000:
        return 1.000492 if m > 3500 else 1.000493 if m > 3000 else 1.000494
    return TABLE.get(int(round_half_away(m)) // 100, 1.000541)


def study(path, limit, low, high, factor):
    bins = {}
    read = 0
    with open(path) as f:
        for line in f:
            if read >= limit:
                break
            read += 1
            words = line.rstrip("\r\n").split("\t")
            if len(words) < 3:
                continue
            try:
                m = float(words[2])
            except ValueError:
                continue
            if not (low - 50 < m < high):
                continue
            f_ = factor if factor else factor_of(m)
            h = m / f_
            r = round_half_away(h) - h
            b = int(round_half_away(m + 25)) // 50
            entry = bins.setdefault(b, [0, 0, 0.0])
            entry[0] += 1
            if abs(r / m) > 1.5e-4:
                entry[1] += 1
            entry[2] += r
    return bins


def write_list(path, count):
    generator = random.Random(20261213)
    with open(path, "w") as f:
        for k in range(count):
            if k % 997 == 0:
                f.write("P%d\tx\tnot-a-mass\n" % k)
                continue
            f.write("P%d\t%d\t%.6f\n" % (k, generator.randint(1, 9), generator.uniform(300, 4100)))


def korva_bins(korva, path, limit, factor):
    args = [korva, "compare", "--defect", path, "--read", str(limit)]
    if factor:
        args += ["--factor", repr(factor)]
    run = subprocess.run(args, capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    bins = {}
    for line in lines[1:]:
        b, _, mean, share, count = line.split("\t")
        bins[int(b)] = (int(count), float(mean) if mean else None, float(share) if share else None)
    return bins


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva", nargs="?")
    parser.add_argument("--lines", type=int, default=100000)
    parser.add_argument("--keep")
    parser.add_argument("--bins-only", action="store_true")
    args = parser.parse_args()
    if args.bins_only:
        start = time.perf_counter()
        study(args.keep, args.lines, 500, 4000, None)
        print("%.3f" % (time.perf_counter() - start))
        return 0
    folder = tempfile.mkdtemp(prefix="korva-defect-")
    path = args.keep or os.path.join(folder, "masses.txt")
    write_list(path, args.lines)
    failures = 0
    for factor in (None, 1.0005):
        ours = study(path, args.lines, 500, 4000, factor)
        theirs = korva_bins(args.korva, path, args.lines, factor)
        for b, (count, mean, share) in theirs.items():
            expected = ours.get(b)
            if expected is None:
                if count != 0:
                    failures += 1
                    print("bin %d: korva %d masses, none here" % (b, count))
                continue
            want_mean = expected[2] / expected[0]
            want_share = expected[1] / expected[0]
            if count != expected[0] or abs(mean - want_mean) > 1e-9 or abs(share - want_share) > 1e-9:
                failures += 1
                print("bin %d: korva %d %.9f %.9f, here %d %.9f %.9f" % (b, count, mean, share, expected[0], want_mean,
                                                                         want_share))
        missing = set(ours) - set(theirs)
        if missing:
            failures += 1
            print("bins korva left out: %s" % sorted(missing))
        print("factor %s: %d bins compared, %d masses" % (factor or "by mass", len(theirs), sum(v[0] for v in ours.values())))
    if not args.keep:
        os.remove(path)
        os.rmdir(folder)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
