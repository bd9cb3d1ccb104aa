#!/usr/bin/env python3
"""A digest database against OpenMS: the peptides korva stores for every protein of a generated FastA file
(trypsin, no missed cleavages, free cysteine as OpenMS has it) must be Digestor's, in the same order, and their masses MassCalculator's
(monoisotopic within 0.01 Da, average within the element tables' differences). Entries are checked against
seqkit stats where it is installed. Exit 77 (skipped) without Digestor or MassCalculator.

usage: compare_digestdb.py KORVA [ENTRIES]
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def read_da2(path):
    data = open(path, "rb").read()
    values = struct.unpack("<%di" % (len(data) // 4), data)
    proteins, k = [], 0
    while k < len(values):
        n = values[k]
        pairs = [(values[k + 2 + 2 * j], values[k + 3 + 2 * j]) for j in range(n)]
        proteins.append(pairs)
        k += 2 + 2 * n
    return proteins


def digestor_groups(path):
    groups, last = [], None
    header, seq = None, []
    def flush():
        nonlocal last
        if header is None:
            return
        if header != last:
            groups.append([])
            last = header
        groups[-1].append("".join(seq))
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith(">"):
            flush()
            header, seq = line, []
        else:
            seq.append(line.strip())
    flush()
    return groups


def mass_calculator(peptides, work, average):
    src = os.path.join(work, "peptides.tsv")
    out = os.path.join(work, "average.csv" if average else "mono.csv")
    with open(src, "w") as f:
        f.write("\n".join(peptides) + "\n")
    cmd = ["MassCalculator", "-in", src, "-out", out, "-format", "mass_only", "-charge", "0"]
    if average:
        cmd.append("-average_mass")
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return [float(x) for x in open(out).read().split()]


def check_pir_chain(korva, work):
    """The EMBOSS test files pir1.seq..pir4.seq as one digest database: every entry of each file, its data file
    number and the byte offset of its ">" as they stand in the files."""
    folder = "/usr/share/EMBOSS/test/pir"
    if not os.path.exists(os.path.join(folder, "pir1.seq")):
        return 0
    chain = os.path.join(work, "pir")
    os.makedirs(chain)
    expected = []
    for k in range(1, 5):
        name = "pir%d.seq" % k
        if not os.path.exists(os.path.join(folder, name)):
            break
        shutil.copy(os.path.join(folder, name), chain)
        data = open(os.path.join(chain, name), "rb").read()
        expected += [(k, i) for i in range(len(data)) if data[i:i + 1] == b">" and (i == 0 or data[i - 1:i] == b"\n")]
    subprocess.run([korva, "digestdb", os.path.join(chain, "pir1.seq"), "--enzyme", "Trypsin", "--out",
                    os.path.join(chain, "db")], check=True, stdout=subprocess.DEVNULL)
    nam = open(os.path.join(chain, "db.NAM"), "rb").read()
    got = [(nam[r + 40], struct.unpack("<I", nam[r + 41:r + 45])[0]) for r in range(0, len(nam), 45)]
    if got != expected:
        print("PIR chain: %d records, expected %d; first difference %s" %
              (len(got), len(expected), next(((g, e) for g, e in zip(got, expected) if g != e), None)))
        return 1
    print("PIR chain: %d entries in %d files, offsets exact" % (len(got), max(k for k, _ in got)))
    return 0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    korva = sys.argv[1]
    entries = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    for tool in ("Digestor", "MassCalculator"):
        if shutil.which(tool) is None:
            print("%s not installed: skipped" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="korva_digestdb_")
    try:
        fasta = os.path.join(work, "proteins.fasta")
        subprocess.run([sys.executable, os.path.join(HERE, "..", "bench", "make_fasta.py"), fasta, str(entries),
                        "--style", "uniprot"], check=True)
        base = os.path.join(work, "tryptic")
        subprocess.run([korva, "digestdb", fasta, "--enzyme", "Trypsin", "--cys", "reduced", "--out", base, "--txt"], check=True,
                       stdout=subprocess.DEVNULL)
        peptides_fasta = os.path.join(work, "peptides.fasta")
        subprocess.run(["Digestor", "-in", fasta, "-out", peptides_fasta, "-missed_cleavages", "0", "-min_length", "1",
                        "-max_length", "100000", "-enzyme", "Trypsin"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        proteins = read_da2(base + ".DA2")
        txt = [line.split("\t")[2] for line in open(base + ".TXT")]
        expected = digestor_groups(peptides_fasta)
        failures = 0
        if len(proteins) != entries or len(expected) != entries:
            print("entries: korva %d, Digestor %d, generated %d" % (len(proteins), len(expected), entries))
            return 1
        if shutil.which("seqkit"):
            stats = subprocess.run(["seqkit", "stats", "-T", fasta], check=True, capture_output=True, text=True)
            counted = int(stats.stdout.splitlines()[1].split("\t")[3])
            if counted != len(proteins):
                print("entries: korva %d, seqkit %d" % (len(proteins), counted))
                failures += 1
        at = 0
        ours = []
        for p, pairs in enumerate(proteins):
            got = txt[at:at + len(pairs)]
            at += len(pairs)
            ours.append(got)
            if got != expected[p]:
                failures += 1
                if failures < 5:
                    print("protein %d: korva %s, Digestor %s" % (p + 1, got[:6], expected[p][:6]))
        flat = [pep for group in expected for pep in group]
        mono = mass_calculator(flat, work, False)
        average = mass_calculator(flat, work, True)
        pairs = [pair for group in proteins for pair in group]
        worst_mono = 0.0
        for k, (peptide, pair) in enumerate(zip(flat, pairs)):
            if mono[k] < 10000:
                worst_mono = max(worst_mono, abs(pair[1] / 1000 - mono[k]))
            # Average masses differ with the element tables by up to about 0.0005 Da a residue.
            deviation = abs(pair[0] / 1000 - average[k])
            # MassCalculator prints six significant digits: past 10 kDa its last digit is 0.1 Da.
            printed = 0.5 * 10 ** (math.floor(math.log10(max(mono[k], 1.0))) - 5)
            if abs(pair[1] / 1000 - mono[k]) > 0.01 + printed or deviation > 0.02 + printed + 0.0006 * len(peptide):
                failures += 1
                if failures < 10:
                    print("%s: korva %d/%d mDa, MassCalculator %.3f/%.3f" % (peptide, pair[0], pair[1], average[k], mono[k]))
        print("%d proteins, %d peptides; worst monoisotopic deviation below 10 kDa %.4f Da" % (len(proteins), len(flat), worst_mono))
        failures += check_pir_chain(korva, work)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
