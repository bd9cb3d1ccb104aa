#!/usr/bin/env python3
"""Writes the benchmark protein FastA file: make_fasta.py PATH ENTRIES.

Seeded, so every run and every benchmark weighs the same file: residue frequencies of a typical protein
database, log-normal lengths (median about 330, as in curated databases), 60 residues a line, database-style
headers.
"""
import random
import sys

FREQUENCIES = {"A": 8.25, "R": 5.53, "N": 4.06, "D": 5.45, "C": 1.37, "Q": 3.93, "E": 6.75, "G": 7.07, "H": 2.27,
               "I": 5.96, "L": 9.66, "K": 5.84, "M": 2.42, "F": 3.86, "P": 4.70, "S": 6.56, "T": 5.34, "W": 1.08,
               "Y": 2.92, "V": 6.87}


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_fasta.py PATH ENTRIES")
    path, count = sys.argv[1], int(sys.argv[2])
    letters, weights = list(FREQUENCIES), list(FREQUENCIES.values())
    rng = random.Random(1234)
    with open(path, "w") as out:
        for i in range(count):
            length = min(9000, max(8, int(rng.lognormvariate(5.8, 0.75))))
            seq = "M" + "".join(rng.choices(letters, weights, k=length - 1))
            out.write(">sp|Q%05d|PROT%d_SPEC Generated protein %d OS=Test species OX=%d GN=gen%d PE=1 SV=1\n"
                      % (i, i, i, 9000 + i % 500, i))
            for j in range(0, length, 60):
                out.write(seq[j:j + 60] + "\n")


if __name__ == "__main__":
    main()
