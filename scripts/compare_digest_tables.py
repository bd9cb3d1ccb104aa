#!/usr/bin/python3
"""Compares the identical and different peptide tables of `korva compare` with the same rules applied here to the
peptides `korva digest` lists for the same digests.

Usage: compare_digest_tables.py KORVA

Known and generated proteins, each digested with trypsin and with Lys-C (one missed cleavage), are the digests A, B,
... in that order. Here every peptide is taken in digest order (the first 5000); "identical" groups each peptide not
yet used with the later ones within 0.01 Da, "different" keeps the peptides no later and no earlier unused one lies
within 0.01 Da of. Both tables must list the same peptides (digest, start, end, sequence) in the same groups and order,
their masses within 1e-5 Da (korva digest prints five decimals).

Exit codes: 0 all agree, 1 a table differs or korva failed.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from protein_sets import KNOWN, random_proteins  # noqa: E402

ENZYMES = ["Trypsin", "Lys-C"]
MAX_DIFF = 0.01
LIMIT = 5000


def run(args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout.splitlines()


def digest_peptides(korva, name, residues, enzyme):
    lines = run([korva, "digest", residues, "--enzyme", enzyme, "--missed", "1", "--columns", "start,end,monoisotopic,sequence"])
    return [(int(s), int(e), float(m), seq) for s, e, m, seq in (line.split("\t") for line in lines[1:])]


def tables(peptides):
    taken = peptides[:LIMIT]
    used = [False] * len(taken)
    identical, different = [], []
    for i, p in enumerate(taken):
        if used[i]:
            continue
        partners = []
        for j in range(i + 1, len(taken)):
            if not used[j] and abs(taken[j][3] - p[3]) < MAX_DIFF:
                used[j] = True
                partners.append(j)
        if partners:
            identical.append([p] + [taken[j] for j in partners])
        else:
            different.append([p])
    return identical, different


def korva_groups(korva, fasta, show):
    args = [korva, "compare", "--fasta", fasta, "--missed", "1", "--show", show]
    for enzyme in ENZYMES:
        args += ["--enzyme", enzyme]
    groups = {}
    order = []
    for line in run(args)[1:]:
        g, letter, s, e, m, seq = line.split("\t")
        if g not in groups:
            groups[g] = []
            order.append(g)
        groups[g].append((letter, int(s), int(e), float(m), seq))
    return [groups[g] for g in order]


def same(ours, theirs):
    if len(ours) != len(theirs):
        return "%d groups here, %d from korva" % (len(ours), len(theirs))
    for a, b in zip(ours, theirs):
        if [(x[0], x[1], x[2], x[4]) for x in a] != [(x[0], x[1], x[2], x[4]) for x in b]:
            return "group differs: here %s, korva %s" % (a, b)
        for x, y in zip(a, b):
            if abs(x[3] - y[3]) > 1e-5:
                return "mass differs: here %s, korva %s" % (x, y)
    return None


def main():
    korva = sys.argv[1]
    proteins = dict(KNOWN)
    proteins.update(random_proteins(12))
    peptides = []
    letter = 0
    for name, residues in proteins.items():
        for enzyme in ENZYMES:
            for s, e, m, seq in digest_peptides(korva, name, residues, enzyme):
                peptides.append((chr(65 + letter), s, e, m, seq))
            letter += 1
    identical, different = tables(peptides)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        fasta = os.path.join(folder, "in.fasta")
        with open(fasta, "w") as f:
            for name, residues in proteins.items():
                f.write(">%s\n%s\n" % (name, residues))
        for show, ours in (("identical", identical), ("different", different)):
            problem = same(ours, korva_groups(korva, fasta, show))
            print("%s: %d groups, %d peptides%s" % (show, len(ours), sum(len(g) for g in ours),
                                                    "" if not problem else ": " + problem))
            failures += problem is not None
    print("%d digests, %d peptides" % (letter, len(peptides)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
