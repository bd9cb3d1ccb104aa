#!/usr/bin/python3
"""Compares the motif matches of `korva motif` with seqkit locate and EMBOSS fuzzpro on a generated protein file.

Usage: compare_motif.py KORVA [--entries N]

korva's patterns are turned into the other programs' syntax: "?" becomes "." (seqkit) or "x" (fuzzpro), an
isobaric pair a character class, and --invert a second, reversed pattern. Matches are compared as sets of
(entry, start, end); overlapping matches count, which both programs report as well.

Exit codes: 0 all agree, 1 a match differs or a program failed, 77 neither seqkit nor fuzzpro is installed.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (korva arguments, seqkit patterns)
SEQKIT_CASES = [
    (["N?T"], ["N.T"]),
    (["?K"], [".K"]),
    (["K?"], ["K."]),
    (["W??C"], ["W..C"]),
    (["LL", "--li"], ["[LI][LI]"]),
    (["QG", "--qk"], ["[QK]G"]),
    (["MW", "--fm"], ["[MF]W"]),
    (["KP", "--invert"], ["KP", "PK"]),
    (["RGD", "--preset", "basic"], ["RGD", "R", "K"]),
]


def short(name):
    """The entry name as both programs print it: fuzzpro keeps only the last "|" field of a database header."""
    return name.split()[0].split("|")[-1] if name else name


def korva_matches(korva, fasta, arguments):
    run = subprocess.run([korva, "motif", *arguments, "--fasta", fasta], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("korva motif %s failed: %s" % (" ".join(arguments), run.stderr))
    rows = run.stdout.splitlines()[1:]
    return {(short(f[0]), int(f[2]), int(f[3])) for f in (row.split("\t") for row in rows)}


def seqkit_matches(seqkit, fasta, patterns):
    command = [seqkit, "locate", "-t", "protein", "-r", "-P", "-j", "1"]
    for pattern in patterns:
        command += ["-p", pattern]
    run = subprocess.run(command + [fasta], capture_output=True, text=True, check=True)
    rows = run.stdout.splitlines()[1:]
    return {(short(f[0]), int(f[4]), int(f[5])) for f in (row.split("\t") for row in rows)}


def fuzzpro_matches(fuzzpro, fasta, pattern, folder):
    out = os.path.join(folder, "fuzzpro.txt")
    subprocess.run([fuzzpro, "-sequence", fasta, "-pattern", pattern, "-rformat", "excel", "-outfile", out,
                    "-auto"], capture_output=True, check=True)
    matches = set()
    with open(out) as handle:
        for line in handle:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3 or fields[0] == "SeqName":
                continue
            matches.add((short(fields[0]), int(fields[1]), int(fields[2])))
    return matches


def report(label, mine, theirs):
    if mine == theirs:
        print("%s: %d matches agree" % (label, len(mine)))
        return True
    print("%s: %d only korva, %d only the other, e.g. %s / %s"
          % (label, len(mine - theirs), len(theirs - mine), sorted(mine - theirs)[:3], sorted(theirs - mine)[:3]))
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--entries", type=int, default=3000)
    args = parser.parse_args()
    seqkit, fuzzpro = shutil.which("seqkit"), shutil.which("fuzzpro")
    if not seqkit and not fuzzpro:
        print("neither seqkit nor fuzzpro is installed: skipped")
        return 77
    agree = True
    with tempfile.TemporaryDirectory() as folder:
        fasta = os.path.join(folder, "proteins.fasta")
        subprocess.run([sys.executable, os.path.join(HERE, "..", "bench", "make_fasta.py"), fasta,
                        str(args.entries)], check=True)
        if seqkit:
            for arguments, patterns in SEQKIT_CASES:
                label = "seqkit %s" % " ".join(arguments)
                agree &= report(label, korva_matches(args.korva, fasta, arguments),
                                seqkit_matches(seqkit, fasta, patterns))
        else:
            print("seqkit is not installed: its cases skipped")
        if fuzzpro:
            agree &= report("fuzzpro N-x-[ST]", korva_matches(args.korva, fasta, ["--preset", "nglyc"])
                            - korva_matches(args.korva, fasta, ["N?C"]),
                            fuzzpro_matches(fuzzpro, fasta, "N-x-[ST]", folder))
            agree &= report("fuzzpro C-x(2)-C", korva_matches(args.korva, fasta, ["C??C"]),
                            fuzzpro_matches(fuzzpro, fasta, "C-x(2)-C", folder))
        else:
            print("fuzzpro is not installed: its cases skipped")
    return 0 if agree else 1


if __name__ == "__main__":
    sys.exit(main())
