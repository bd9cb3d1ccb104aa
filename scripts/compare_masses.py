#!/usr/bin/python3
"""Compares the monoisotopic masses `korva mass` prints for whole proteins with Biopython's.

Usage: compare_masses.py KORVA [--tolerance DA] [--keep FILE]

The proteins: well-known sequences, the proteins translated from the DNA examples Debian ships with BLAST+
(when present), and seeded random proteins with natural residue frequencies. Biopython counts free
cysteines (C3H7N1O2S1 as an amino acid), so korva runs with --cys reduced. Biopython's residue table carries
six decimals, which keeps the two within 0.001 Da only for proteins up to a few thousand residues.

Exit codes: 0 all agree, 1 a mass differs or korva failed, 77 Biopython is not installed (the test is skipped).
"""
import argparse
import glob
import os
import subprocess
import sys
import tempfile

try:
    from Bio.Seq import Seq
    from Bio.SeqUtils import molecular_weight
except ImportError:
    print("Biopython is not installed for", sys.executable, "- skipping", file=sys.stderr)
    sys.exit(77)

from protein_sets import KNOWN, random_proteins


def translated_examples():
    """Open reading frames of at least 30 codons in the BLAST+ example DNA files."""
    proteins = {}
    for path in sorted(glob.glob("/usr/share/doc/ncbi-blast+/examples/*.fa")):
        name, dna = None, []
        entries = []
        with open(path) as handle:
            for line in handle:
                if line.startswith(">"):
                    if name:
                        entries.append((name, "".join(dna)))
                    name, dna = line[1:].split()[0] if line[1:].split() else "x", []
                else:
                    dna.append(line.strip().upper())
        if name:
            entries.append((name, "".join(dna)))
        for name, dna in entries:
            if set(dna) - set("ACGT"):
                continue
            for frame in range(3):
                coding = dna[frame:]
                coding = coding[: len(coding) // 3 * 3]
                for index, piece in enumerate(str(Seq(coding).translate()).split("*")):
                    start = piece.find("M")
                    if start >= 0 and len(piece) - start >= 30:
                        key = "%s_%s_f%d_%d" % (os.path.basename(path), name.replace("|", "_"), frame, index)
                        proteins[key] = piece[start:]
    return proteins


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("korva")
    parser.add_argument("--tolerance", type=float, default=0.001)
    parser.add_argument("--keep", help="also write the proteins to this FastA file")
    args = parser.parse_args()

    proteins = dict(KNOWN)
    proteins.update(translated_examples())
    proteins.update(random_proteins(200))

    with tempfile.NamedTemporaryFile("w", suffix=".fasta", delete=False) as fasta:
        for name, sequence in proteins.items():
            fasta.write(">%s\n" % name)
            for i in range(0, len(sequence), 60):
                fasta.write(sequence[i : i + 60] + "\n")
    try:
        if args.keep:
            with open(fasta.name) as source, open(args.keep, "w") as target:
                target.write(source.read())
        run = subprocess.run([args.korva, "mass", "--cys", "reduced", "--fasta", fasta.name],
                             capture_output=True, text=True)
    finally:
        os.unlink(fasta.name)
    if run.returncode != 0:
        print("korva mass failed (%d): %s" % (run.returncode, run.stderr), file=sys.stderr)
        return 1

    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    name_column, mono_column = header.index("name"), header.index("monoisotopic")
    ours = {}
    for line in lines[1:]:
        fields = line.split("\t")
        ours[fields[name_column]] = float(fields[mono_column])

    failures, worst = 0, 0.0
    for name, sequence in proteins.items():
        theirs = molecular_weight(sequence, seq_type="protein", monoisotopic=True)
        if name not in ours:
            print("MISSING %s" % name)
            failures += 1
            continue
        difference = abs(ours[name] - theirs)
        worst = max(worst, difference)
        if difference > args.tolerance or name in KNOWN:
            print("%-8s %-40s %5d %14.5f %14.5f %9.6f" % ("DIFFERS" if difference > args.tolerance else "ok",
                                                        name, len(sequence), ours[name], theirs, difference))
            failures += difference > args.tolerance
    print("%d proteins (%d known, up to %d residues), largest difference %.6f Da, %d beyond %.4f Da"
          % (len(proteins), len(KNOWN), max(len(s) for s in proteins.values()), worst, failures, args.tolerance))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
