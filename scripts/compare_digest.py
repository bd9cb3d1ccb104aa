#!/usr/bin/python3
"""Compares the peptides `korva digest` cuts with those of OpenMS Digestor, protein by protein.

Usage: compare_digest.py KORVA [--all] [--input SWISSPROT_FILE] [--keep FOLDER]

The proteins are the entries of the EMBOSS test Swiss-Prot file made of the twenty standard residues alone
(Digestor cuts at X and knows B, Z and J, where korva's rules differ by design). For each enzyme of Digestor's
list and its rule in korva's language, and for 0..3 missed cleavages, both programs digest the same FastA file;
for every protein the multisets of peptide sequences must be equal.

One difference is by design: Digestor counts a site before residue 1 for Lys-N on a protein that starts with K
and lists its first peptides twice; those proteins are left out of the Lys-N comparison and counted apart.

Without --all a subset of enzymes for each count of missed cleavages runs (the ctest); --all runs every pair and
prints the table.

Exit codes: 0 all agree, 1 a protein differs or a program failed, 77 Digestor or the protein file is missing.
"""
import argparse
import collections
import os
import shutil
import subprocess
import sys
import tempfile

DEFAULT_INPUT = "/usr/share/EMBOSS/test/swiss/seq.dat"
STANDARD = set("ACDEFGHIKLMNPQRSTVWY")

# Digestor's enzyme name -> the same specificity in korva's rule language.
ENZYMES = [
    ("Trypsin", "/K/R-\\P"),
    ("Trypsin/P", "/K/R"),
    ("Lys-C", "/K-\\P"),
    ("Lys-C/P", "/K"),
    ("Arg-C", "/R-\\P"),
    ("Arg-C/P", "/R"),
    ("Asp-N/B", "-/D"),
    ("Asp-N_ambic", "-/D/E"),
    ("Lys-N", "-/K"),
    ("Chymotrypsin", "/F/Y/W/L-\\P"),
    ("Chymotrypsin/P", "/F/Y/W/L"),
    ("V8-DE", "/E/D-\\P"),
    ("V8-E", "/E-\\P"),
    ("CNBr", "/M"),
    ("PepsinA + P", "/F/L-\\P"),
    ("PepsinA", "/F/L"),
    ("proline endopeptidase", "/H/K/R,/P-\\P"),
    ("Formic_acid", "/D;-/D"),
    ("TrypChymo", "/F/Y/W/L/K/R-\\P"),
]

# The ctest's share: every kind of rule (after, before, two positions, joined) at some count of missed cleavages.
SUBSET = {
    0: ["Trypsin", "Asp-N/B", "proline endopeptidase"],
    1: ["Lys-N", "Chymotrypsin", "Formic_acid"],
    2: ["Trypsin/P", "V8-DE"],
    3: ["TrypChymo", "CNBr"],
}


def read_swissprot(path):
    """[(ID, residues)] of a Swiss-Prot flat file."""
    entries, name, residues, in_sequence = [], None, [], False
    with open(path, encoding="latin-1") as handle:
        for line in handle:
            if line.startswith("ID   "):
                name, residues, in_sequence = line.split()[1], [], False
            elif line.startswith("SQ   "):
                in_sequence = True
            elif line.startswith("//"):
                if name:
                    entries.append((name, "".join(residues)))
                name, in_sequence = None, False
            elif in_sequence:
                residues.append("".join(line.split()))
    return entries


def read_fasta_peptides(path):
    """{protein: Counter of peptides} of Digestor's output: one record per peptide, named after its protein."""
    peptides = collections.defaultdict(collections.Counter)
    name, parts = None, []

    def flush():
        if name is not None:
            peptides[name]["".join(parts)] += 1

    with open(path) as handle:
        for line in handle:
            line = line.strip()
            if line.startswith(">"):
                flush()
                name, parts = line[1:].split()[0] if line[1:].split() else "", []
            elif line:
                parts.append(line)
    flush()
    return peptides


def korva_peptides(korva, fasta, rule, missed):
    run = subprocess.run([korva, "digest", "--fasta", fasta, "--rule", rule, "--missed", str(missed),
                          "--columns", "protein,sequence"], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("korva digest failed: " + run.stderr.strip())
    peptides = collections.defaultdict(collections.Counter)
    for line in run.stdout.splitlines()[1:]:
        protein, sequence = line.split("\t")
        peptides[protein][sequence] += 1
    return peptides


def digestor_peptides(digestor, fasta, enzyme, missed, folder):
    out = os.path.join(folder, "digestor.fasta")
    run = subprocess.run([digestor, "-in", fasta, "-out", out, "-missed_cleavages", str(missed), "-min_length", "1",
                          "-max_length", "100000", "-enzyme", enzyme, "-no_progress"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("Digestor failed: " + (run.stderr or run.stdout).strip()[-400:])
    return read_fasta_peptides(out)


def compare(korva, digestor, proteins, fasta, enzyme, rule, missed, folder):
    """(agreeing, compared, set apart, first differences)"""
    ours = korva_peptides(korva, fasta, rule, missed)
    theirs = digestor_peptides(digestor, fasta, enzyme, missed, folder)
    agree, compared, apart, differences = 0, 0, 0, []
    for name, sequence in proteins:
        if enzyme == "Lys-N" and sequence.startswith("K"):
            apart += 1
            continue
        compared += 1
        if ours.get(name, collections.Counter()) == theirs.get(name, collections.Counter()):
            agree += 1
        elif len(differences) < 3:
            only_ours = ours.get(name, collections.Counter()) - theirs.get(name, collections.Counter())
            only_theirs = theirs.get(name, collections.Counter()) - ours.get(name, collections.Counter())
            differences.append("%s: korva only %s; Digestor only %s" % (
                name, sorted(only_ours.elements())[:4], sorted(only_theirs.elements())[:4]))
    return agree, compared, apart, differences


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("korva")
    parser.add_argument("--all", action="store_true", help="every enzyme at 0..3 missed cleavages")
    parser.add_argument("--input", default=DEFAULT_INPUT)
    parser.add_argument("--keep", help="write the FastA file into this folder and keep it")
    args = parser.parse_args()

    digestor = shutil.which("Digestor")
    if not digestor:
        print("Digestor (OpenMS TOPP) is not installed: skipped")
        return 77
    if not os.path.exists(args.input):
        print("%s is missing: skipped" % args.input)
        return 77

    proteins = [(name, seq) for name, seq in read_swissprot(args.input) if seq and set(seq) <= STANDARD]
    folder = args.keep or tempfile.mkdtemp(prefix="korva-digest-")
    os.makedirs(folder, exist_ok=True)
    fasta = os.path.join(folder, "proteins.fasta")
    with open(fasta, "w") as handle:
        for name, sequence in proteins:
            handle.write(">%s\n" % name)
            for i in range(0, len(sequence), 60):
                handle.write(sequence[i:i + 60] + "\n")

    rules = dict(ENZYMES)
    failed = False
    try:
        print("%d proteins of the twenty standard residues" % len(proteins))
        print("%-24s %s" % ("enzyme", "  ".join("p=%d" % p for p in range(4))))
        pairs = [(enzyme, p) for enzyme, _ in ENZYMES for p in range(4)] if args.all else \
            [(enzyme, p) for p, names in SUBSET.items() for enzyme in names]
        results = {}
        for enzyme, missed in pairs:
            agree, compared, apart, differences = compare(args.korva, digestor, proteins, fasta, enzyme,
                                                          rules[enzyme], missed, folder)
            results[(enzyme, missed)] = "%d/%d" % (agree, compared) + ("+%d" % apart if apart else "")
            if agree != compared:
                failed = True
                print("%s, %d missed: %d of %d proteins differ" % (enzyme, missed, compared - agree, compared))
                for line in differences:
                    print("   " + line)
        for enzyme, _ in ENZYMES:
            cells = [results.get((enzyme, p), "-") for p in range(4)]
            if any(c != "-" for c in cells):
                print("%-24s %s" % (enzyme, "  ".join("%-9s" % c for c in cells)))
        print("(agreeing/compared; +N proteins set apart by design)")
    except RuntimeError as error:
        print(error)
        failed = True
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
