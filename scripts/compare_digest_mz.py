#!/usr/bin/python3
"""Compares the m/z columns of `korva digest --layout` with the MassCalculator tool of the OpenMS TOPP suite.

Usage: compare_digest_mz.py KORVA [--tolerance DA]

Known proteins and seeded random ones are digested with trypsin (one missed cleavage, cysteine reduced as
the tool counts it); every peptide's MH+, M2H+ ... M8H+ must agree with the tool's m/z for charges 1 to 8.
Both use the same proton mass. The residue masses of the two tables part by up to 2.5e-8 of the mass (7e-5 Da
at 3500 Da), so a value may differ by 1e-5 Da plus that share of its neutral mass.

Exit codes: 0 all agree, 1 a value differs or a program failed, 77 MassCalculator is missing (skipped).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from protein_sets import KNOWN, random_proteins  # noqa: E402

# Layout letters of the window's columns: MH+, M2H+, M3H+, M4H+, M5H+ ... M8H+.
LAYOUTS = {"DABKOP": [1, 2, 3, 4, 5, 6], "QR": [7, 8]}


def korva_rows(korva, fasta, layout):
    run = subprocess.run([korva, "digest", "--fasta", fasta, "--rule", "/K/R-\\P", "--missed", "1", "--cys", "reduced",
                          "--layout", layout], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("korva digest failed (%d): %s" % (run.returncode, run.stderr))
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    first = header.index("Missed") + 1
    rows = []
    for line in lines[1:]:
        cells = line.split("\t")
        rows.append((cells[-1], [float(v) for v in cells[first:-1]]))
    return rows


def tool_mz(peptides):
    values = {}
    peptides = sorted(peptides)
    for start in range(0, len(peptides), 400):
        chunk = peptides[start:start + 400]
        run = subprocess.run(["MassCalculator", "-in_seq", *chunk, "-charge", *map(str, range(1, 9)), "-format", "table"],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("MassCalculator failed (%d): %s" % (run.returncode, run.stderr[-2000:]))
        for line in run.stdout.splitlines()[1:]:
            cells = line.split("\t")
            if len(cells) == 4:
                values[(cells[0].strip('"'), int(cells[1]))] = float(cells[3])
    return values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--tolerance", type=float, default=1e-5)
    parser.add_argument("--relative", type=float, default=2.5e-8)
    args = parser.parse_args()
    if not shutil.which("MassCalculator"):
        print("MassCalculator (OpenMS TOPP) is not installed - skipping", file=sys.stderr)
        return 77
    proteins = dict(KNOWN)
    proteins.update(random_proteins(30))
    with tempfile.NamedTemporaryFile("w", suffix=".fasta", delete=False) as fasta:
        for name, residues in proteins.items():
            fasta.write(">%s\n%s\n" % (name, residues))
    try:
        korva = {layout: korva_rows(args.korva, fasta.name, layout) for layout in LAYOUTS}
    finally:
        os.unlink(fasta.name)
    peptides = {sequence for sequence, _ in korva["DABKOP"]}
    expected = tool_mz(peptides)
    worst, compared, failures = 0.0, 0, 0
    for layout, charges in LAYOUTS.items():
        for sequence, values in korva[layout]:
            for charge, value in zip(charges, values):
                reference = expected.get((sequence, charge))
                if reference is None:
                    print("no value from MassCalculator for %s %d+" % (sequence, charge), file=sys.stderr)
                    failures += 1
                    continue
                difference = abs(value - reference)
                worst = max(worst, difference)
                compared += 1
                if difference > args.tolerance + args.relative * (value - 1.00727647) * charge:
                    failures += 1
                    if failures <= 20:
                        print("%s %d+: korva %.6f, MassCalculator %.6f" % (sequence, charge, value, reference))
    print("%d peptides, %d m/z values compared, largest difference %.2e Da, %d outside %.0e Da + %.1e x mass"
          % (len(peptides), compared, worst, failures, args.tolerance, args.relative))
    return 1 if failures or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
