#!/usr/bin/python3
"""Compares the titration curves of `korva charge` with the charge tables of EMBOSS iep on the same pK values.

Usage: compare_charge.py KORVA [--tolerance CHARGE] [--proteins FILE]

The proteins are the entries of EMBOSS's Swiss-Prot test file that hold only the twenty standard residues, and the
known and random proteins of protein_sets.py. korva runs with its user-defined pK set (--pk-set 4) and step 0.1;
iep gets the same pK values in files as compare_pi.py writes them, one run per pair of terminal pK values, and
prints the charge at every tenth of a pH unit it covers. Every pH iep prints must agree with korva's curve (both
round to hundredths) within the tolerance.

Exit codes: 0 all agree, 1 a charge differs or a program failed, 77 iep is not installed (the test is skipped).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from compare_pi import iep_runs, side_chain_pk
from protein_sets import KNOWN, random_proteins

SWISS_TEST_FILE = "/usr/share/EMBOSS/test/swiss/seq.dat"
STANDARD = set("ACDEFGHIKLMNPQRSTVWY")


def swiss_proteins(path):
    """{ID: sequence} of the entries of a Swiss-Prot file made of standard residues only."""
    proteins, name, residues, in_sequence = {}, None, [], False
    with open(path) as handle:
        for line in handle:
            if line.startswith("ID "):
                name, residues, in_sequence = line.split()[1], [], False
            elif line.startswith("SQ "):
                in_sequence = True
            elif line.startswith("//"):
                sequence = "".join(residues)
                if name and sequence and set(sequence) <= STANDARD:
                    proteins[name] = sequence
                name, in_sequence = None, False
            elif in_sequence:
                residues.append("".join(line.split()))
    return proteins


def iep_curves(iep, proteins, sides, folder):
    """{name: {pH in tenths: charge}} from iep."""
    curves = {}
    for output in iep_runs(iep, proteins, sides, folder, "0.1"):
        current = None
        for line in output.splitlines():
            header = re.match(r"IEP of (\S+) from", line)
            if header:
                current = curves.setdefault(header.group(1), {})
                continue
            row = re.match(r"\s*([0-9.]+)\s+[-0-9.]+\s+([-0-9.]+)\s*$", line)
            if row and current is not None:
                current[round(float(row.group(1)) * 10)] = float(row.group(2))
    return curves


def korva_curves(korva, proteins, folder):
    fasta = os.path.join(folder, "all.fasta")
    with open(fasta, "w") as handle:
        for name, sequence in proteins.items():
            handle.write(">%s\n%s\n" % (name, sequence))
    run = subprocess.run([korva, "charge", "--pk-set", "4", "--step", "0.1", "--fasta", fasta],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("korva charge failed (%d): %s" % (run.returncode, run.stderr))
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    name_at, ph_at, charge_at = header.index("name"), header.index("pH"), header.index("charge_reduced")
    curves = {}
    for line in lines[1:]:
        fields = line.split("\t")
        curves.setdefault(fields[name_at], {})[round(float(fields[ph_at]) * 10)] = float(fields[charge_at])
    return curves


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("korva")
    parser.add_argument("--tolerance", type=float, default=0.02)
    parser.add_argument("--proteins", default=SWISS_TEST_FILE)
    args = parser.parse_args()
    iep = shutil.which("iep")
    if not iep:
        print("EMBOSS iep is not installed - skipping", file=sys.stderr)
        return 77

    proteins = swiss_proteins(args.proteins) if os.path.exists(args.proteins) else {}
    swiss = len(proteins)
    proteins.update(KNOWN)
    proteins.update(random_proteins(60, seed=39))
    sides = side_chain_pk(args.korva)
    with tempfile.TemporaryDirectory() as folder:
        theirs = iep_curves(iep, proteins, sides, folder)
        try:
            ours = korva_curves(args.korva, proteins, folder)
        except RuntimeError as error:
            print(error, file=sys.stderr)
            return 1

    failures, worst, points = 0, 0.0, 0
    for name in proteins:
        if name not in ours or not theirs.get(name):
            print("MISSING %s (korva: %s, iep: %s)" % (name, name in ours, name in theirs))
            failures += 1
            continue
        for tenth, charge in sorted(theirs[name].items()):
            if tenth not in ours[name]:
                continue
            points += 1
            difference = abs(ours[name][tenth] - charge)
            worst = max(worst, difference)
            if difference > args.tolerance + 1e-9:
                failures += 1
                print("DIFFERS %-16s pH %4.1f korva %8.2f iep %8.2f" % (name, tenth / 10, ours[name][tenth], charge))
    print("%d proteins (%d from %s), %d points, largest charge difference %.4f, %d beyond %.2f"
          % (len(proteins), swiss, os.path.basename(args.proteins), points, worst, failures, args.tolerance))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
