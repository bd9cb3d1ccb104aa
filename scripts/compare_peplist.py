#!/usr/bin/env python3
"""korva peplist against independent programs: the peptide masses (cysteine reduced, water termini) against
MassCalculator (monoisotopic, within 1e-5 Da per 1,000 Da) and Biopython (average, within 0.01 Da: the element tables differ),
and the fragment search against a brute-force oracle (every stretch of every peptide weighed with Biopython's
monoisotopic residue masses) on random lists, with the time of both. Exit 77 (skipped) without Biopython;
MassCalculator is skipped alone when missing.

usage: compare_peplist.py KORVA [ROUNDS]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

try:
    from Bio.SeqUtils import molecular_weight
except ImportError:
    print("Biopython missing: skipped")
    sys.exit(77)

LETTERS = "ACDEFGHIKLMNPQRSTVWY"


def peplist(korva, peptides_file, masses, extra):
    masses_file = peptides_file + ".masses"
    with open(masses_file, "w") as f:
        f.write("\n".join("%.4f" % m for m in masses) + "\n")
    out = subprocess.run([korva, "peplist", "--peptides", peptides_file, "--masses", masses_file, "--cys", "reduced"] + extra,
                         capture_output=True, text=True, check=True)
    return [line.split("\t") for line in out.stdout.splitlines()[1:]]


def oracle(peptides, masses, ppm):
    """Every stretch [a, b] of every peptide strictly inside (m - t, m + t)."""
    hits = set()
    weights = [[molecular_weight(c, "protein", monoisotopic=True) - 18.0105646863 for c in seq] for seq in peptides]
    for k, m in enumerate(masses):
        t = ppm * m / 1e6
        for p, w in enumerate(weights):
            for a in range(len(w)):
                mass = 18.0105646863
                for b in range(a, len(w)):
                    mass += w[b]
                    if m - t < mass < m + t:
                        hits.add((k, p, a + 1, b + 1))
    return hits


def main():
    korva = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rng = random.Random(5)
    work = tempfile.mkdtemp(prefix="korva_peplist_")
    failures = 0
    try:
        # Masses of whole peptides.
        peptides = ["".join(rng.choice(LETTERS) for _ in range(rng.randint(2, 60))) for _ in range(250)]
        path = os.path.join(work, "peptides.txt")
        with open(path, "w") as f:
            f.write("\n".join(peptides) + "\n")
        average = [molecular_weight(s, "protein") for s in peptides]
        rows = peplist(korva, path, average, ["--ppm", "200"])
        got = {(r[0], r[1]): float(r[5]) for r in rows if r[1]}
        for i, s in enumerate(peptides):
            computed = got.get(("%.4f" % round(average[i], 4), "#%d" % (i + 1)))
            if computed is None or abs(computed - average[i]) > 0.01:
                print("average %s: korva %s, Biopython %.4f" % (s, computed, average[i]))
                failures += 1
        if shutil.which("MassCalculator"):
            tsv = os.path.join(work, "peptides.tsv")
            with open(tsv, "w") as f:
                f.write("\n".join(peptides) + "\n")
            out = os.path.join(work, "mono.csv")
            subprocess.run(["MassCalculator", "-in", tsv, "-out", out, "-charge", "0", "-format", "table"],
                           check=True, capture_output=True)
            mono = [float(line.split("\t")[2]) for line in open(out).readlines()[1:] if line.strip()]
            rows = peplist(korva, path, mono, ["--mono", "--ppm", "10"])
            for i, s in enumerate(peptides):
                match = [float(r[5]) for r in rows if r[1] == "#%d" % (i + 1) and r[0] == "%.4f" % round(mono[i], 4)]
                # The mass file keeps residues to five decimals: 1e-5 Da per 1,000 Da.
                if not match or abs(match[0] - mono[i]) > 1e-5 * max(1.0, mono[i] / 1000):
                    print("mono %s: korva %s, MassCalculator %.6f" % (s, match, mono[i]))
                    failures += 1
        else:
            print("MassCalculator missing: monoisotopic masses not compared")

        # Fragments: 250 peptides of 50 residues, 300 masses (stretch masses and noise), 200 ppm.
        korva_time = oracle_time = 0.0
        for r in range(rounds):
            peptides = ["".join(rng.choice(LETTERS) for _ in range(50)) for _ in range(250)]
            with open(path, "w") as f:
                f.write("\n".join(peptides) + "\n")
            masses = []
            for _ in range(240):
                s = rng.choice(peptides)
                a = rng.randrange(50)
                b = rng.randrange(a, min(50, a + 20))
                masses.append(molecular_weight(s[a:b + 1], "protein", monoisotopic=True) + rng.uniform(-0.01, 0.01))
            masses += [rng.uniform(200, 5000) for _ in range(60)]
            masses = [round(m, 4) for m in masses]
            start = time.perf_counter()
            rows = peplist(korva, path, masses, ["--fragments", "--mono", "--ppm", "200"])
            korva_time += time.perf_counter() - start
            index = {"%.4f" % m: k for k, m in enumerate(masses)}
            walked = {(index[x[0]], int(x[1][1:]) - 1, int(x[3]), int(x[4])) for x in rows if x[1]}
            start = time.perf_counter()
            expected = oracle(peptides, masses, 200)
            oracle_time += time.perf_counter() - start
            if walked != expected:
                print("round %d: korva %d hits, oracle %d; only korva %s, only oracle %s"
                      % (r, len(walked), len(expected), sorted(walked - expected)[:3], sorted(expected - walked)[:3]))
                failures += 1
        print("fragments: %d rounds, korva %.3f s, oracle %.3f s, ratio %.0fx (goal >= 100x)"
              % (rounds, korva_time, oracle_time, oracle_time / korva_time))
        print("%d differ" % failures)
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
