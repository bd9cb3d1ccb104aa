#!/usr/bin/python3
"""Compares `korva composition` with window counts of seqkit on the 100 proteins of EMBOSS's test data.

Usage: compare_composition.py KORVA

Each protein gets a target taken from a stretch of itself (so that a perfect place exists), some counts moved by
a few tenths and a few extra residues. seqkit sliding cuts every window of 2 x half + 1 residues and seqkit fx2tab
counts its letters; summing |target - 10 x count| over the twenty residues with N counted as D and Q as E must give
korva's index at the window's centre, and korva must print a row exactly where seqkit gives a window.

Exit codes: 0 all agree, 1 a value differs or a program failed, 77 seqkit or the test data is missing (skipped).
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
from collections import defaultdict

TEST_PROTEINS = "/usr/share/EMBOSS/test/swiss/seq.dat"
ORDER = "DNTSEQPGAVCMILYFKHWR"


def read_swiss(path):
    proteins, name, residues, in_sequence = [], None, [], False
    with open(path) as handle:
        for line in handle:
            if line.startswith("ID "):
                name, residues, in_sequence = line.split()[1], [], False
            elif line.startswith("SQ "):
                in_sequence = True
            elif line.startswith("//"):
                proteins.append((name, "".join(residues)))
                in_sequence = False
            elif in_sequence:
                residues.append("".join(line.split()))
    return proteins


def make_target(residues, rng):
    length = rng.randint(3, 16)
    start = rng.randrange(0, max(1, len(residues) - length))
    counts = defaultdict(int)
    for r in residues[start:start + length]:
        if r in ORDER:
            counts["D" if r == "N" else "E" if r == "Q" else r] += 10
    for _ in range(rng.randint(0, 3)):
        letter = rng.choice(ORDER)
        counts[letter] = max(0, counts[letter] + rng.choice((-7, -3, 3, 5, 10)))
    return {k: v for k, v in counts.items() if v > 0}, rng.randint(0, 2)


def window(target, extra):
    total = (sum(target.values()) + 5) // 10
    return extra + total // 2


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    korva = sys.argv[1]
    if not shutil.which("seqkit") or not os.path.exists(TEST_PROTEINS):
        print("seqkit or %s is missing - skipping" % TEST_PROTEINS, file=sys.stderr)
        return 77
    rng = random.Random(54)
    proteins = read_swiss(TEST_PROTEINS)
    work = tempfile.mkdtemp(prefix="korva_composition_")
    compared = failures = 0
    try:
        for name, residues in proteins:
            target, extra = make_target(residues, rng)
            half = window(target, extra)
            fasta = os.path.join(work, "one.fasta")
            with open(fasta, "w") as out:
                out.write(">%s\n%s\n" % (name, residues))
            text = ",".join("%s=%.1f" % (k, v / 10) for k, v in sorted(target.items())) or "A=0"
            run = subprocess.run([korva, "composition", "--fasta", fasta, "--target", text, "--extra", str(extra)],
                                 capture_output=True, text=True)
            if run.returncode not in (0, 1):
                print("korva failed on %s: %s" % (name, run.stderr))
                return 1
            ours = {}
            for line in run.stdout.splitlines()[1:]:
                cells = line.split("\t")
                ours[int(cells[1])] = int(cells[2])
            slide = subprocess.run(["seqkit", "sliding", "-W", str(2 * half + 1), "-s", "1", fasta],
                                   capture_output=True, text=True, check=True)
            table = subprocess.run(["seqkit", "fx2tab", "-n", *sum((["-C", r] for r in ORDER), [])],
                                   input=slide.stdout, capture_output=True, text=True, check=True)
            theirs = {}
            for line in table.stdout.splitlines():
                cells = line.split("\t")
                start = int(cells[0].rsplit(":", 1)[1].split("-")[0])
                counts = dict(zip(ORDER, map(int, cells[1:])))
                counts["D"] += counts.pop("N")
                counts["E"] += counts.pop("Q")
                goal = dict(target)
                goal["D"] = goal.get("D", 0) + goal.pop("N", 0)
                goal["E"] = goal.get("E", 0) + goal.pop("Q", 0)
                theirs[start + half] = sum(abs(goal.get(r, 0) - 10 * counts.get(r, 0)) for r in ORDER)
            if set(ours) != set(theirs):
                failures += 1
                print("%s: korva has %d centres, seqkit %d windows" % (name, len(ours), len(theirs)))
                continue
            for centre, value in theirs.items():
                compared += 1
                if ours[centre] != value:
                    failures += 1
                    if failures <= 20:
                        print("%s at %d: korva %d, seqkit count %d" % (name, centre, ours[centre], value))
    finally:
        shutil.rmtree(work)
    print("%d proteins, %d window centres compared, %d differ" % (len(proteins), compared, failures))
    return 1 if failures or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
