#!/usr/bin/python3
"""Compares the modified masses `korva whatif` lists with those of OpenMS MassCalculator.

Usage: compare_whatif.py KORVA [--tolerance DA]

korva digests known and generated proteins with trypsin (cysteine reduced, as MassCalculator weighs it) and lists
each peptide's [M+H]+ with a phosphorylation (on S, T, Y) or a deamidation (on N, Q) on 1 to 4 sites.
MassCalculator gets the same peptide with the modification placed on its first k sites and charge 1.
The residue masses of the two tables part by up to 2.5e-8 of the mass, so a mass may differ by the tolerance plus
that share of itself; what the modifications add (the k-th mass less the unmodified one) must agree within the
tolerance alone.

Exit codes: 0 all agree, 1 a mass differs or a program failed, 77 MassCalculator is not installed (skipped).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from protein_sets import KNOWN, random_proteins  # noqa: E402

TABLE_SHARE = 2.5e-8

MODIFICATIONS = [
    # (formula for korva, residues, MassCalculator's name)
    ("H1P1O3", "sty", "Phospho"),
    ("-H1N1+O1", "NQ", "Deamidated"),
]


def korva_rows(korva, fasta, formula, residues):
    run = subprocess.run([korva, "whatif", "--fasta", fasta, "--enzyme", "Trypsin", "--cys", "reduced",
                          "--formula", formula, "--residues", residues],
                         capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


def placed(sequence, sites, k, name):
    out, done = [], 0
    for c in sequence:
        out.append(c)
        if c in sites and done < k:
            out.append("(%s)" % name)
            done += 1
    return "".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--tolerance", type=float, default=1e-5)
    args = parser.parse_args()
    calculator = shutil.which("MassCalculator")
    if not calculator:
        print("MassCalculator is not installed: skipped")
        return 77
    proteins = dict(KNOWN)
    proteins.update(random_proteins(40))
    failures = compared = 0
    with tempfile.TemporaryDirectory() as folder:
        fasta = os.path.join(folder, "in.fasta")
        with open(fasta, "w") as f:
            for name, residues in proteins.items():
                f.write(">%s\n%s\n" % (name, residues))
        for formula, residues, name in MODIFICATIONS:
            sites = set(residues.upper())
            expected = []   # (korva mass, MassCalculator sequence, index of the unmodified form)
            for row in korva_rows(args.korva, fasta, formula, residues):
                base = len(expected)
                for k in range(0, 5):
                    cell = row["mh" if k == 0 else "mh_%d" % k]
                    if not cell:
                        continue
                    expected.append((float(cell), placed(row["sequence"], sites, k, name), base))
            query = os.path.join(folder, "peptides.tsv")
            with open(query, "w") as f:
                for _, sequence, _ in expected:
                    f.write("%s\t1\n" % sequence)
            run = subprocess.run([calculator, "-in", query, "-format", "table", "-out", os.path.join(folder, "out.csv")],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print(run.stderr)
                return 1
            with open(os.path.join(folder, "out.csv")) as f:
                # Every peptide comes as charge 0 and charge 1; the [M+H]+ rows are compared.
                rows = [r for r in (line.rstrip("\n").split("\t") for line in f) if r[1] == "1"]
            if len(rows) != len(expected):
                print("%s: %d masses from korva, %d from MassCalculator" % (name, len(expected), len(rows)))
                return 1
            worst = worst_added = 0.0
            for index, ((mass, sequence, base), row) in enumerate(zip(expected, rows)):
                theirs = float(row[3])
                added = mass - expected[base][0]
                theirs_added = theirs - float(rows[base][3])
                compared += 1
                worst = max(worst, abs(mass - theirs))
                worst_added = max(worst_added, abs(added - theirs_added))
                if abs(mass - theirs) > args.tolerance + TABLE_SHARE * mass or abs(added - theirs_added) > args.tolerance:
                    failures += 1
                    if failures <= 10:
                        print("%s: korva %.6f (+%.6f), MassCalculator %.6f (+%.6f)"
                              % (sequence, mass, added, theirs, theirs_added))
            print("%s: %d masses, largest difference %.2e Da, of what the modifications add %.2e Da"
                  % (name, len(expected), worst, worst_added))
    print("%d masses compared, %d differ by more than %g Da" % (compared, failures, args.tolerance))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
