#!/usr/bin/python3
"""Compares the index `korva index` writes with what independent programs say about the same FastA files.

Usage: compare_index.py KORVA [--entries N]

Files: EMBOSS's PIR test database (pir1.seq, three-line entries), and bench/make_fasta.py output in both its
styles, one copy with CR LF line ends. Checks, each where its program is installed:
  - records = lines starting with ">" = seqkit stats; every offset in the index and accession files is the ">"
    of one of those lines (grep -b), and the accession file names every entry once;
  - samtools faidx: the sequence of each indexed entry starts on the line after its header;
  - residues and the 20 letter counts of the information file = seqkit fx2tab -n -l / -C;
  - accessions of 1,000 random accession records = blastdbcmd -entry after makeblastdb -parse_seqids, the
    entry's length there = the residues at our offset;
  - a word's entries = seqkit grep -n -r -i -p '\\bWORD\\b' for description words (which stand within the first
    15 words of these headers).
The index files are read here with Python's struct module, a second reader of their layout.

Exit codes: 0 all agree, 1 something differs or a program failed, 77 none of seqkit, samtools and BLAST+ is
installed (the test is skipped).
"""
import argparse
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LETTERS = "DNTSEQPGAVCMILYFKHWR"
PIR = "/usr/share/EMBOSS/test/pir/pir1.seq"
COMMON_WORDS = ["kinase", "subunit", "receptor", "factor", "transporter", "ribosomal", "binding", "zinc",
                "homolog", "helicase", "generated", "species"]

STOP_WORDS = {"PROTEIN", "TEMPORARY", "TENTATIVE", "SEQUENCE", "TAX_ID"}   # never indexed

failures = []


def fail(what):
    failures.append(what)
    print("DIFFERS: " + what)


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, check=True, **kwargs).stdout


def read_index(base):
    """(target entries [(key, count, start)], index offsets, accession records [(accession, offset)], info lines)."""
    with open(base + ".TRG", "rb") as handle:
        trg = handle.read()
    with open(base + ".NDX", "rb") as handle:
        ndx = handle.read()
    with open(base + ".ACC", "rb") as handle:
        acc = handle.read()
    with open(base + ".FAC", "rb") as handle:
        fac = handle.read().decode("latin-1").split("\r\n")
    targets = [(trg[i:i + 16], *struct.unpack_from("<ii", trg, i + 16)) for i in range(0, len(trg), 24)]
    offsets = list(struct.unpack("<%di" % (len(ndx) // 4), ndx))
    accessions = [(acc[i:i + 10].decode("latin-1").strip(), struct.unpack_from("<i", acc, i + 10)[0])
                  for i in range(0, len(acc), 14)]
    return targets, offsets, accessions, fac


def entry_starts(data):
    """Offsets of every ">" at a line start, as grep -b '^>' finds them."""
    return [m.start() for m in re.finditer(rb"(?m)^>", data)]


def residues_at(data, offset):
    end = data.find(b"\n>", offset)
    end = len(data) if end < 0 else end + 1
    body = data[data.index(b"\n", offset) + 1:end]
    return sum(1 for b in body if b > 32)


def check_file(korva, path, label, options):
    print("== %s" % label)
    out = run([korva, "index", path])
    header, row = [line.split("\t") for line in out.splitlines()]
    summary = dict(zip(header, row))
    targets, offsets, accessions, fac = read_index(os.path.splitext(path)[0])
    with open(path, "rb") as handle:
        data = handle.read()

    starts = entry_starts(data)
    grep_starts = [int(line.split(":", 1)[0]) for line in
                   run(["grep", "-b", "^>", path], env=dict(os.environ, LC_ALL="C")).splitlines()]
    if grep_starts != starts:
        fail("%s: grep -b found %d entry starts, the file has %d" % (label, len(grep_starts), len(starts)))
    if int(summary["records"]) != len(grep_starts):
        fail("%s: korva %s records, grep -c '^>' %d" % (label, summary["records"], len(grep_starts)))
    start_set = set(grep_starts)
    stray = [o for o in offsets if o not in start_set]
    if stray:
        fail("%s: %d index offsets are no entry start (first %d)" % (label, len(stray), stray[0]))
    if sorted(o for _, o in accessions) != grep_starts:
        fail("%s: the accession file does not name every entry once" % label)
    # The target file's own arithmetic: starts follow counts, keys ascend, each key's offsets ascend once each.
    expected = -1
    for key, count, start in targets:
        if start != expected or count < 1:
            fail("%s: target entry %r has start %d, expected %d" % (label, key, start, expected))
            break
        run_offsets = offsets[start + 1:start + 1 + count]
        if run_offsets != sorted(set(run_offsets)):
            fail("%s: the entries of %r do not ascend once each" % (label, key))
            break
        expected += count
    print("records %s, index offsets %d, target entries %d: entry starts agree with grep -b"
          % (summary["records"], len(offsets), len(targets)))

    if shutil.which("seqkit"):
        stats = run(["seqkit", "stats", "-T", path]).splitlines()
        seqkit_records = int(stats[1].split("\t")[stats[0].split("\t").index("num_seqs")])
        if seqkit_records != int(summary["records"]):
            fail("%s: seqkit stats %d records, korva %s" % (label, seqkit_records, summary["records"]))
        if not options.get("pir"):
            lengths = run(["seqkit", "fx2tab", "-n", "-l", path]).splitlines()
            total = sum(int(line.rsplit("\t", 2)[-2] if line.endswith("\t") else line.rsplit("\t", 1)[-1])
                        for line in lengths)
            if total != int(summary["residues"]):
                fail("%s: seqkit %d residues, korva %s" % (label, total, summary["residues"]))
            args = ["seqkit", "fx2tab", "-n"] + [a for letter in LETTERS for a in ("-C", letter)]
            counts = [0] * len(LETTERS)
            for line in run(args + [path]).splitlines():
                fields = line.rstrip("\t").split("\t")[-len(LETTERS):]
                for i, value in enumerate(fields):
                    counts[i] += int(value)
            ours = {line.split(" = ")[0]: int(line.split(" = ")[1]) for line in fac if " = " in line}
            for letter, count in zip(LETTERS, counts):
                if ours.get(letter) != count:
                    fail("%s: %s: seqkit %d, korva %s" % (label, letter, count, ours.get(letter)))
            print("residues %s and the 20 letter counts agree with seqkit" % summary["residues"])
        # Words: the entries seqkit finds by the word, against the word's index entries.
        if not options.get("pir"):
            by_header = {}
            for offset in starts:
                line_end = data.index(b"\n", offset)
                by_header.setdefault(data[offset + 1:line_end].rstrip(b"\r").decode("latin-1"), []).append(offset)
            keys = {key.decode("latin-1").strip(): (count, start) for key, count, start in targets}
            words = [w for w in COMMON_WORDS if w.upper() in keys] + options.get("words", [])
            before = len(failures)
            for word in words:
                found = run(["seqkit", "grep", "-n", "-r", "-i", "-p", r"\b%s\b" % word, path])
                expected = sorted(o for line in found.splitlines() if line.startswith(">")
                                  for o in by_header.get(line[1:].rstrip("\r"), []))
                count, start = keys.get(word.upper()[:16], (0, -1))
                if offsets[start + 1:start + 1 + count] != expected:
                    fail("%s: word %s: seqkit %d entries, korva %d" % (label, word, len(expected), count))
            if len(failures) == before:
                print("entries of %d words agree with seqkit grep" % len(words))

    if shutil.which("samtools") and not options.get("pir") and not options.get("crlf"):
        work = tempfile.mkdtemp()
        try:
            copy = os.path.join(work, "db.fasta")
            shutil.copy(path, copy)
            run(["samtools", "faidx", copy])
            with open(copy + ".fai") as handle:
                fai = [int(line.split("\t")[2]) for line in handle]
            after_header = [data.index(b"\n", o) + 1 for o in sorted(o for _, o in accessions)]
            if fai != after_header:
                fail("%s: samtools faidx sequence starts differ from the lines after the indexed headers" % label)
            else:
                print("samtools faidx: %d sequences start on the line after an indexed header" % len(fai))
        finally:
            shutil.rmtree(work)

    if options.get("accessions") and shutil.which("makeblastdb") and shutil.which("blastdbcmd"):
        work = tempfile.mkdtemp()
        try:
            db = os.path.join(work, "db")
            run(["makeblastdb", "-in", path, "-dbtype", "prot", "-parse_seqids", "-out", db])
            sample = random.Random(5).sample(accessions, min(1000, len(accessions)))
            batch = os.path.join(work, "batch.txt")
            with open(batch, "w") as handle:
                handle.write("".join(a + "\n" for a, _ in sample))
            lines = run(["blastdbcmd", "-db", db, "-entry_batch", batch, "-outfmt", "%a\t%l"]).splitlines()
            if len(lines) != len(sample):
                fail("%s: blastdbcmd found %d of %d accessions" % (label, len(lines), len(sample)))
            for (accession, offset), line in zip(sample, lines):
                blast_accession, length = line.split("\t")
                if blast_accession.split(".")[0] != accession or int(length) != residues_at(data, offset):
                    fail("%s: accession %s at %d: blastdbcmd says %s" % (label, accession, offset, line))
                    break
            print("%d random accessions and their entries' lengths agree with blastdbcmd" % len(sample))
        finally:
            shutil.rmtree(work)

    if options.get("pir"):
        # PIR identifiers ">P1;CCHU": the code after ";" is the accession.
        names = sorted(line.split(";", 1)[1].strip() for line in data.decode("latin-1").splitlines()
                       if line.startswith(">"))
        if sorted(a for a, _ in accessions) != names:
            fail("%s: accessions differ from the identifiers after \";\"" % label)
        else:
            print("%d PIR accessions agree with the identifiers" % len(names))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--entries", type=int, default=5000)
    args = parser.parse_args()
    if not any(shutil.which(tool) for tool in ("seqkit", "samtools", "makeblastdb")):
        print("none of seqkit, samtools and BLAST+ is installed: skipped")
        return 77
    work = tempfile.mkdtemp()
    try:
        if os.path.exists(PIR):
            pir = os.path.join(work, "pir1.seq")
            shutil.copy(PIR, pir)
            check_file(args.korva, pir, "EMBOSS pir1.seq", {"pir": True})
        simple = os.path.join(work, "simple.fasta")
        subprocess.run([sys.executable, os.path.join(HERE, "..", "bench", "make_fasta.py"), simple, "3000"],
                       check=True)
        check_file(args.korva, simple, "generated, simple headers", {"accessions": True})
        uniprot = os.path.join(work, "uniprot.fasta")
        subprocess.run([sys.executable, os.path.join(HERE, "..", "bench", "make_fasta.py"), uniprot,
                        str(args.entries), "--style", "uniprot"], check=True)
        with open(uniprot, "rb") as handle:
            data = handle.read()
        rare = []
        for line in data.split(b"\n")[:4000]:
            if line.startswith(b">"):
                for word in line.decode().split(" OS=")[0].split(" ")[1:]:
                    if (word.isalpha() and word.islower() and 3 <= len(word) <= 16 and word not in rare and
                            word.upper() not in STOP_WORDS):
                        rare.append(word)
        check_file(args.korva, uniprot, "generated, UniProt-style headers",
                   {"accessions": True, "words": rare[:5]})
        crlf = os.path.join(work, "uniprot_dos.seq")
        with open(crlf, "wb") as handle:
            handle.write(data.replace(b"\n", b"\r\n"))
        check_file(args.korva, crlf, "generated, UniProt-style headers, CR LF", {"crlf": True, "words": rare[:2]})
    except subprocess.CalledProcessError as error:
        fail("%s failed: %s" % (" ".join(error.cmd), error.stderr))
    finally:
        shutil.rmtree(work)
    if failures:
        print("%d differences" % len(failures))
        return 1
    print("all agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
