#!/usr/bin/env python3
"""Per-residue coverage of `korva coverage --residues` against bedtools genomecov -d, and covered residues
against bedtools merge, on maps of eight levels over a 10,000-residue sequence.

Lanes cap a level at four elements over one residue (by design), so the compared maps keep every level at
most four deep and list elements by first residue; --bench then times both tools on eight levels of 4,000 elements each.
Usage: compare_coverage.py KORVA [--bench]. Exits 77 (skipped) where bedtools is missing."""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

LENGTH = 10000
LEVELS = 8


def make_levels(rng, per_level, max_depth):
    levels = []
    for _ in range(LEVELS):
        depth = [0] * (LENGTH + 2)
        elements = []
        tries = 0
        while len(elements) < per_level and tries < per_level * 20:
            tries += 1
            first = rng.randint(1, LENGTH)
            last = min(LENGTH, first + rng.randint(0, 40))
            if max_depth and max(depth[first:last + 1]) >= max_depth:
                continue
            for n in range(first, last + 1):
                depth[n] += 1
            elements.append((first, last))
        # In order of their first residue, as digests list them: first-fit lanes then need no more lanes than the
        # level is deep, so a level at most four deep shares no lane.
        levels.append(sorted(elements))
    return levels


def write_map(path, residues, levels):
    with open(path, "wb") as out:
        out.write(b"COVERAGE MAP\r\nrandom\r\n" + residues.encode() + b"\r\n")
        for index, elements in enumerate(levels):
            out.write(b"LEVEL\tlevel %d\tDigest\t255\r\n" % index)
            for first, last in elements:
                out.write(b"#0\t%d\t%d\t-\t\r\n" % (first, last))


def write_bed(path, levels):
    rows = sorted((first - 1, last) for elements in levels for first, last in elements)
    with open(path, "w") as out:
        for start, end in rows:
            out.write("seq\t%d\t%d\n" % (start, end))


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def main():
    korva = sys.argv[1]
    bench = "--bench" in sys.argv
    bedtools = shutil.which("bedtools")
    if not bedtools:
        print("bedtools missing: skipped")
        return 77
    rng = random.Random(44)
    residues = "".join(rng.choice("ACDEFGHIKLMNPQRSTVWY") for _ in range(LENGTH))
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        genome = os.path.join(work, "genome.txt")
        with open(genome, "w") as out:
            out.write("seq\t%d\n" % LENGTH)
        for trial, per_level in enumerate((50, 400, 1500)):
            levels = make_levels(rng, per_level, 4)
            cov = os.path.join(work, "map%d.cov" % trial)
            bed = os.path.join(work, "map%d.bed" % trial)
            write_map(cov, residues, levels)
            write_bed(bed, levels)
            ours = [line.split("\t") for line in run([korva, "coverage", cov, "--residues"]).splitlines()[1:]]
            theirs = [line.split("\t") for line in run([bedtools, "genomecov", "-i", bed, "-g", genome, "-d"]).splitlines()]
            counts = [int(row[2]) for row in ours]
            depth = [int(row[2]) for row in theirs]
            if counts != depth:
                wrong = next(i for i in range(LENGTH) if counts[i] != depth[i])
                print("trial %d: residue %d: korva %d, bedtools %d" % (trial, wrong + 1, counts[wrong], depth[wrong]))
                failures += 1
            merged = run([bedtools, "merge", "-i", bed])
            covered = sum(int(end) - int(start) for _, start, end in (line.split("\t") for line in merged.splitlines()))
            summary = run([korva, "coverage", cov]).splitlines()[-1].split("\t")
            if summary[0] != "all" or int(summary[4]) != covered:
                print("trial %d: korva covers %s residues, bedtools merge %d" % (trial, summary[4], covered))
                failures += 1
            print("trial %d: %d elements, %d residues covered: %s" %
                  (trial, sum(len(e) for e in levels), covered, "same" if not failures else "DIFFERENT"))
        if bench:
            levels = make_levels(rng, 4000, 0)
            cov = os.path.join(work, "big.cov")
            bed = os.path.join(work, "big.bed")
            write_map(cov, residues, levels)
            write_bed(bed, levels)
            for name, command in (("korva coverage --residues", [korva, "coverage", cov, "--residues"]),
                                  ("bedtools genomecov -d", [bedtools, "genomecov", "-i", bed, "-g", genome, "-d"])):
                best = min(timed(command) for _ in range(5))
                print("%-28s %7.1f ms (best of 5, 8 x 4000 elements on %d residues)" % (name, best * 1000, LENGTH))
    return 1 if failures else 0


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


if __name__ == "__main__":
    sys.exit(main())
