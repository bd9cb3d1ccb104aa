#!/usr/bin/python3
"""Peptide mass fingerprinting finds real proteins in a Swiss-Prot-size database.

The proteins of EMBOSS's test Swiss-Prot file are planted among 570,000 generated ones (bench/make_fasta.py),
with a copy of one of them right after it. For up to 50 of them (those without a close homologue in the file), 15 to 30 tryptic peptides of 800 to 3,500 Da
(no or one missed cleavage) are weighed by Biopython (monoisotopic, free cysteine), shifted by up to half the
tolerance, mixed with up to 50 noise masses, and searched with `korva pmf` with parameters fixed here (20 ppm,
5 mDa minimum, score mode 2, one missed cleavage, every mass monoisotopic, no protein mass limits). Each source
protein must rank first; the copy must rank right after the protein it copies, with 1, 2 and 8 threads. With
OpenMS DecoyDatabase installed, its reversed proteins are added and the searches repeated.

usage: KORVA_SLOW_TESTS=1 pmf_correctness.py KORVA [ENTRIES]
Exit 77 (skipped) without KORVA_SLOW_TESTS=1, Biopython or the EMBOSS test data.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SWISS = "/usr/share/EMBOSS/test/swiss/seq.dat"
PARAMS = ["--ppm", "20", "--min-tolerance", "0.005", "--score-mode", "2", "--overlaps", "1", "--min-hits", "3",
          "--mono-below", "100000", "--low-mass", "0", "--high-mass", "100000"]
TOLERANCE_PPM = 20.0

try:
    from Bio import SeqIO
    from Bio.SeqUtils.ProtParam import ProteinAnalysis
except ImportError:
    print("pmf_correctness: Biopython is missing", file=sys.stderr)
    sys.exit(77)


def tryptic(sequence):
    """Peptides of trypsin (after K or R, not before P), as the digest database cuts."""
    peptides, start = [], 0
    for i, c in enumerate(sequence):
        if c in "KR" and (i + 1 == len(sequence) or sequence[i + 1] != "P"):
            peptides.append(sequence[start:i + 1])
            start = i + 1
    if start < len(sequence):
        peptides.append(sequence[start:])
    return peptides


def mono(peptide):
    return ProteinAnalysis(peptide, monoisotopic=True).molecular_weight()


def search_masses(sequence, rng):
    peptides = tryptic(sequence)
    runs = peptides + ["".join(peptides[i:i + 2]) for i in range(len(peptides) - 1)]
    usable = []
    for run in runs:
        if re.fullmatch("[ACDEFGHIKLMNPQRSTVWY]+", run):
            mass = mono(run)
            if 800 <= mass <= 3500:
                usable.append(mass)
    if len(usable) < 15:
        return None
    chosen = rng.sample(usable, min(len(usable), rng.randint(15, 30)))
    shifted = [m * (1 + rng.uniform(-0.5, 0.5) * TOLERANCE_PPM * 1e-6) for m in chosen]
    noise = [rng.uniform(800, 3500) for _ in range(rng.randint(0, 50))]
    return shifted + noise


def run(korva, *args, stdin=None):
    result = subprocess.run([korva, *args], input=stdin, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("korva %s failed: %s" % (args[0], result.stderr))
    return result.stdout


def ranking(korva, base, masses, threads):
    out = run(korva, "pmf", "--db", base, "--threads", str(threads), *PARAMS, "-",
              stdin="\n".join("%.5f" % m for m in masses) + "\n")
    rows = [line.split("\t") for line in out.splitlines()[1:]]
    return [(row[2].strip(), int(row[4])) for row in rows]


def check(korva, base, planted, copied, rng, label):
    failures = 0
    for index, (accession, sequence) in enumerate(planted):
        masses = search_masses(sequence, rng)
        threads = (1, 2, 8) if accession == copied else (2,)
        for t in threads:
            ranked = ranking(korva, base, masses, t)
            top = ranked[0][0] if ranked else "nothing"
            if top != accession:
                failures += 1
                print("%s: %s ranks %s first (%s threads)" % (label, accession, top, t))
            if accession == copied and (len(ranked) < 2 or ranked[1][0] != "COPY" + accession[:6]
                                        or ranked[1][1] != ranked[0][1]):
                failures += 1
                print("%s: the copy of %s is not second with an equal score: %s" % (label, accession, ranked[:3]))
    print("%s: %d proteins searched, %d failures" % (label, len(planted), failures))
    return failures


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    korva = os.path.abspath(sys.argv[1])
    if os.environ.get("KORVA_SLOW_TESTS") != "1":
        print("pmf_correctness: set KORVA_SLOW_TESTS=1 to run it", file=sys.stderr)
        sys.exit(77)
    entries = int(sys.argv[2]) if len(sys.argv) > 2 else 570000
    if not os.path.exists(SWISS):
        print("pmf_correctness: %s is missing" % SWISS, file=sys.stderr)
        sys.exit(77)
    rng = random.Random(2026)
    real, seen = [], set()
    for record in SeqIO.parse(SWISS, "swiss"):
        sequence = str(record.seq)
        if sequence not in seen:
            seen.add(sequence)
            real.append((record.id[:10], sequence))
    # Every protein is planted; the known ones must have masses enough and no close homologue among the others
    # (two actins share 30 of 34 tryptic peptides: either may rightly win).
    peptides = {accession: set(tryptic(sequence)) for accession, sequence in real}
    def distinct(accession):
        own = peptides[accession]
        return all(len(own & other) * 2 <= len(own) for a, other in peptides.items() if a != accession)
    known = [(a, s) for a, s in real if distinct(a) and search_masses(s, random.Random(0)) is not None][:50]
    known_accessions = {a for a, _ in known}
    planted = known + [(a, s) for a, s in real if a not in known_accessions]
    if len(known) < 10:
        sys.exit("only %d usable proteins in %s" % (len(known), SWISS))
    copied = known[0][0]
    work = tempfile.mkdtemp(prefix="korva_pmf_")
    try:
        fasta = os.path.join(work, "sprot.fasta")
        subprocess.run([sys.executable, os.path.join(HERE, "..", "bench", "make_fasta.py"), fasta, str(entries)],
                       check=True, stdout=subprocess.DEVNULL)
        # The real proteins go in at random places; the copy right after its original.
        with open(fasta) as f:
            text = f.read()
        entries_text = text.split("\n>")
        for accession, sequence in planted:
            at = rng.randrange(1, len(entries_text))
            planted_text = ">%s planted\n%s" % (accession, sequence)
            if accession == copied:
                planted_text += "\n>COPY%s copy\n%s" % (accession[:6], sequence)
            entries_text.insert(at, planted_text.lstrip(">"))
        with open(fasta, "w") as f:
            f.write("\n>".join(entries_text).rstrip("\n") + "\n")
        base = os.path.join(work, "sprot")
        run(korva, "digestdb", fasta, "--enzyme", "Trypsin", "--cys", "reduced", "--out", base)
        failures = check(korva, base, known, copied, random.Random(1), "planted")
        decoy = shutil.which("DecoyDatabase")
        if decoy:
            with_decoys = os.path.join(work, "decoys.fasta")
            subprocess.run([decoy, "-in", fasta, "-out", with_decoys, "-method", "reverse"],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            base2 = os.path.join(work, "decoys")
            run(korva, "digestdb", with_decoys, "--enzyme", "Trypsin", "--cys", "reduced", "--out", base2)
            failures += check(korva, base2, known, copied, random.Random(1), "with decoys")
        else:
            print("DecoyDatabase is not installed: no decoy round")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
