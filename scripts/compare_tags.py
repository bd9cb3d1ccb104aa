#!/usr/bin/python3
"""Reads OpenMS MassCalculator's fragment ladders back with `korva tags`.

Usage: compare_tags.py KORVA [--peptides N] [--seed S] [--noise K]

For N random tryptic peptides (no Ile: a tag only ever says Leu; no Cys: korva's shipped mass table holds it
oxidised, MassCalculator reduced) MassCalculator computes the y ion of every suffix and the b ion of every prefix
at charge 1. Each ladder, with K noise peaks mixed in, goes to `korva tags --mono --precision 0.01`; one tag must
read the peptide (the y ladder from its y1 anchor: reversed; the b ladder from b2 on: residues 2..n) with every
step within 0.01 Da of its residue.

Exit codes: 0 every ladder read back, 1 a ladder was not or a program failed, 77 MassCalculator is missing.
"""
import argparse
import random
import shutil
import subprocess
import sys

RESIDUES = "ACDEFGHKLMNPQRSTVWY".replace("C", "")


def mass_calculator(sequences, fragment):
    values = []
    for start in range(0, len(sequences), 500):
        chunk = sequences[start:start + 500]
        run = subprocess.run(["MassCalculator", "-in_seq", *chunk, "-charge", "1", "-fragment_type", fragment,
                              "-format", "table"], capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError("MassCalculator failed: " + run.stderr[-500:])
        rows = [line.split("\t") for line in run.stdout.splitlines() if line.startswith('"') and not line.startswith('"peptide"')]
        values += [float(row[3]) for row in rows]
    if len(values) != len(sequences):
        raise RuntimeError("MassCalculator gave %d values for %d sequences" % (len(values), len(sequences)))
    return values


def korva_tags(korva, masses):
    run = subprocess.run([korva, "tags", "--mono", "--precision", "0.01", *("%.6f" % m for m in masses)],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("korva tags failed: " + run.stderr)
    rows = [line.split("\t") for line in run.stdout.splitlines()[1:]]
    return [(row[1], [float(d) for d in row[7].split(",") if d]) for row in rows], "more tags than" in run.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--peptides", type=int, default=200)
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--noise", type=int, default=5)
    args = parser.parse_args()
    if not shutil.which("MassCalculator"):
        print("MassCalculator (OpenMS TOPP) is not installed - skipping", file=sys.stderr)
        return 77
    rng = random.Random(args.seed)
    peptides = ["".join(rng.choice(RESIDUES) for _ in range(rng.randint(5, 14))) + rng.choice("KR")
                for _ in range(args.peptides)]
    suffixes = [p[i:] for p in peptides for i in range(len(p))]
    prefixes = [p[:i] for p in peptides for i in range(1, len(p) + 1)]
    y_values = iter(mass_calculator(suffixes, "y-ion"))
    b_values = iter(mass_calculator(prefixes, "b-ion"))
    failures, capped, worst = [], 0, 0.0
    for peptide in peptides:
        y = [next(y_values) for _ in peptide]
        b = [next(b_values) for _ in peptide]
        for series, ladder, expected in (("y", y, peptide[::-1]), ("b", b, peptide[1:])):
            noise = [rng.uniform(200, max(ladder)) for _ in range(args.noise)]
            tags, exceeded = korva_tags(args.korva, ladder + noise)
            capped += exceeded
            # A noise peak that lies within the precision of a ladder peak gives a second tag of the same letters:
            # the ladder's own is the one with the smallest deviations.
            found = [max(abs(d) for d in deviations) for text, deviations in tags if text == expected]
            if not found or min(found) > 0.01:
                failures.append("%s %s: %s" % (series, peptide, [t for t, _ in tags][:8]))
            else:
                worst = max(worst, min(found))
    print("%d peptides, %d ladders: %d read back, largest step deviation %.5f Da, %d capped at 100 tags"
          % (len(peptides), 2 * len(peptides), 2 * len(peptides) - len(failures), worst, capped))
    for failure in failures[:10]:
        print("not read:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
