#!/usr/bin/python3
"""Compares korva's structure predictions with independent programs on the proteins of EMBOSS's test data.

Usage: compare_structure.py KORVA [--verbose]

- korva structure against EMBOSS garnier -idc 0 (GOR I, states only): the state of the largest sum at every
  position 9 .. length - 8; ties are counted apart. Skipped, and said so, while korva's GOR tables are incomplete.
- korva profile --kind hydrophilicity against Biopython ProteinAnalysis.protein_scale(ProtParamData.hw, 7), to 1e-9.
- korva antigenic --predict a --run a=7 against EMBOSS antigenic -minlen 7: the residues in sites. korva's must be
  those of runs of 7 windows whose mean lies strictly above the cut-off (1.0, or the mean of the window means when
  that is lower); EMBOSS's those of windows at or above it. A protein on which they differ must differ only next to
  a window whose mean is the cut-off itself.
- korva wheel against EMBOSS pepwheel -steps 18 -turns 5 -graph data: the angle of each residue on the wheel;
  pepwheel goes clockwise, korva draws the mirror image, so korva's x over its radius is pepwheel's negated.
Only proteins of the twenty standard residues are compared.

Exit codes: 0 all agree, 1 a value differs or a program failed, 77 EMBOSS or its test data is missing (skipped).
"""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

TEST_PROTEINS = "/usr/share/EMBOSS/test/swiss/seq.dat"
STANDARD = set("ACDEFGHIKLMNPQRSTVWY")
KT = {"A": 1.064, "C": 1.412, "D": 0.866, "E": 0.851, "F": 1.091, "G": 0.874, "H": 1.105, "I": 1.152, "K": 0.930,
      "L": 1.250, "M": 0.826, "N": 0.776, "P": 1.064, "Q": 1.015, "R": 0.873, "S": 1.012, "T": 0.909, "V": 1.383,
      "W": 0.893, "Y": 1.161}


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


def write_fasta(path, proteins):
    with open(path, "w") as handle:
        for name, residues in proteins.items():
            handle.write(">%s\n%s\n" % (name, residues))


def tsv(text):
    lines = text.splitlines()
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


def garnier_states(path):
    """{name: {position: state letter}} from a garnier tagseq report."""
    states, name, offset = {}, None, 0
    with open(path) as handle:
        for line in handle:
            match = re.match(r"# Sequence: (\S+)", line)
            if match:
                name, offset = match.group(1), 0
                states[name] = {}
                continue
            if name is None:
                continue
            if re.match(r"^\s+\.\s+\d+", line):
                block = None
                continue
            for tag, letter in (("helix ", "H"), ("sheet ", "E"), ("turns ", "T"), (" coil ", "C")):
                if line.startswith(tag):
                    for i, c in enumerate(line[6:].rstrip("\n")):
                        if c == letter:
                            states[name][offset + i + 1] = letter
                    if tag == " coil ":
                        offset += 50
    return states


def antigenic_regions(path):
    regions, name = {}, None
    with open(path) as handle:
        for line in handle:
            match = re.match(r"# Sequence: (\S+)", line)
            if match:
                name = match.group(1)
                regions[name] = set()
            match = re.search(r"at residues (\d+)->(\d+)", line)
            if match and name:
                regions[name].update(range(int(match.group(1)), int(match.group(2)) + 1))
    return regions


def compare_gor(korva, fasta, proteins, work, report):
    out = run([korva, "structure", "--fasta", fasta])
    if "only part of their rows" in out.stderr:
        print("garnier: SKIPPED, korva's GOR tables are incomplete (%s)" % out.stderr.strip())
        return True
    garnier = os.path.join(work, "garnier.txt")
    run(["garnier", "-sequence", fasta, "-idc", "0", "-outfile", garnier, "-auto"])
    theirs = garnier_states(garnier)
    same = ties = differ = 0
    for row in tsv(out.stdout):
        sums = [int(row[k]) for k in ("helix", "sheet", "turn", "coil")]
        expected = theirs.get(row["name"], {}).get(int(row["position"]))
        if expected is None:
            continue
        if row["state"] == expected:
            same += 1
        elif sums.count(max(sums)) > 1 and sums["HETC".index(expected)] == max(sums):
            ties += 1
        else:
            differ += 1
            report("garnier %s %s: korva %s, garnier %s %s" % (row["name"], row["position"], row["state"], expected, sums))
    print("garnier: %d positions agree, %d ties, %d differ" % (same, ties, differ))
    return differ == 0


def compare_hw(korva, proteins, fasta):
    try:
        from Bio.SeqUtils.ProtParam import ProteinAnalysis
        from Bio.SeqUtils import ProtParamData
    except ImportError:
        print("Biopython: SKIPPED, not installed")
        return True
    rows = tsv(run([korva, "profile", "--kind", "hydrophilicity", "--fasta", fasta]).stdout)
    ours = {}
    for row in rows:
        ours.setdefault(row["name"], []).append(float(row["value"]))
    worst, count = 0.0, 0
    for name, residues in proteins.items():
        theirs = ProteinAnalysis(residues).protein_scale(ProtParamData.hw, 7)
        mine = ours.get(name, [])
        if len(mine) != len(theirs):
            print("Biopython %s: %d points, korva %d" % (name, len(theirs), len(mine)))
            return False
        for a, b in zip(mine, theirs):
            worst = max(worst, abs(a - b))
            count += 1
    print("Biopython hw window 7: %d points, largest difference %.2e" % (count, worst))
    return worst <= 1e-9


def window_marks(residues, at_or_above):
    """Residues in runs of at least 7 windows whose mean is above the cut-off, and those within 1e-6 of it."""
    means = [sum(KT[c] for c in residues[i:i + 7]) / 7 for i in range(len(residues) - 6)]
    if not means:
        return set(), set()
    cut = min(sum(means) / len(means), 1.0)
    marks, near, run = set(), set(), []
    for i, m in enumerate(means + [-1e9]):
        if abs(m - cut) < 1e-6:
            near.add(i + 4)
        if i < len(means) and (m > cut - 1e-6 if at_or_above else m > cut + 1e-6):
            run.append(i + 4)
        else:
            if len(run) >= 7:
                marks.update(run)
            run = []
    return marks, near


def compare_antigenic(korva, proteins, fasta, work, report):
    """korva's sites are those of windows strictly above its cut-off (the mean of the window means, at most 1.0);
    EMBOSS's are explained when they are those of windows at or above the same cut-off. A window whose mean lies
    within 1e-6 of the cut-off (a mean of exactly 1.0 in floating point) is a tie, on which either may fall."""
    output = os.path.join(work, "antigenic.txt")
    run(["antigenic", "-sequence", fasta, "-minlen", "7", "-outfile", output, "-auto"])
    theirs = antigenic_regions(output)
    ours = {}
    for row in tsv(run([korva, "antigenic", "--predict", "a", "--run", "a=7", "--fasta", fasta]).stdout):
        ours.setdefault(row["name"], set()).update(range(int(row["from"]), int(row["to"]) + 1))
    same = explained = faults = 0
    for name, residues in proteins.items():
        mine, other = ours.get(name, set()), theirs.get(name, set())
        strict, near = window_marks(residues, False)
        inclusive, _ = window_marks(residues, True)
        if mine != strict:
            faults += 1
            report("antigenic %s: korva %s, strictly above the cut-off %s" % (name, sorted(mine ^ strict), ""))
            continue
        if mine == other:
            same += 1
            continue
        # A run that reaches 7 windows only through windows at the cut-off is decided by the tie.
        unexplained = [r for r in other ^ inclusive if not any(abs(r - n) <= 7 for n in near)]
        if unexplained:
            faults += 1
            report("antigenic %s: EMBOSS differs from at-or-above at %s" % (name, unexplained))
        else:
            explained += 1
            if report.verbose:
                report("antigenic %s: EMBOSS adds %s, korva %s (windows at the cut-off)" %
                       (name, sorted(other - mine), sorted(mine - other)))
    print("antigenic: %d of %d proteins the same sites; %d differ only by windows at the cut-off (EMBOSS counts a "
          "window at it, korva only above), %d unexplained" % (same, len(proteins), explained, faults))
    return faults == 0


def compare_wheel(korva, work):
    residues = "MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLG"
    fasta = os.path.join(work, "wheel.fasta")
    write_fasta(fasta, {"wheel": residues})
    run(["pepwheel", "-sequence", fasta, "-steps", "18", "-turns", "5", "-graph", "data", "-goutfile",
         os.path.join(work, "wheel"), "-auto"], cwd=work)
    lines = []
    with open(os.path.join(work, "wheel1.dat")) as handle:
        for line in handle:
            m = re.match(r"Line x1 (\S+) y1 (\S+) x2 (\S+) y2 (\S+) colour 0", line)
            if m:
                lines.append(tuple(float(v) for v in m.groups()))
    # The helix's path: the line that starts straight up, then each one starting where the last ended.
    path = [(lines[0][0], lines[0][1])]
    i = 0
    while i < len(lines):
        x1, y1, x2, y2 = lines[i]
        if abs(x1 - path[-1][0]) < 1e-6 and abs(y1 - path[-1][1]) < 1e-6:
            path.append((x2, y2))
        i += 1
    theirs = path[:len(residues)]
    rows = tsv(run([korva, "wheel", residues, "--to", str(len(residues))]).stdout)
    worst = 0.0
    for row, (px, py) in zip(rows, theirs):
        radius = math.hypot(px, py)
        r = math.hypot(float(row["x"]), float(row["y"]))
        # korva's y grows downwards on the screen; pepwheel's upwards.
        worst = max(worst, abs(float(row["x"]) / r + px / radius), abs(-float(row["y"]) / r - py / radius))
    print("pepwheel: %d residues, largest difference of the unit positions %.2e" % (min(len(rows), len(theirs)), worst))
    return len(theirs) == len(residues) and worst < 1e-5


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    needed = ("seqret", "garnier", "antigenic", "pepwheel")
    if not os.path.exists(TEST_PROTEINS) or not all(shutil.which(t) for t in needed):
        print("EMBOSS or its test data is missing: skipped")
        return 77
    shown = [0]

    def report(text):
        shown[0] += 1
        if args.verbose or shown[0] <= 20:
            print("  " + text)
    report.verbose = args.verbose

    with tempfile.TemporaryDirectory() as work:
        everything = os.path.join(work, "all.fasta")
        run(["seqret", "-sequence", TEST_PROTEINS, "-outseq", everything, "-auto"])
        proteins = {n: s for n, s in read_fasta(everything).items() if s and set(s) <= STANDARD}
        fasta = os.path.join(work, "standard.fasta")
        write_fasta(fasta, proteins)
        print("%d proteins of standard residues" % len(proteins))
        ok = compare_gor(args.korva, fasta, proteins, work, report)
        ok = compare_hw(args.korva, proteins, fasta) and ok
        ok = compare_antigenic(args.korva, proteins, fasta, work, report) and ok
        ok = compare_wheel(args.korva, work) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
