#!/usr/bin/python3
"""Checks the exact tryptic fits of `korva match` against OpenMS Digestor and MassCalculator.

Usage: compare_match.py KORVA [--input SWISSPROT_FILE] [--proteins N]

For proteins of the EMBOSS test Swiss-Prot file made of the twenty standard residues, Digestor (trypsin, up to 10
missed cleavages, no length limit) lists every tryptic stretch and MassCalculator weighs each as [M+H]+. Measured
masses are picked near some of those values (and a few at random); for each, the stretches whose neutral mass lies
within the tolerance of the measured value less a proton must be exactly the sequences korva reports (mono, [M+H]+,
cysteine reduced), counted with their copies. The two programs' element masses differ by some parts per billion, so
stretches within 0.2 ppm of the window's edge are left out of the count.

Exit codes: 0 all agree, 1 a difference or a failed program, 77 Digestor, MassCalculator or the file is missing.
"""
import argparse
import collections
import csv
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_digest import DEFAULT_INPUT, STANDARD, read_fasta_peptides, read_swissprot  # noqa: E402

PROTON = 1.007276466812   # as korva's settings and OpenMS take it
MAX_MISSED = 10


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--input", default=DEFAULT_INPUT)
    parser.add_argument("--proteins", type=int, default=12)
    args = parser.parse_args()
    digestor, calculator = shutil.which("Digestor"), shutil.which("MassCalculator")
    if not digestor or not calculator or not os.path.exists(args.input):
        print("Digestor, MassCalculator (OpenMS TOPP) or %s is missing: skipped" % args.input)
        return 77
    proteins = [(n, s) for n, s in read_swissprot(args.input) if s and set(s) <= STANDARD and len(s) <= 1200]
    proteins = proteins[: args.proteins]
    rng = random.Random(11)
    failures, checked, hits = [], 0, 0
    with tempfile.TemporaryDirectory() as folder:
        fasta = os.path.join(folder, "in.fasta")
        with open(fasta, "w") as handle:
            for name, residues in proteins:
                handle.write(">%s\n%s\n" % (name, residues))
        out = os.path.join(folder, "digest.fasta")
        run = subprocess.run([digestor, "-in", fasta, "-out", out, "-missed_cleavages", str(MAX_MISSED), "-min_length",
                              "1", "-max_length", "0", "-enzyme", "Trypsin"], capture_output=True, text=True)
        if run.returncode != 0:
            print("Digestor failed: " + (run.stderr or run.stdout)[-400:])
            return 1
        stretches = read_fasta_peptides(out)
        unique = sorted({p for counter in stretches.values() for p in counter})
        tsv = os.path.join(folder, "peptides.tsv")
        with open(tsv, "w") as handle:
            handle.write("".join(p + "\n" for p in unique))
        weighed = os.path.join(folder, "masses.csv")
        run = subprocess.run([calculator, "-in", tsv, "-charge", "1", "-format", "table", "-out", weighed],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print("MassCalculator failed: " + (run.stderr or run.stdout)[-400:])
            return 1
        mh = {}
        with open(weighed) as handle:
            for row in csv.DictReader(handle, delimiter="\t"):
                mh[row["peptide"]] = float(row["mass"])

        for name, residues in proteins:
            own = stretches[name]
            values = sorted(mh[p] for p in own)
            picks = rng.sample(values, min(8, len(values)))
            masses = [v * (1 + rng.uniform(-40e-6, 40e-6)) for v in picks] + [rng.uniform(500, 4000) for _ in range(3)]
            for ppm in (10, 100):
                command = [args.korva, "match", residues, "--rule", "/K/R-\\P", "--cys", "reduced",
                           "--tolerance", "%gppm" % ppm]
                for m in masses:
                    command += ["--mass", "%.6f" % m]
                run = subprocess.run(command, capture_output=True, text=True)
                if run.returncode != 0:
                    print("korva match failed: " + run.stderr[-400:])
                    return 1
                found = collections.defaultdict(collections.Counter)
                for row in csv.DictReader(run.stdout.splitlines(), delimiter="\t"):
                    if row["start"] and int(row["missed"]) <= MAX_MISSED:
                        found[int(row["input"])][row["sequence"]] += 1
                for k, m in enumerate(masses, 1):
                    neutral = float("%.6f" % m) - PROTON
                    width = neutral * ppm * 1e-6
                    expected, edge = collections.Counter(), set()
                    for peptide, copies in own.items():
                        distance = abs(mh[peptide] - PROTON - neutral)
                        if abs(distance - width) < 0.2e-6 * neutral:
                            edge.add(peptide)
                        elif distance < width:
                            expected[peptide] = copies
                    got = collections.Counter({p: c for p, c in found[k].items() if p not in edge})
                    checked += 1
                    hits += sum(expected.values())
                    if got != expected:
                        failures.append("%s %.6f (%d ppm): korva only %s; OpenMS only %s" % (
                            name, m, ppm, dict(got - expected), dict(expected - got)))
    for line in failures[:20]:
        print(line)
    print("%d proteins, %d masses checked, %d hits expected, %d differences" % (
        len(proteins), checked, hits, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
