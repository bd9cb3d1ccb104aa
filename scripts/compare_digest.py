#!/usr/bin/python3
"""Compares the peptides `korva digest` cuts with those of OpenMS Digestor, protein by protein.

Usage: compare_digest.py KORVA [--all | --cleavage] [--input SWISSPROT_FILE] [--keep FOLDER]

The proteins are the entries of the EMBOSS test Swiss-Prot file made of the twenty standard residues alone
(Digestor cuts at X and knows B, Z and J, where korva's rules differ by design). For each enzyme of Digestor's
list and its rule in korva's language, and for 0..3 missed cleavages, both programs digest the same FastA file;
for every protein the multisets of peptide sequences must be equal.

One difference is by design: Digestor counts a site before residue 1 for Lys-N on a protein that starts with K
and lists its first peptides twice; those proteins are left out of the Lys-N comparison and counted apart.

Without --all a subset of enzymes for each count of missed cleavages runs (the ctest); --all runs every pair and
prints the table.

--cleavage compares `korva cleavage` instead: for the eight slots of the shipped enzyme list (slot 2's rule with L
added, as Digestor's Chymotrypsin has it) Digestor cuts without missed cleavages, MassCalculator weighs the
peptides (average and monoisotopic, free cysteines), and per protein and slot the number of peptides, of
one-residue peptides and of peptides in each 500 Da bin of average mass must equal korva's, and so must the
residues that the peptides of 500 to 5000 Da (monoisotopic, strictly inside) leave uncovered and cover once,
with korva's retention limits opened wide. A protein with a peptide within 0.05 Da of a bin edge or a window limit
is left out of that slot and counted apart.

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


# Slots 1..8 of the shipped enzyme list: the Digestor enzyme and korva's rule for it.
SLOTS = [
    ("Trypsin", "/K/R-\\P"),
    ("Chymotrypsin", "/F/Y/W/L-\\P"),
    ("Lys-C", "/K-\\P"),
    ("Arg-C", "/R-\\P"),
    ("Asp-N/B", "-/D"),
    ("V8-DE", "/E/D-\\P"),
    ("V8-E", "/E-\\P"),
    ("CNBr", "/M"),
]
EDGE = 0.05


def mass_calculator(tool, peptides, folder, average):
    path = os.path.join(folder, "peptides.tsv")
    with open(path, "w") as handle:
        handle.write("\n".join(peptides) + "\n")
    command = [tool, "-in", path, "-format", "mass_only"] + (["-average_mass"] if average else [])
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("MassCalculator failed: " + (run.stderr or run.stdout).strip()[-400:])
    masses = []
    for line in run.stdout.splitlines():
        try:
            masses.append(float(line))
        except ValueError:
            pass
    if len(masses) != len(peptides):
        raise RuntimeError("MassCalculator gave %d masses for %d peptides" % (len(masses), len(peptides)))
    return dict(zip(peptides, masses))


def expected_row(sequence, peptides, average, mono):
    """The row korva should print for one protein's peptides (in order), or None near an edge."""
    bins = [0] * 8
    for peptide in peptides:
        mass = average[peptide]
        if any(abs(mass - 500 * k) < EDGE for k in range(1, 8)):
            return None
        bins[min(int(mass) // 500, 7)] += 1
    covered = 0
    for peptide in peptides:
        mass = mono[peptide]
        if abs(mass - 500) < EDGE or abs(mass - 5000) < EDGE:
            return None
        if 500 < mass < 5000:
            covered += len(peptide)
    singles = sum(1 for peptide in peptides if len(peptide) == 1)
    return [len(peptides), singles] + bins + [len(sequence) - covered, covered]


def compare_cleavage(korva, digestor, proteins, fasta, folder):
    calculator = shutil.which("MassCalculator")
    if not calculator:
        print("MassCalculator (OpenMS TOPP) is not installed: skipped")
        return 77
    settings = os.path.join(folder, "slots.ini")
    with open(settings, "w") as handle:
        handle.write("[DISPLAY]\r\n[ENZYMES]\r\n")
        for n, (enzyme, rule) in enumerate(SLOTS, 1):
            handle.write("ENZNAME%d=%s\r\nENZCOND%d=%s\r\n" % (n, enzyme, n, rule))
    run = subprocess.run([korva, "cleavage", "--settings", settings, "--fasta", fasta, "--cys", "reduced",
                          "--hplc-range", "-1000000-1000000"], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("korva cleavage failed: " + run.stderr.strip())
    ours = {}
    for line in run.stdout.splitlines()[1:]:
        fields = line.split("\t")
        ours[(fields[0], int(fields[1]))] = [int(f) for f in fields[3:13]] + [int(f) for f in fields[15:17]]
    failed = False
    print("%d proteins of the twenty standard residues" % len(proteins))
    print("%-14s %-14s %s" % ("slot", "Digestor", "agreeing/compared (+set apart near an edge)"))
    for n, (enzyme, _) in enumerate(SLOTS, 1):
        theirs = digestor_peptides(digestor, fasta, enzyme, 0, folder)
        every = sorted({p for counter in theirs.values() for p in counter})
        average = mass_calculator(calculator, every, folder, True)
        mono = mass_calculator(calculator, every, folder, False)
        agree, compared, apart, differences = 0, 0, 0, []
        for name, sequence in proteins:
            peptides = list(theirs.get(name, collections.Counter()).elements())
            expected = expected_row(sequence, peptides, average, mono)
            if expected is None:
                apart += 1
                continue
            compared += 1
            got = ours.get((name, n))
            if got == expected:
                agree += 1
            elif len(differences) < 3:
                differences.append("%s: korva %s; Digestor %s" % (name, got, expected))
        print("%-14s %-14s %d/%d+%d" % (n, enzyme, agree, compared, apart))
        if agree != compared:
            failed = True
            for line in differences:
                print("   " + line)
    print("(columns compared: peptides, one-residue peptides, bins 1..8, uncovered, single)")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("korva")
    parser.add_argument("--all", action="store_true", help="every enzyme at 0..3 missed cleavages")
    parser.add_argument("--cleavage", action="store_true", help="korva cleavage's statistics of the eight slots")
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

    if args.cleavage:
        try:
            return compare_cleavage(args.korva, digestor, proteins, fasta, folder)
        except RuntimeError as error:
            print(error)
            return 1
        finally:
            if not args.keep:
                shutil.rmtree(folder, ignore_errors=True)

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
