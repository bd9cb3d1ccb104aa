#!/usr/bin/python3
"""Compares the isoelectric points `korva pi` gives with those of EMBOSS iep on the same pK values.

Usage: compare_pi.py KORVA [--tolerance PH]

korva runs with its user-defined pK set (--pk-set 4): the side-chain pK values of the mass file, which titrate
cysteine too, and terminal pK values that depend on the terminal residue. iep takes one amino and one carboxyl pK
per run, so the proteins are grouped by their terminal pK values and iep gets a pK file for each group. Both
print four decimals; the default tolerance allows for rounding in the last one.

Exit codes: 0 all agree, 1 a pI differs or a program failed, 77 iep is not installed (the test is skipped).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from protein_sets import KNOWN, random_proteins

# The terminal pK values of korva's user-defined set, by terminal residue ("" for any other code).
N_TERMINAL_PK = {"": 8.08, "D": 8.6, "N": 7.3, "T": 8.2, "S": 7.3, "E": 8.2, "Q": 7.7, "P": 9.0, "G": 8.2,
                 "A": 8.2, "V": 8.2, "C": 7.3, "M": 9.2, "I": 8.2, "L": 8.2, "Y": 7.7, "F": 7.7, "K": 7.7,
                 "H": 8.2, "W": 8.2, "R": 8.2}
C_TERMINAL_PK = {"": 3.13, "D": 2.75, "N": 2.75, "C": 2.75}
C_TERMINAL_OTHER = 3.2   # every other standard residue


def side_chain_pk(korva):
    """The ionisable residues of korva's mass file: {code: pK}."""
    run = subprocess.run([korva, "residues"], capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    code, pk, sign = header.index("code"), header.index("pK"), header.index("sign")
    values = {}
    for line in lines[1:]:
        fields = line.split("\t")
        if fields[sign] != "0" and len(fields[code]) == 1 and fields[code].isalpha():
            values[fields[code]] = float(fields[pk])
    return values


def terminal_pk(sequence):
    first, last = sequence[0], sequence[-1]
    amino = N_TERMINAL_PK.get(first, N_TERMINAL_PK[""])
    carboxyl = C_TERMINAL_PK.get(last, C_TERMINAL_OTHER if last in N_TERMINAL_PK else C_TERMINAL_PK[""])
    return amino, carboxyl


def iep_runs(iep, proteins, sides, folder, step):
    """Runs iep once per pair of terminal pK values (it takes one pK file a run); yields each run's output."""
    groups = {}
    for name, sequence in proteins.items():
        groups.setdefault(terminal_pk(sequence), []).append(name)
    for index, ((amino, carboxyl), names) in enumerate(sorted(groups.items())):
        pk_file = os.path.join(folder, "pk%d.dat" % index)
        with open(pk_file, "w") as handle:
            handle.write("Amino\t%.2f\nCarboxyl\t%.2f\n" % (amino, carboxyl))
            for code, value in sorted(sides.items()):
                handle.write("%s\t%.2f\n" % (code, value))
        fasta = os.path.join(folder, "group%d.fasta" % index)
        with open(fasta, "w") as handle:
            for name in names:
                handle.write(">%s\n%s\n" % (name, proteins[name]))
        run = subprocess.run([iep, "-sequence", fasta, "-pkdata", pk_file, "-step", step, "-outfile", "stdout",
                              "-auto"], capture_output=True, text=True, check=True)
        yield run.stdout


def iep_points(iep, proteins, sides, folder):
    """{name: pI} from iep."""
    points = {}
    for output in iep_runs(iep, proteins, sides, folder, "1"):
        for match in re.finditer(r"IEP of (\S+) from .*\n\s*Isoelectric Point = ([-0-9.]+)", output):
            points[match.group(1)] = float(match.group(2))
    return points


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("korva")
    parser.add_argument("--tolerance", type=float, default=0.0006)
    args = parser.parse_args()
    iep = shutil.which("iep")
    if not iep:
        print("EMBOSS iep is not installed - skipping", file=sys.stderr)
        return 77

    proteins = dict(KNOWN)
    proteins.update(random_proteins(150, seed=19))
    sides = side_chain_pk(args.korva)
    with tempfile.TemporaryDirectory() as folder:
        theirs = iep_points(iep, proteins, sides, folder)
        fasta = os.path.join(folder, "all.fasta")
        with open(fasta, "w") as handle:
            for name, sequence in proteins.items():
                handle.write(">%s\n%s\n" % (name, sequence))
        run = subprocess.run([args.korva, "pi", "--pk-set", "4", "--fasta", fasta], capture_output=True, text=True)
    if run.returncode != 0:
        print("korva pi failed (%d): %s" % (run.returncode, run.stderr), file=sys.stderr)
        return 1
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    ours = {line.split("\t")[header.index("name")]: float(line.split("\t")[header.index("pI")])
            for line in lines[1:]}

    failures, worst = 0, 0.0
    for name, sequence in proteins.items():
        if name not in ours or name not in theirs:
            print("MISSING %s (korva: %s, iep: %s)" % (name, name in ours, name in theirs))
            failures += 1
            continue
        difference = abs(ours[name] - theirs[name])
        worst = max(worst, difference)
        if difference > args.tolerance or name in KNOWN:
            print("%-8s %-16s %5d %8.4f %8.4f %7.4f" % ("DIFFERS" if difference > args.tolerance else "ok", name,
                                                      len(sequence), ours[name], theirs[name], difference))
            failures += difference > args.tolerance
    print("%d proteins (%d known), largest pI difference %.4f, %d beyond %.4f"
          % (len(proteins), len(KNOWN), worst, failures, args.tolerance))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
