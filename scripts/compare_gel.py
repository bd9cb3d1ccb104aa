#!/usr/bin/python3
"""Compares the spots `korva gel --fasta` places with Biopython's average masses and EMBOSS iep's pI values.

Usage: compare_gel.py KORVA [--mass-tolerance PERCENT] [--pi-tolerance PH]

The proteins: those of EMBOSS's test database (swiss/seq.dat, through seqret, when emboss-test is installed) and
seeded random proteins of natural composition, written as one FastA database the way the gel window reads one.
Masses: Biopython's ProteinAnalysis.molecular_weight() counts free cysteines, so korva runs with --cys reduced.
pI: korva with its user-defined pK set (--pk-set 4) beside iep given the same pK values, grouped by terminal pK
as scripts/compare_pi.py does.

Exit codes: 0 all agree, 1 a value differs or a program failed, 77 neither Biopython nor iep is installed.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from protein_sets import KNOWN, random_proteins  # noqa: E402
from compare_pi import iep_points, side_chain_pk  # noqa: E402

try:
    from Bio.SeqUtils.ProtParam import ProteinAnalysis
except ImportError:
    ProteinAnalysis = None

SWISS = "/usr/share/EMBOSS/test/swiss/seq.dat"
STANDARD = set("ACDEFGHIKLMNPQRSTVWY")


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


def korva_gel(korva, fasta, *options):
    run = subprocess.run([korva, "gel", "--fasta", fasta, *options], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("korva gel failed (%d): %s" % (run.returncode, run.stderr))
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    rows = [line.split("\t") for line in lines[1:]]
    return {row[header.index("name")]: (float(row[header.index("mass")]), float(row[header.index("pI")]))
            for row in rows}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("korva")
    parser.add_argument("--mass-tolerance", type=float, default=0.02, help="percent")
    parser.add_argument("--pi-tolerance", type=float, default=0.01)
    args = parser.parse_args()
    iep = shutil.which("iep")
    if ProteinAnalysis is None and not iep:
        print("neither Biopython nor EMBOSS iep is installed - skipping", file=sys.stderr)
        return 77
    korva = os.path.abspath(args.korva)
    proteins = dict(KNOWN)
    proteins.update(random_proteins(200, seed=41))
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        seqret = shutil.which("seqret")
        if seqret and os.path.exists(SWISS):
            converted = os.path.join(folder, "swiss.fasta")
            subprocess.run([seqret, "-sequence", SWISS, "-outseq", converted, "-auto"], check=True)
            proteins.update({name: seq for name, seq in read_fasta(converted).items() if set(seq) <= STANDARD})
        fasta = os.path.join(folder, "gel.fasta")
        with open(fasta, "w") as handle:
            for name, sequence in proteins.items():
                # Database headers as the gel's header test expects them: a name and a description.
                handle.write(">%s protein of the gel comparison\n" % name)
                for start in range(0, len(sequence), 60):
                    handle.write(sequence[start:start + 60] + "\n")

        if ProteinAnalysis is not None:
            ours = korva_gel(korva, fasta, "--cys", "reduced")
            worst = 0.0
            for name, sequence in proteins.items():
                theirs = ProteinAnalysis(sequence).molecular_weight()
                percent = abs(ours[name][0] - theirs) / theirs * 100
                worst = max(worst, percent)
                if percent > args.mass_tolerance:
                    print("MASS DIFFERS %-16s %6d %12.2f %12.2f %.4f%%" % (name, len(sequence), ours[name][0], theirs,
                                                                        percent))
                    failures += 1
            print("masses: %d proteins, largest difference %.4f %% (tolerance %.3f %%)"
                  % (len(proteins), worst, args.mass_tolerance))
        else:
            print("Biopython is not installed: masses not compared")

        if iep:
            ours = korva_gel(korva, fasta, "--pk-set", "4")
            theirs = iep_points(iep, proteins, side_chain_pk(korva), folder)
            worst = 0.0
            for name, sequence in proteins.items():
                if name not in theirs:
                    print("MISSING from iep: %s" % name)
                    failures += 1
                    continue
                difference = abs(ours[name][1] - theirs[name])
                worst = max(worst, difference)
                if difference > args.pi_tolerance:
                    print("PI DIFFERS %-16s %6d %8.3f %8.4f %.4f" % (name, len(sequence), ours[name][1], theirs[name],
                                                                   difference))
                    failures += 1
            print("pI: %d proteins, largest difference %.4f (tolerance %.3f)" % (len(proteins), worst, args.pi_tolerance))
        else:
            print("EMBOSS iep is not installed: pI not compared")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
