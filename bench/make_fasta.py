#!/usr/bin/env python3
"""Writes the benchmark protein FastA file: make_fasta.py PATH ENTRIES [--style simple|uniprot|flat].

Seeded, so every run and every benchmark weighs the same file. Residue frequencies of a typical protein
database, 60 residues a line.

simple (the default): log-normal lengths (median about 330, as in curated databases), database-style headers
numbered in order.
uniprot: a file shaped like a downloaded curated UniProt database, for the index benchmarks: headers
">sp|ACCESSION|NAME_SPECIES description OS=... OX=... GN=... PE=. SV=." with descriptions drawn from a
heavy-tailed (Zipf) vocabulary, so a few words fill long index lists and most are rare; organisms Zipf too;
log-normal lengths around 360 residues with a tail of giants past 35,000.
flat: the simple style's proteins as a Swiss-Prot flat file (ID, AC, DE, OS, FT lines, SQ and residues in
blocks of ten), every 50th entry with enough feature lines to pass 450 lines.
"""
import itertools
import random
import string
import sys

FREQUENCIES = {"A": 8.25, "R": 5.53, "N": 4.06, "D": 5.45, "C": 1.37, "Q": 3.93, "E": 6.75, "G": 7.07, "H": 2.27,
               "I": 5.96, "L": 9.66, "K": 5.84, "M": 2.42, "F": 3.86, "P": 4.70, "S": 6.56, "T": 5.34, "W": 1.08,
               "Y": 2.92, "V": 6.87}


def write_simple(out, count, letters, weights, rng):
    for i in range(count):
        length = min(9000, max(8, int(rng.lognormvariate(5.8, 0.75))))
        seq = "M" + "".join(rng.choices(letters, weights, k=length - 1))
        out.write(">sp|Q%05d|PROT%d_SPEC Generated protein %d OS=Test species OX=%d GN=gen%d PE=1 SV=1\n"
                  % (i, i, i, 9000 + i % 500, i))
        for j in range(0, length, 60):
            out.write(seq[j:j + 60] + "\n")


def write_flat(out, count, letters, weights, rng):
    for i in range(count):
        length = min(9000, max(8, int(rng.lognormvariate(5.8, 0.75))))
        seq = "M" + "".join(rng.choices(letters, weights, k=length - 1))
        out.write("ID   PROT%d_SPEC              Reviewed;        %d AA.\n" % (i, length))
        out.write("AC   Q%05d; P%05d;\n" % (i, i))
        out.write("DE   RecName: Full=Generated protein %d {ECO:0000305};\n" % i)
        out.write("OS   Test species.\n")
        for f in range(500 if i % 50 == 0 else rng.randint(2, 30)):
            start = rng.randint(1, length)
            out.write("FT   HELIX           %d..%d\n" % (start, min(length, start + 10)))
        out.write("SQ   SEQUENCE   %d AA;  %d MW;  0000000000000000 CRC64;\n" % (length, length * 110))
        for j in range(0, length, 60):
            line = seq[j:j + 60]
            out.write("     " + " ".join(line[k:k + 10] for k in range(0, len(line), 10)) + "\n")
        out.write("//\n")


def base36(value, width):
    digits = string.digits + string.ascii_uppercase
    text = ""
    for _ in range(width):
        value, rest = divmod(value, 36)
        text = digits[rest] + text
    return text


def zipf_weights(n, exponent):
    return [1.0 / (rank ** exponent) for rank in range(1, n + 1)]


def write_uniprot(out, count, letters, weights, rng):
    common = ["protein", "kinase", "subunit", "receptor", "factor", "domain-containing", "transporter",
              "dehydrogenase", "ribosomal", "binding", "uncharacterized", "putative", "alpha", "beta",
              "transcription", "membrane", "synthase", "reductase", "zinc", "finger", "mitochondrial",
              "homolog", "family", "regulator", "chain", "component", "complex", "ATP-dependent", "helicase",
              "ligase", "E3", "ubiquitin", "serine/threonine-protein", "phosphatase", "oxidase", "channel"]
    rare = ["".join(rng.choices(string.ascii_lowercase, k=rng.randint(4, 12))) for _ in range(60000)]
    vocabulary = common + rare
    word_weights = list(itertools.accumulate(zipf_weights(len(vocabulary), 1.07)))
    species = [("".join(rng.choices(string.ascii_uppercase, k=5)),
                "%s %s" % ("".join(rng.choices(string.ascii_lowercase, k=8)).capitalize(),
                           "".join(rng.choices(string.ascii_lowercase, k=9))),
                1000 + k * 37) for k in range(3000)]
    species_weights = list(itertools.accumulate(zipf_weights(len(species), 1.2)))
    # Sequences are cut from one long random text: drawing every residue anew would take minutes.
    pool = "".join(rng.choices(letters, weights, k=1 << 21))
    for i in range(count):
        if rng.random() < 0.00005:
            length = rng.randint(35000, 36000)
        else:
            length = min(34000, max(10, int(rng.lognormvariate(5.75, 0.62))))
        start = rng.randrange(0, len(pool) - length)
        seq = "M" + pool[start:start + length - 1]
        code, name, taxon = rng.choices(species, cum_weights=species_weights)[0]
        words = rng.choices(vocabulary, cum_weights=word_weights, k=rng.randint(1, 7))
        # Accessions shaped like UniProt's ([OPQ][0-9][A-Z0-9]{3}[0-9]) and unique up to 1,399,680 entries.
        accession = "%s%d%s%d" % ("OPQ"[i % 3], (i // 3) % 10, base36(i // 30, 3), rng.randint(0, 9))
        gene = "".join(rng.choices(string.ascii_uppercase, k=3)) + str(rng.randint(1, 20))
        out.write(">sp|%s|%s_%s %s OS=%s OX=%d GN=%s PE=%d SV=%d\n"
                  % (accession, gene, code, " ".join(words).capitalize(), name, taxon, gene, rng.randint(1, 5),
                     rng.randint(1, 3)))
        for j in range(0, length, 60):
            out.write(seq[j:j + 60] + "\n")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--style")]
    style = "simple"
    for a in sys.argv[1:]:
        if a.startswith("--style="):
            style = a.split("=", 1)[1]
    if "--style" in sys.argv:
        position = sys.argv.index("--style")
        style = sys.argv[position + 1]
        args = [a for a in args if a != style]
    if len(args) != 2 or style not in ("simple", "uniprot", "flat"):
        sys.exit("usage: make_fasta.py PATH ENTRIES [--style simple|uniprot|flat]")
    path, count = args[0], int(args[1])
    letters, weights = list(FREQUENCIES), list(FREQUENCIES.values())
    rng = random.Random(1234)
    with open(path, "w") as out:
        {"simple": write_simple, "uniprot": write_uniprot, "flat": write_flat}[style](out, count, letters, weights, rng)


if __name__ == "__main__":
    main()
