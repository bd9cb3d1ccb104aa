#!/usr/bin/python3
"""IsoSpecPy's timings on the molecule of bench/isotope_bench.cpp, in-process, with korva's own isotope table
(data/ISOTOPES.TXT), for the ratios against korva's IsotopesNominal, IsotopesAggregated and IsotopesFine.

Usage: isotope_isospec_bench.py [--repeat N]      (exits 77 when IsoSpecPy is not installed)
"""
import argparse
import os
import sys
import time

try:
    import IsoSpecPy
except ImportError:
    print("IsoSpecPy is not installed (python3-isospec)", file=sys.stderr)
    sys.exit(77)

FORMULA = {"C": 2988, "H": 4674, "N": 766, "O": 828, "S": 29}


def isotope_table(path):
    table = {}
    with open(path) as handle:
        for line in handle:
            words = line.split()
            if len(words) == 4 and not line.startswith("#"):
                masses, probs = table.setdefault(words[0], ([], []))
                masses.append(float(words[2]))
                probs.append(float(words[3]))
    return table


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=20)
    args = parser.parse_args()
    table = isotope_table(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "ISOTOPES.TXT"))
    symbols = list(FORMULA)
    kwargs = dict(atomCounts=[FORMULA[s] for s in symbols],
                  isotopeMasses=[table[s][0] for s in symbols],
                  isotopeProbabilities=[[p / sum(table[s][1]) for p in table[s][1]] for s in symbols])
    runs = {
        "IsoBinned(1.0)": lambda: IsoSpecPy.IsoBinned(1.0, **kwargs),
        "IsoTotalProb(0.9999)": lambda: IsoSpecPy.IsoTotalProb(0.9999, **kwargs),
        "IsoThreshold(1e-6, absolute=False)": lambda: IsoSpecPy.IsoThreshold(1e-6, absolute=False, **kwargs),
    }
    for name, run in runs.items():
        run()   # loads the library and warms the caches
        best = float("inf")
        for _ in range(args.repeat):
            start = time.perf_counter()
            result = run()
            best = min(best, time.perf_counter() - start)
        print("%-36s %8.2f ms  %d configurations" % (name, best * 1000, len(result)))


if __name__ == "__main__":
    main()
