#!/usr/bin/env python3
"""korva protmass against Biopython: on a digest database of generated proteins (cysteine reduced), for random
windows the hits must be exactly the proteins whose Biopython average mass lies inside the window. Windows with a
protein within 0.05 Da of a bound are drawn again (the element tables differ in the last digits). Exit 77
(skipped) without Biopython.

usage: compare_protmass.py KORVA [PROTEINS] [WINDOWS]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

try:
    from Bio.SeqUtils import molecular_weight
except ImportError:
    print("Biopython missing: skipped")
    sys.exit(77)


def main():
    korva = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    windows = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    work = tempfile.mkdtemp(prefix="korva_protmass_")
    failures = 0
    try:
        fasta = os.path.join(work, "proteins.fasta")
        subprocess.run([sys.executable, os.path.join(HERE, "..", "bench", "make_fasta.py"), fasta, str(count)],
                       check=True)
        sequences = []
        for line in open(fasta):
            if line.startswith(">"):
                sequences.append([])
            else:
                sequences[-1].append(line.strip())
        masses = [molecular_weight("".join(seq), "protein") for seq in sequences]
        base = os.path.join(work, "PROT")
        subprocess.run([korva, "digestdb", fasta, "--enzyme", "Trypsin", "--cys", "reduced", "--out", base],
                       check=True, stdout=subprocess.DEVNULL)
        generator = random.Random(7)
        done = 0
        while done < windows:
            centre = generator.choice(masses) + generator.uniform(-50, 50)
            mass = int(centre)
            precision = generator.randint(1, max(1, (mass - 1) // 100 // 4))
            if precision * 100 >= mass:
                continue
            low, high = mass - precision, mass + precision
            if any(abs(m - low) < 0.05 or abs(m - high) < 0.05 for m in masses):
                continue
            expected = {k + 1 for k, m in enumerate(masses) if low < m < high}
            if len(expected) >= 400:
                continue
            out = subprocess.run([korva, "protmass", str(mass), "--precision", str(precision), "--db", base],
                                 capture_output=True, text=True)
            if out.returncode != 0:
                print("%d +/- %d: exit %d %s" % (mass, precision, out.returncode, out.stderr.strip()))
                failures += 1
            else:
                got = {int(line.split("\t")[1]) for line in out.stdout.splitlines()[1:]}
                if got != expected:
                    print("%d +/- %d: korva %d hits, Biopython %d; only korva %s, only Biopython %s"
                          % (mass, precision, len(got), len(expected), sorted(got - expected)[:5],
                             sorted(expected - got)[:5]))
                    failures += 1
            done += 1
        print("%d proteins, %d windows, %d differ" % (count, windows, failures))
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
