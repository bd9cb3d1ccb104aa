#!/usr/bin/python3
"""Compares `korva xlink` with independent numbers: the reagents' formulas against Unimod's cross-linker entries
(OpenMS's unimod.xml), and DSS-linked pairs of random tryptic peptides against OpenMS MassCalculator.

Usage: compare_xlink.py KORVA [--pairs N] [--tolerance DA]

A pair of Cys-free peptides P and Q, each one tryptic fragment, is one "X-link" entry of `korva xlink pair P Q
--reagent DSS/BS3 --mono`: its MH+ must equal MassCalculator's neutral masses of P and Q plus the linker
(138.06808) and a proton. The residue masses of the two tables part by up to 2.5e-8 of the mass, so the pair may
differ by the tolerance plus that share of itself; what the link adds (the pair less both single peptides' MH+ and
plus a proton) must agree with Unimod's 138.06808 within the tolerance and the rounding of the three printed masses.

Exit codes: 0 all agree, 1 a mass differs or a program failed, 77 neither MassCalculator nor unimod.xml is there.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

UNIMOD = "/usr/share/openms/CHEMISTRY/unimod.xml"
PROTON = 1.007276466
DSS = 138.06808
TABLE_SHARE = 2.5e-8
ROUNDING = 1.5e-5   # three masses printed with 5 decimals
# korva reagent, its formula column, Unimod title.
REAGENTS = [
    ("DSS/BS3", "linked_mono", "Xlink:DSS[138]"),
    ("DSS/BS3", "dead_end_mono", "Xlink:DSS[156]"),
    ("DST", "linked_mono", "Xlink:DST[114]"),
    ("DST", "dead_end_mono", "Xlink:DST[132]"),
    ("DSP/DTSSP", "linked_mono", "Xlink:DTSSP[174]"),
    ("DSP/DTSSP", "dead_end_mono", "Xlink:DTSSP[192]"),
    ("DSSO", "linked_mono", "Xlink:DSSO[158]"),
    ("DSSO", "dead_end_mono", "Xlink:DSSO[176]"),
    ("DSBU", "linked_mono", "Xlink:BuUrBu[196]"),
    ("DSBU", "dead_end_mono", "Xlink:BuUrBu[214]"),
]


def table(text):
    lines = text.splitlines()
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


def unimod_masses():
    with open(UNIMOD, encoding="utf-8") as f:
        text = f.read()
    masses = {}
    for match in re.finditer(r'<umod:mod title="([^"]+)".*?<umod:delta mono_mass="([0-9.\-]+)"', text, re.S):
        masses.setdefault(match.group(1), float(match.group(2)))
    return masses


def compare_reagents(korva, tolerance):
    rows = {r["name"]: r for r in table(subprocess.run([korva, "xlink", "--reagents"], capture_output=True,
                                                         text=True, check=True).stdout)}
    unimod = unimod_masses()
    failures = 0
    for name, column, title in REAGENTS:
        ours, theirs = float(rows[name][column]), unimod[title]
        ok = abs(ours - theirs) <= tolerance
        failures += not ok
        print("%-10s %-14s %10.5f  %-18s %10.5f %s" % (name, column, ours, title, theirs, "" if ok else "DIFFERS"))
    return failures


def peptide(rng):
    inner = "ADEFGHILMNQSTVWY"
    return "".join(rng.choice(inner) for _ in range(rng.randint(4, 18))) + rng.choice("KR")


def compare_pairs(korva, calculator, count, tolerance):
    rng = random.Random(48)
    pairs = []
    while len(pairs) < count:
        p, q = peptide(rng), peptide(rng)
        if p != q:
            pairs.append((p, q))
    with tempfile.TemporaryDirectory() as folder:
        query = os.path.join(folder, "peptides.tsv")
        with open(query, "w") as f:
            for p, q in pairs:
                f.write("%s\t0\n%s\t0\n" % (p, q))
        out = os.path.join(folder, "out.csv")
        run = subprocess.run([calculator, "-in", query, "-format", "table", "-out", out], capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stderr)
            return 1
        with open(out) as f:
            neutral = [float(r[2]) for r in (line.rstrip("\n").split("\t") for line in f) if len(r) > 3 and r[1] == "0"]
    if len(neutral) != 2 * len(pairs):
        print("MassCalculator gave %d masses for %d peptides" % (len(neutral), 2 * len(pairs)))
        return 1
    failures = 0
    worst = worst_added = 0.0
    for index, (p, q) in enumerate(pairs):
        run = subprocess.run([korva, "xlink", "pair", p, q, "--reagent", "DSS/BS3", "--rule", "/K/R-\\P", "--mono",
                              "--kinds", "peptide,xlink", "--upper", "10000"], capture_output=True, text=True)
        found = table(run.stdout) if run.returncode == 0 else []
        whole = lambda r, side, n: r[side + "_first"] == "1" and r[side + "_last"] == str(n)
        pair = [r for r in found if r["kind"] == "X-link" and whole(r, "a", len(p)) and whole(r, "b", len(q))]
        single_a = [r for r in found if r["kind"] == "Peptide" and whole(r, "a", len(p))]
        single_b = [r for r in found if r["kind"] == "Peptide" and whole(r, "b", len(q))]
        if len(pair) != 1 or len(single_a) != 1 or len(single_b) != 1:
            print("%s / %s: no single X-link row (%s)" % (p, q, run.stderr.strip()))
            failures += 1
            continue
        mass = float(pair[0]["mass"])
        expected = neutral[2 * index] + neutral[2 * index + 1] + DSS + PROTON
        added = mass - float(single_a[0]["mass"]) - float(single_b[0]["mass"]) + PROTON
        difference = abs(mass - expected)
        worst = max(worst, difference)
        worst_added = max(worst_added, abs(added - DSS))
        if difference > tolerance + TABLE_SHARE * mass or abs(added - DSS) > tolerance + ROUNDING:
            failures += 1
            print("%s / %s: korva %s (link adds %.6f), MassCalculator + DSS + proton %.6f" % (p, q, pair[0]["mass"],
                                                                                             added, expected))
    print("%d DSS pairs, largest difference %.2e Da, of what the link adds %.2e Da" % (len(pairs), worst, worst_added))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--pairs", type=int, default=40)
    parser.add_argument("--tolerance", type=float, default=1e-5)
    args = parser.parse_args()
    calculator = shutil.which("MassCalculator")
    if not calculator and not os.path.exists(UNIMOD):
        print("neither MassCalculator nor unimod.xml is installed: skipped")
        return 77
    failures = 0
    if os.path.exists(UNIMOD):
        failures += compare_reagents(args.korva, 1e-4)
    if calculator:
        failures += compare_pairs(args.korva, calculator, args.pairs, args.tolerance)
    print("%d differences" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
