#!/usr/bin/python3
"""Compares korva's isotope tables and patterns with independent programs.

Usage: compare_isotopes.py KORVA

1. data/ISOTOPES.TXT against OpenMS's element table (/usr/share/openms/CHEMISTRY/Elements.xml): every isotope
   OpenMS lists with an abundance is in korva's table, masses agree to 1e-6 Da where both carry the current atomic
   mass evaluation and to 5e-5 Da where OpenMS keeps an older one (those are listed), abundances to 0.01.
2. `korva isotopes` against IsoSpecPy given the same isotopes (korva's table, abundances summing to 1):
   IsoTotalProb configurations binned by round(mass - lightest) equal korva's nominal and aggregated peaks within
   1e-6 of the highest, aggregated mean masses within 1e-5 Da; IsoThreshold(t, absolute=False) gives the set of
   `korva isotopes --fine --threshold t`.

Exit codes: 0 all agree, 1 a difference, 77 IsoSpecPy and OpenMS's table are both missing (skipped).
"""
import math
import os
import random
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "data", "ISOTOPES.TXT")
OPENMS = "/usr/share/openms/CHEMISTRY/Elements.xml"

try:
    import IsoSpecPy
except ImportError:
    IsoSpecPy = None


def korva_table():
    table = {}
    with open(TABLE) as handle:
        for line in handle:
            words = line.split()
            if len(words) == 4 and not line.startswith("#"):
                table.setdefault(words[0], []).append((int(words[1]), float(words[2]), float(words[3])))
    for symbol, isotopes in table.items():
        total = sum(p for _, _, p in isotopes)
        table[symbol] = [(a, m, p / total) for a, m, p in isotopes]
    return table


def compare_openms(table):
    failures, older, compared = 0, [], 0
    root = ET.parse(OPENMS).getroot()
    for element in root.find("NODE"):
        items = {i.get("name"): i.get("value") for i in element.findall("ITEM")}
        symbol = items["Symbol"]
        ours = {a: (m, p) for a, m, p in table.get(symbol, [])}
        for node in element.find("NODE[@name='Isotopes']"):
            values = {i.get("name"): float(i.get("value")) for i in node.findall("ITEM")}
            number, mass, abundance = int(node.get("name")), values["AtomicMass"], values["RelativeAbundance"] / 100
            if abundance <= 0:
                continue
            if number not in ours:
                # A trace OpenMS lists that the IUPAC composition leaves out (230Th) is no difference of masses.
                if abundance >= 0.001:
                    print("missing: %s %d (OpenMS abundance %g)" % (symbol, number, abundance))
                    failures += 1
                continue
            compared += 1
            difference = abs(ours[number][0] - mass)
            if difference > 5e-5:
                print("mass: %s %d korva %.9f OpenMS %.9f" % (symbol, number, ours[number][0], mass))
                failures += 1
            elif difference > 1e-6:
                older.append("%s%d %.1e" % (symbol, number, difference))
            if abs(ours[number][1] - abundance) > 0.01:
                print("abundance: %s %d korva %.6f OpenMS %.6f" % (symbol, number, ours[number][1], abundance))
                failures += 1
    print("OpenMS element table: %d isotopes, %d differences; %d masses from an older evaluation (within 5e-5 Da): %s"
          % (compared, failures, len(older), ", ".join(older)))
    return failures


def korva_rows(korva, formula, *options):
    run = subprocess.run([korva, "isotopes", "--formula", formula, "--threshold", "1e-12"] + list(options),
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("korva isotopes %s %s: %s" % (formula, " ".join(options), run.stderr.strip()))
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


def formula_text(counts):
    return "".join("%s%d" % (s, n) for s, n in counts.items())


def isospec_arguments(table, counts):
    symbols = list(counts)
    return dict(atomCounts=[counts[s] for s in symbols],
                isotopeMasses=[[m for _, m, _ in table[s]] for s in symbols],
                isotopeProbabilities=[[p for _, _, p in table[s]] for s in symbols])


def compare_patterns(korva, table, counts, threshold):
    failures = 0
    formula = formula_text(counts)
    arguments = isospec_arguments(table, counts)
    lightest = sum(n * table[s][0][1] for s, n in counts.items())
    total = IsoSpecPy.IsoTotalProb(0.999999999, **arguments)
    bins, weighted = {}, {}
    for mass, probability in zip(total.masses, total.probs):
        k = round(mass - lightest)
        bins[k] = bins.get(k, 0) + probability
        weighted[k] = weighted.get(k, 0) + probability * mass
    highest = max(bins.values())
    for kind in ("nominal", "aggregated"):
        rows = korva_rows(korva, formula, *([] if kind == "nominal" else ["--aggregated"]))
        peaks = {int(r["peak"]): r for r in rows}
        for k in set(bins) | set(peaks):
            ours = float(peaks[k]["abundance"]) if k in peaks else 0.0
            if abs(ours - bins.get(k, 0)) > 1e-6 * highest:
                print("%s %s peak %d: korva %.12f IsoSpecPy %.12f" % (formula, kind, k, ours, bins.get(k, 0)))
                failures += 1
            if kind == "aggregated" and k in peaks and bins.get(k, 0) > 1e-3 * highest:
                mean = weighted[k] / bins[k]
                if abs(float(peaks[k]["mass"]) - mean) > 1e-5:
                    print("%s mean mass of peak %d: korva %s IsoSpecPy %.6f" % (formula, k, peaks[k]["mass"], mean))
                    failures += 1
    fine = IsoSpecPy.IsoThreshold(threshold, absolute=False, **arguments)
    theirs = sorted(zip(fine.masses, fine.probs))
    ours = sorted((float(r["mass"]), float(r["abundance"]))
                  for r in korva_rows(korva, formula, "--fine", "--threshold", repr(threshold)))
    if len(ours) != len(theirs):
        print("%s fine structure at %g: korva %d isotopologues, IsoSpecPy %d" % (formula, threshold, len(ours), len(theirs)))
        failures += 1
    else:
        # Isotopologues of one mass to 1e-6 Da differ in abundance, so masses and abundances are compared as two
        # sorted lists rather than pair by pair.
        top = max(p for _, p in theirs)
        for name, mine, other, tolerance in (
                ("mass", sorted(m for m, _ in ours), sorted(m for m, _ in theirs), lambda v: 2e-6),
                ("abundance", sorted(p for _, p in ours), sorted(p for _, p in theirs), lambda v: 1e-9 * top + 1e-6 * v)):
            for a, b in zip(mine, other):
                if abs(a - b) > tolerance(b):
                    print("%s fine %s: korva %.12g IsoSpecPy %.12g" % (formula, name, a, b))
                    failures += 1
                    break
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    korva = sys.argv[1]
    if IsoSpecPy is None and not os.path.exists(OPENMS):
        print("neither IsoSpecPy (python3-isospec) nor OpenMS's element table is installed", file=sys.stderr)
        return 77
    table = korva_table()
    failures = compare_openms(table) if os.path.exists(OPENMS) else 0
    if IsoSpecPy is None:
        print("IsoSpecPy is not installed: patterns not compared", file=sys.stderr)
        return 1 if failures else 0
    random.seed(41)
    molecules = [
        ({"C": 1, "H": 2, "Br": 2}, 1e-6),                                  # peak 2 above peak 0
        ({"C": 2988, "H": 4674, "N": 766, "O": 828, "S": 29}, 1e-3),        # a 65.5 kDa protein
        ({"C": 3708, "H": 6800, "N": 618, "O": 619}, 1e-2),                 # poly-Leu, 69.9 kDa
        ({"C": 250, "H": 390, "N": 70, "O": 75, "S": 3, "Se": 2}, 1e-4),    # a selenoprotein fragment
        ({"C": 40, "H": 60, "N": 10, "O": 12, "Fe": 1, "Cl": 3, "P": 2}, 1e-5),
    ]
    for _ in range(12):
        counts = {"C": random.randint(1, 400), "H": random.randint(1, 600), "N": random.randint(0, 100),
                  "O": random.randint(0, 120)}
        for extra in ("S", "P", "Se", "Br", "Cl", "K", "Zn"):
            if random.random() < 0.3:
                counts[extra] = random.randint(1, 6)
        molecules.append(({s: n for s, n in counts.items() if n > 0}, 1e-5))
    for counts, threshold in molecules:
        failures += compare_patterns(korva, table, counts, threshold)
    print("%d molecules compared with IsoSpecPy: %d differences" % (len(molecules), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
