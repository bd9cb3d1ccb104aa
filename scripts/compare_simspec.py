#!/usr/bin/python3
"""Compares the sticks of `korva simspec` with OpenMS Digestor and MassCalculator.

Usage: compare_simspec.py KORVA [COUNT]

Known proteins and COUNT seeded random ones (default 60) are digested with trypsin, no missed cleavages, cysteine
reduced. Each protein's peptides must be Digestor's (as a multiset), and each stick's m/z MassCalculator's m/z at
charge 1 plus an electron (0.00054858 Da): korva's sticks carry a hydrogen atom, the tool a proton. Monoisotopic
sticks agree within 1e-5 Da plus 2.5e-8 of the mass (the residue tables part by that much); average sticks within
2e-3 Da plus 2e-5 of the mass, the difference of the two element tables' average masses.

Exit codes: 0 all agree, 1 a value differs or a program failed, 77 Digestor or MassCalculator is missing (skipped).
"""
import os
import shutil
import subprocess
import sys
import tempfile
from collections import Counter, defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from protein_sets import KNOWN, random_proteins  # noqa: E402

ELECTRON = 0.00054858


def korva_sticks(korva, fasta, proteins, mass_option):
    run = subprocess.run([korva, "simspec", "--fasta", fasta, "--enzyme", "Trypsin", "--cys", "reduced", mass_option],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("korva simspec failed (%d): %s" % (run.returncode, run.stderr))
    sticks = defaultdict(list)
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    for line in lines[1:]:
        cells = dict(zip(header, line.split("\t")))
        start, end = int(cells["start"]), int(cells["end"])
        sticks[cells["name"]].append((proteins[cells["name"]][start - 1:end], float(cells["theoretical"])))
    return sticks


def digestor(fasta, work):
    out = os.path.join(work, "peptides.fasta")
    subprocess.run(["Digestor", "-in", fasta, "-out", out, "-missed_cleavages", "0", "-min_length", "1",
                    "-max_length", "100000", "-enzyme", "Trypsin"], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    groups, name, residues = defaultdict(list), None, []
    with open(out) as handle:
        for line in handle:
            line = line.strip()
            if line.startswith(">"):
                if name is not None:
                    groups[name].append("".join(residues))
                name, residues = line[1:].split()[0], []
            else:
                residues.append(line)
    if name is not None:
        groups[name].append("".join(residues))
    return groups


def mass_calculator(peptides, work, average):
    src = os.path.join(work, "peptides.tsv")
    out = os.path.join(work, "mz.csv")
    with open(src, "w") as f:
        f.write("\n".join(peptides) + "\n")
    # The table keeps every digit; mz_only rounds to six significant ones.
    cmd = ["MassCalculator", "-in", src, "-out", out, "-format", "table", "-charge", "1"]
    if average:
        cmd.append("-average_mass")
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    values = {}
    for line in open(out).read().splitlines()[1:]:
        cells = line.split("\t")
        values[cells[0].strip('"')] = float(cells[3])
    return values


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    korva = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    for tool in ("Digestor", "MassCalculator"):
        if shutil.which(tool) is None:
            print("%s not installed - skipping" % tool, file=sys.stderr)
            return 77
    proteins = dict(KNOWN)
    proteins.update(random_proteins(count))
    work = tempfile.mkdtemp(prefix="korva_simspec_")
    failures = compared = 0
    try:
        fasta = os.path.join(work, "proteins.fasta")
        with open(fasta, "w") as out:
            for name, residues in proteins.items():
                out.write(">%s\n%s\n" % (name, residues))
        expected = digestor(fasta, work)
        peptides = sorted({p for group in expected.values() for p in group})
        for option, average, absolute, relative in (("--mono", False, 1e-5, 2.5e-8), ("--average", True, 2e-3, 2e-5)):
            sticks = korva_sticks(korva, fasta, proteins, option)
            tool = mass_calculator(peptides, work, average)
            worst = 0.0
            for name in proteins:
                ours = sticks.get(name, [])
                if Counter(p for p, _ in ours) != Counter(expected.get(name, [])):
                    failures += 1
                    print("%s %s: peptides differ from Digestor's" % (name, option))
                    continue
                for i in range(1, len(ours)):
                    if ours[i][1] < ours[i - 1][1]:
                        failures += 1
                        print("%s: sticks not sorted by m/z" % name)
                for peptide, mz in ours:
                    reference = tool[peptide] + ELECTRON
                    difference = abs(mz - reference)
                    worst = max(worst, difference)
                    compared += 1
                    if difference > absolute + relative * mz:
                        failures += 1
                        if failures <= 20:
                            print("%s %s: korva %.6f, MassCalculator + e %.6f" % (peptide, option, mz, reference))
            print("%s: %d proteins, largest difference %.2e Da" % (option, len(proteins), worst))
    finally:
        shutil.rmtree(work)
    print("%d sticks compared, %d differ" % (compared, failures))
    return 1 if failures or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
