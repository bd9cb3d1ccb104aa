#!/usr/bin/python3
"""Compares the masses `korva peptide` prints for peptides and for ranges of proteins with OpenMS MassCalculator.

Usage: compare_peptide_info.py KORVA [--proteins N] [--keep FOLDER]

The peptides: the tryptic peptides (after K and R, not before P; up to one missed cleavage) of well-known
proteins and seeded random ones, each weighed alone and as a --range of its protein (a range takes free termini
unless it reaches the protein's ends, as a lone peptide does). MassCalculator counts free cysteines, so korva runs
with --cys reduced. Monoisotopic masses agree within 1e-4 Da; average masses within 15 ppm (the two programs
take the average element masses from different abundance tables).

Exit codes: 0 all agree, 1 a mass differs or a program failed, 77 MassCalculator is not installed (skipped).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from protein_sets import KNOWN, random_proteins

MONO_TOLERANCE = 1e-4
AVERAGE_TOLERANCE = 1.5e-5   # relative: the two programs take slightly different average element masses


def tryptic(protein, missed=1):
    pieces, start = [], 0
    for i, residue in enumerate(protein):
        if residue in "KR" and (i + 1 == len(protein) or protein[i + 1] != "P"):
            pieces.append((start, i + 1))
            start = i + 1
    if start < len(protein):
        pieces.append((start, len(protein)))
    result = []
    for k in range(len(pieces)):
        for m in range(missed + 1):
            if k + m < len(pieces):
                result.append((pieces[k][0], pieces[k + m][1]))
    return result


def mass_calculator(tool, peptides, folder, average):
    path = os.path.join(folder, "peptides.tsv")
    with open(path, "w") as handle:
        handle.write("\n".join(peptides) + "\n")
    # The table carries every digit; mass_only rounds to six significant ones.
    command = [tool, "-in", path, "-format", "table"] + (["-average_mass"] if average else [])
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("MassCalculator failed: " + (run.stderr or run.stdout).strip()[-400:])
    masses = []
    for line in run.stdout.splitlines():
        cells = line.split("\t")
        if len(cells) >= 3 and cells[0] != '"peptide"':
            masses.append(float(cells[2]))
    if len(masses) != len(peptides):
        raise RuntimeError("MassCalculator gave %d masses for %d peptides" % (len(masses), len(peptides)))
    return masses


def korva_rows(korva, args, stdin=None):
    run = subprocess.run([korva, "peptide", "--cys", "reduced"] + args, input=stdin, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("korva peptide failed: " + run.stderr.strip()[-400:])
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--proteins", type=int, default=20)
    parser.add_argument("--keep")
    options = parser.parse_args()
    tool = shutil.which("MassCalculator")
    if not tool:
        print("MassCalculator (OpenMS TOPP) is not installed: skipped")
        return 77
    proteins = dict(KNOWN)
    proteins.update(random_proteins(options.proteins))
    folder = options.keep or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)

    peptides, ranges = [], []
    for name, protein in proteins.items():
        for start, end in tryptic(protein):
            peptides.append(protein[start:end])
            ranges.append((protein, start + 1, end))
    mono = mass_calculator(tool, peptides, folder, False)
    average = mass_calculator(tool, peptides, folder, True)

    failures = 0
    alone = korva_rows(options.korva, ["-"], "\n".join(peptides) + "\n")
    if len(alone) != len(peptides):
        print("korva printed %d rows for %d peptides" % (len(alone), len(peptides)))
        return 1
    worst_mono = worst_average = 0.0
    for peptide, row, m, a in zip(peptides, alone, mono, average):
        dm, da = abs(float(row["mono"]) - m), abs(float(row["average"]) - a) / a
        worst_mono, worst_average = max(worst_mono, dm), max(worst_average, da)
        if dm > MONO_TOLERANCE or da > AVERAGE_TOLERANCE:
            failures += 1
            if failures <= 10:
                print("%s: korva %s / %s, MassCalculator %.6f / %.6f" % (peptide, row["mono"], row["average"], m, a))

    # The same peptides as ranges of their proteins: a protein at a time, one run per range.
    checked = 0
    for (protein, first, last), m in list(zip(ranges, mono))[:: max(1, len(ranges) // 200)]:
        row = korva_rows(options.korva, [protein, "--range", "%d-%d" % (first, last)])[0]
        checked += 1
        if abs(float(row["mono"]) - m) > MONO_TOLERANCE or int(row["length"]) != last - first + 1:
            failures += 1
            print("range %d-%d: korva %s, MassCalculator %.6f" % (first, last, row["mono"], m))

    print("%d peptides, %d ranges; largest difference mono %.2g Da, average %.2g (relative); %d differ"
          % (len(peptides), checked, worst_mono, worst_average, failures))
    if not options.keep:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
