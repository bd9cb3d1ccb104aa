#!/usr/bin/python3
"""Compares `korva dotplot` with EMBOSS dotmatcher and dottup on the proteins of EMBOSS's test data.

Usage: compare_dotplot.py KORVA [--pairs N] [--seed S]

- dotmatcher -matrixfile EPAM250 -windowsize w -threshold (cut-off - 8w): every window whose PAM250 sum reaches
  the threshold. Its "-graph data" lines run from the first passing window's 0-based start to the last one's
  start + w along a diagonal (X up, Y across). korva's black dots (PAM250 + 8 at the same cut-off), moved back by
  w div 2 from the window's centre to its start and joined into such lines, must give exactly the same set of
  lines, for w = 3, 5, ..., 29.
- dottup -wordsize L: every pair of identical words of L residues; its lines run from the first word's 1-based
  start to the last one's start + L - 1. They must be exactly the chart's points with the identity matrix and
  threshold 12 x L, for L = 2..5.
Only proteins of the twenty standard residues are compared (a B, Z or X scores 0 in korva, something else in
EMBOSS). Pairs are random, plus a protein against itself for each window.

Exit codes: 0 all agree, 1 a dot differs or a program failed, 77 EMBOSS or its test data is missing (skipped).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

TEST_PROTEINS = "/usr/share/EMBOSS/test/swiss/seq.dat"
STANDARD = set("ACDEFGHIKLMNPQRSTVWY")


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, check=True, **kwargs)


def read_fasta(path):
    proteins, name = {}, None
    with open(path) as handle:
        for line in handle:
            line = line.strip()
            if line.startswith(">"):
                name = line[1:].split()[0]
                proteins[name] = []
            elif name:
                proteins[name].append(line)
    return {name: "".join(parts) for name, parts in proteins.items()}


def graph_lines(path):
    """The data lines of an EMBOSS "-graph data" file, before the frame and its ticks."""
    lines = []
    with open(path) as handle:
        for line in handle:
            if line.startswith("Rectangle"):
                break
            if line.startswith("Line "):
                f = line.split()
                lines.append(tuple(int(round(float(f[k]))) for k in (2, 4, 6, 8)))
    return lines


def write_fasta(path, entries):
    with open(path, "w") as handle:
        for name, residues in entries:
            handle.write(f">{name}\n{residues}\n")


def korva_points(korva, pair_fasta, *options):
    out = run([korva, "dotplot", "--fasta", pair_fasta, *options]).stdout.splitlines()
    return {(int(f[0]), int(f[1])) for f in (line.split("\t") for line in out[1:])}


def dotmatcher_lines(dots, w, len_x, len_y):
    """korva's dots as dotmatcher draws them: a run of windows along a diagonal, from the first one's 0-based
    start to the last one's start + w, X (korva's first sequence) going up the graph and Y across it. A run that
    begins with the first window of its diagonal is drawn from one past its start (seen with WWWGA against
    itself, w 3, threshold 51: the line goes from 1 to 3); a diagonal that holds a single window is not drawn at all
    (seen at the ends of random pairs, w 3 and 5)."""
    h = w // 2
    starts = {(x - 1 - h, y - 1 - h) for x, y in dots}   # 0-based window starts
    lines = set()
    for a, b in starts:
        if (a - 1, b - 1) in starts:
            continue
        end = 0
        while (a + end + 1, b + end + 1) in starts:
            end += 1
        shift = 1 if min(a, b) == 0 else 0
        if shift and min(len_x - a, len_y - b) == w:
            continue
        lines.add((b + shift, a + shift, b + end + w, a + end + w))
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--pairs", type=int, default=2, help="random pairs per window and word size")
    parser.add_argument("--seed", type=int, default=50)
    args = parser.parse_args()
    tools = {name: shutil.which(name) for name in ("seqret", "dotmatcher", "dottup")}
    if not all(tools.values()) or not os.path.exists(TEST_PROTEINS):
        print("EMBOSS or its test proteins missing; skipped")
        return 77
    rng = random.Random(args.seed)
    failures = 0
    compared = 0
    with tempfile.TemporaryDirectory() as folder:
        everything = os.path.join(folder, "all.fasta")
        run([tools["seqret"], "-sequence", TEST_PROTEINS, "-outseq", everything, "-auto"])
        proteins = [(n, s) for n, s in read_fasta(everything).items() if s and set(s) <= STANDARD and len(s) <= 10000]
        print(f"{len(proteins)} proteins of standard residues")

        def files(a, b):
            fa, fb, pair = (os.path.join(folder, f) for f in ("a.fasta", "b.fasta", "pair.fasta"))
            write_fasta(fa, [a])
            write_fasta(fb, [b])
            write_fasta(pair, [a, b])
            return fa, fb, pair

        for w in range(3, 30, 2):
            h = w // 2
            same = rng.choice(proteins)
            for a, b in [(same, same)] + [tuple(rng.sample(proteins, 2)) for _ in range(args.pairs)]:
                cutoff = 8 * w + rng.randint(w, 3 * w)
                fa, fb, pair = files(a, b)
                out = os.path.join(folder, "dm")
                run([tools["dotmatcher"], "-asequence", fa, "-bsequence", fb, "-matrixfile", "EPAM250",
                     "-windowsize", str(w), "-threshold", str(cutoff - 8 * w), "-graph", "data",
                     "-goutfile", out, "-auto"])
                expected = set(graph_lines(out + "1.dat"))
                dots = korva_points(args.korva, pair, "--window", str(w), "--cutoff", str(cutoff))
                got = dotmatcher_lines(dots, w, len(a[1]), len(b[1]))
                compared += 1
                if got != expected:
                    failures += 1
                    print(f"dotmatcher w {w} cut-off {cutoff} {a[0]} / {b[0]}: korva only lines "
                          f"{sorted(got - expected)[:5]}, dotmatcher only {sorted(expected - got)[:5]}")
                else:
                    print(f"dotmatcher w {w:2} cut-off {cutoff:3} {a[0]} ({len(a[1])}) / {b[0]} ({len(b[1])}): "
                          f"{len(dots)} dots in {len(got)} lines agree")
        for length in range(2, 6):
            for a, b in [tuple(rng.sample(proteins, 2)) for _ in range(args.pairs)] + [(proteins[length],) * 2]:
                fa, fb, pair = files(a, b)
                out = os.path.join(folder, "dt")
                run([tools["dottup"], "-asequence", fa, "-bsequence", fb, "-wordsize", str(length),
                     "-graph", "data", "-goutfile", out, "-auto"])
                expected = set()
                for x1, y1, x2, _ in graph_lines(out + "1.dat"):
                    for k in range(x2 - length + 1 - x1 + 1):
                        expected.add((y1 + k, x1 + k))
                got = korva_points(args.korva, pair, "--chart", "--matrix", "identity", "--length", str(length),
                                   "--threshold", str(12 * length))
                compared += 1
                if got != expected:
                    failures += 1
                    print(f"dottup L {length} {a[0]} / {b[0]}: korva only {sorted(got - expected)[:5]}, "
                          f"dottup only {sorted(expected - got)[:5]}")
                else:
                    print(f"dottup L {length} {a[0]} / {b[0]}: {len(got)} points agree")
    print(f"{compared} comparisons, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
