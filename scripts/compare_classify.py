#!/usr/bin/python3
"""Checks which hits `korva match --classify` calls unique against OpenMS PeptideIndexer.

Usage: compare_classify.py KORVA [--input SWISSPROT_FILE] [--families N] [--copies N] [--time]

Families of proteins (a protein of the EMBOSS test Swiss-Prot file and copies of it mutated at a few residues) go
to one FastA file. Digestor lists its tryptic peptides (no missed cleavage), PeptideIndexer (no enzyme) says of
each whether one protein or several hold it. korva searches the peptides' [M+H]+ over every stretch of every
protein with --classify: a hit of a peptide is unique exactly when PeptideIndexer calls that peptide unique, save
where another peptide within the tolerance of the same mass starts with the same five residues (korva groups by
at most five residues; those are counted and left out).

Exit codes: 0 all agree, 1 a difference or a failed program, 77 Digestor, PeptideIndexer or the file is missing.
"""
import argparse
import csv
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_digest import DEFAULT_INPUT, STANDARD, read_swissprot  # noqa: E402

MONO = {"G": 57.02146372, "A": 71.03711379, "S": 87.03202841, "P": 97.05276385, "V": 99.06841391,
        "T": 101.04767847, "C": 103.00918478, "L": 113.08406398, "I": 113.08406398, "N": 114.04292744,
        "D": 115.02694303, "Q": 128.05857751, "K": 128.09496302, "E": 129.04259309, "M": 131.04048491,
        "H": 137.05891186, "F": 147.06841391, "R": 156.10111103, "Y": 163.06332853, "W": 186.07931295}
WATER, PROTON = 18.0105646837, 1.007276466812
PPM = 2


def mh(peptide):
    return sum(MONO[r] for r in peptide) + WATER + PROTON


def families(proteins, count, copies, rng):
    out = []
    for name, residues in proteins[:count]:
        out.append((name, residues))
        for k in range(copies):
            s = list(residues)
            for _ in range(3):
                s[rng.randrange(len(s))] = rng.choice(sorted(STANDARD))
            out.append(("%s_m%d" % (name, k + 1), "".join(s)))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--input", default=DEFAULT_INPUT)
    parser.add_argument("--families", type=int, default=4)
    parser.add_argument("--copies", type=int, default=2)
    parser.add_argument("--time", action="store_true", help="report the programs' times")
    args = parser.parse_args()
    digestor, indexer = shutil.which("Digestor"), shutil.which("PeptideIndexer")
    if not digestor or not indexer or not os.path.exists(args.input):
        print("Digestor, PeptideIndexer (OpenMS TOPP) or %s is missing: skipped" % args.input)
        return 77
    rng = random.Random(57)
    base = [(n, s) for n, s in read_swissprot(args.input) if s and set(s) <= STANDARD and 100 <= len(s) <= 600]
    proteins = families(base, args.families, args.copies, rng)
    with tempfile.TemporaryDirectory() as folder:
        fasta = os.path.join(folder, "f.fasta")
        with open(fasta, "w") as handle:
            for name, residues in proteins:
                handle.write(">%s\n%s\n" % (name, residues))
        digested, indexed = os.path.join(folder, "peptides.idXML"), os.path.join(folder, "out.idXML")
        for command in ([digestor, "-in", fasta, "-out", digested, "-missed_cleavages", "0", "-min_length", "1"],
                        [indexer, "-in", digested, "-fasta", fasta, "-out", indexed, "-enzyme:specificity", "none",
                         "-missing_decoy_action", "silent"]):
            started = time.perf_counter()
            run = subprocess.run(command, capture_output=True, text=True)
            if args.time:
                print("%s: %.3f s" % (os.path.basename(command[0]), time.perf_counter() - started))
            if run.returncode != 0:
                print("%s failed: %s" % (command[0], (run.stderr or run.stdout)[-400:]))
                return 1
        with open(indexed) as handle:
            text = handle.read()
        called = {}
        for hit in re.findall(r"<PeptideHit.*?</PeptideHit>", text, re.S):
            sequence = re.search(r'sequence="([A-Z]+)"', hit)
            refs = re.search(r'name="protein_references" value="([a-z-]+)"', hit)
            if sequence and refs:
                called[sequence.group(1)] = refs.group(1)
        peptides = sorted(p for p in called if set(p) <= STANDARD)
        failures, checked, excused, unique = [], 0, 0, 0
        for first in range(0, len(peptides), 300):
            batch = peptides[first:first + 300]
            command = [args.korva, "match", "--fasta", fasta, "--cys", "reduced", "--tolerance", "%dppm" % PPM,
                       "--classify"]
            for p in batch:
                command += ["--mass", "%.6f" % mh(p)]
            started = time.perf_counter()
            run = subprocess.run(command, capture_output=True, text=True)
            if args.time:
                print("korva match --classify (%d masses): %.3f s" % (len(batch), time.perf_counter() - started))
            if run.returncode != 0:
                print("korva match failed: " + run.stderr[-400:])
                return 1
            for row in csv.DictReader(run.stdout.splitlines(), delimiter="\t"):
                if not row["class"]:
                    continue
                peptide = batch[int(row["input"]) - 1]
                if row["sequence"] != peptide:
                    continue
                mass = mh(peptide)
                if any(q != peptide and q[:5] == peptide[:5] and abs(mh(q) - mass) < 2 * PPM * 1e-6 * mass
                       for q in peptides):
                    excused += 1
                    continue
                checked += 1
                unique += called[peptide] == "unique"
                if (row["class"] == "unique") != (called[peptide] == "unique"):
                    failures.append("%s in %s: korva %s (%s proteins), PeptideIndexer %s" % (
                        peptide, row["protein"], row["class"], row["group"], called[peptide]))
    for line in failures[:20]:
        print(line)
    print("%d proteins, %d peptides, %d hits checked (%d of unique peptides), %d left out (same first five "
          "residues and mass), %d differences" % (len(proteins), len(peptides), checked, unique, excused,
                                                  len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
