#!/usr/bin/env python3
"""Digest search results against independent programs. Masses of tryptic peptides (up to one missed cleavage, as
OpenMS Digestor cuts them and MassCalculator weighs them) of a few proteins of a generated database are searched
with `korva pmf --optimize --out`, and the saved result is read back with `korva pms`:

- every run of peptides the detailed reports list is a peptide Digestor makes from that protein with run length - 1
  missed cleavages, of the average mass MassCalculator gives (within the element tables' differences);
- every reported protein's pI agrees with EMBOSS iep given the same pK values (korva's user-defined set), when iep
  is installed.

Exit 77 (skipped) without Digestor or MassCalculator.

usage: compare_pmf_results.py KORVA [ENTRIES]
"""
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from compare_digestdb import digestor_groups, mass_calculator  # noqa: E402
from compare_pi import iep_points, side_chain_pk  # noqa: E402

HIT = re.compile(r"^\s*([\d.]+)\s+([\d.]+)\s*([AM])/(\d+)\s*(-?[\d.]+)\s+(-?[\d.]+)\s+(\d+)-\s*(\d+)\s+([A-Z]+)$")


def read_fasta(path):
    entries, header, seq = [], None, []
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith(">"):
            if header is not None:
                entries.append((header, "".join(seq)))
            header, seq = line, []
        else:
            seq.append(line.strip())
    if header is not None:
        entries.append((header, "".join(seq)))
    return entries


def digest(fasta, work, missed):
    out = os.path.join(work, "peptides%d.fasta" % missed)
    subprocess.run(["Digestor", "-in", fasta, "-out", out, "-missed_cleavages", str(missed), "-min_length", "1",
                    "-max_length", "100000", "-enzyme", "Trypsin"], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return [set(group) for group in digestor_groups(out)]


def reports(text):
    """(protein sequence, [(run length, computed Da, residues)]) per report."""
    result = []
    for block in text.split("Hit no.: ")[1:]:
        lines = block.splitlines()
        sequence = ""
        runs = []
        in_hits = False
        for line in lines:
            if re.match(r"^[a-zA-Z ]+\s+\d+$", line) and not line.startswith(("Coverage", "Matches", "Min.")):
                sequence += "".join(line.split()[:-1])
            if line.startswith("Peptide mass hits:"):
                in_hits = True
            elif line.startswith("Average difference"):
                in_hits = False
            elif in_hits:
                match = HIT.match(line)
                if match:
                    runs.append((int(match.group(4)), float(match.group(2)), match.group(9)))
        result.append((sequence.upper(), runs))
    return result


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    korva = sys.argv[1]
    entries = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    for tool in ("Digestor", "MassCalculator"):
        if shutil.which(tool) is None:
            print("%s not installed: skipped" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="korva_pmfres_")
    try:
        fasta = os.path.join(work, "proteins.fasta")
        subprocess.run([sys.executable, os.path.join(HERE, "..", "bench", "make_fasta.py"), fasta, str(entries),
                        "--style", "uniprot"], check=True)
        base = os.path.join(work, "tryptic")
        subprocess.run([korva, "digestdb", fasta, "--enzyme", "Trypsin", "--cys", "reduced", "--out", base],
                       check=True, stdout=subprocess.DEVNULL)
        proteins = read_fasta(fasta)
        by_sequence = {seq: k for k, (_, seq) in enumerate(proteins)}
        single = digest(fasta, work, 0)
        missed = digest(fasta, work, 1)
        if len(single) != len(proteins) or len(missed) != len(proteins):
            print("Digestor gave %d/%d groups for %d proteins" % (len(single), len(missed), len(proteins)))
            return 1

        # korva's user-defined pK set (ADVANCED bits 0..1 = 3), so iep can be given the same values.
        settings = os.path.join(work, "KORVA.INI")
        shipped = os.path.join(os.path.dirname(os.path.abspath(korva)), "KORVA.INI")
        text = open(shipped, encoding="latin-1").read()
        open(settings, "w", encoding="latin-1").write(re.sub(r"(?m)^ADVANCED=.*$", "ADVANCED=3", text))

        generator = random.Random(29)
        failures, runs_checked, searches = 0, 0, 0
        pis = {}
        for target in generator.sample(range(len(proteins)), 8):
            chosen = sorted(p for p in missed[target] if 6 <= len(p) <= 30)
            chosen = generator.sample(chosen, min(12, len(chosen)))
            if len(chosen) < 4:
                continue
            masses = mass_calculator(chosen, work, True)
            masses = ["%.4f" % m for m in masses if 500 < m < 3500]
            out = os.path.join(work, "r%d.pms" % target)
            subprocess.run([korva, "pmf", "--settings", settings, *masses, "--db", base, "--low-mass", "0",
                            "--high-mass", "1000", "--overlaps", "1", "--min-hits", "3", "--ppm", "50",
                            "--min-tolerance", "0.02", "--optimize", "--out", out], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            searches += 1
            table = json.loads(subprocess.run([korva, "pms", "--settings", settings, out, "--json"], check=True,
                                              capture_output=True, text=True).stdout)
            report = subprocess.run([korva, "pms", "--settings", settings, out, "--report", "all"], check=True,
                                    capture_output=True, text=True).stdout
            found = reports(report)
            if not found or by_sequence.get(found[0][0]) != target:
                failures += 1
                print("search for protein %d: first report is not that protein" % (target + 1))
            for (sequence, runs), row in zip(found, table):
                k = by_sequence.get(sequence)
                if k is None:
                    failures += 1
                    print("rank %s: the report's sequence is no protein of the database" % row["rank"])
                    continue
                pis["protein%d" % (k + 1)] = (sequence, row["pi"])
                if not runs:
                    continue
                weights = mass_calculator([r[2] for r in runs], work, True)
                for (length, computed, residues), weighed in zip(runs, weights):
                    runs_checked += 1
                    # a run of two is a peptide with one missed cleavage: Digestor's second list, not its first
                    cut = residues in single[k]
                    if (length == 1) != cut or residues not in missed[k]:
                        failures += 1
                        print("rank %s: %s (run of %d) is not a Digestor peptide" % (row["rank"], residues, length))
                    if abs(computed - weighed) > 0.02 + 0.0006 * len(residues):
                        failures += 1
                        print("%s: korva %.3f Da, MassCalculator %.3f Da" % (residues, computed, weighed))
        print("%d searches, %d reported runs against Digestor and MassCalculator" % (searches, runs_checked))

        iep = shutil.which("iep")
        if iep:
            sides = side_chain_pk(korva)
            theirs = iep_points(iep, {name: seq for name, (seq, _) in pis.items()}, sides, work)
            worst = 0.0
            for name, (_, ours) in pis.items():
                if name not in theirs:
                    failures += 1
                    print("iep gave nothing for %s" % name)
                    continue
                worst = max(worst, abs(ours - theirs[name]))
            # the result table keeps two decimals
            if worst > 0.006:
                failures += 1
            print("%d proteins' pI against EMBOSS iep: largest difference %.4f" % (len(pis), worst))
        else:
            print("EMBOSS iep not installed: pI not compared")
        return 1 if failures or runs_checked == 0 else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
