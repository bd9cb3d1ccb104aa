#!/usr/bin/python3
"""Compares what `korva find` retrieves from an indexed FastA file with independent programs.

Usage: compare_find.py KORVA [--entries N] [--lookups N] [--bench]

On a generated UniProt-style file (bench/make_fasta.py), after `korva index`:
  - N random accessions: the sequence `korva find --acc ACC --fasta` prints = samtools faidx of the entry's
    identifier = blastdbcmd -entry ACC (after makeblastdb -parse_seqids), each where it is installed;
  - sample words: the accessions `korva find WORD` lists = those of seqkit grep -n -r -i -p '\\bWORD\\b'
    (words taken from the descriptions before " OS=", which the index holds);
  - an entry of 35,000 residues appended to the file comes back whole from --fasta.
With --bench the mean time per accession lookup of each program is printed (warm cache).

Exit codes: 0 all agree, 1 something differs, 77 none of seqkit, samtools and BLAST+ is installed (skipped).
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
STOP_WORDS = {"PROTEIN", "TEMPORARY", "TENTATIVE", "SEQUENCE", "TAX_ID"}
failures = []


def fail(what):
    failures.append(what)
    print("DIFFERS: " + what)


def run(args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def fasta_sequences(text):
    """{first header word: sequence} of FastA text."""
    out, name, parts = {}, None, []
    for line in text.splitlines():
        if line.startswith(">"):
            if name is not None:
                out[name] = "".join(parts)
            name, parts = line[1:].split()[0], []
        else:
            parts.append(line.strip())
    if name is not None:
        out[name] = "".join(parts)
    return out


def accession_of(identifier):
    fields = identifier.split("|")
    return fields[1] if len(fields) > 2 else identifier


def timed(label, count, action):
    start = time.perf_counter()
    action()
    elapsed = time.perf_counter() - start
    print("%-40s %8.2f ms per lookup" % (label, 1000 * elapsed / count))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--entries", type=int, default=4000)
    parser.add_argument("--lookups", type=int, default=1000)
    parser.add_argument("--bench", action="store_true")
    args = parser.parse_args()
    tools = {tool: shutil.which(tool) for tool in ("seqkit", "samtools", "makeblastdb", "blastdbcmd")}
    if not any(tools.values()):
        print("none of seqkit, samtools and BLAST+ is installed: skipped")
        return 77
    work = tempfile.mkdtemp()
    try:
        path = os.path.join(work, "sprot.fasta")
        subprocess.run([sys.executable, os.path.join(HERE, "..", "bench", "make_fasta.py"), path,
                        str(args.entries), "--style", "uniprot"], check=True)
        giant = "".join(random.Random(3).choice("ACDEFGHIKLMNPQRSTVWY") for _ in range(35000))
        with open(path, "a") as handle:
            handle.write(">sp|Z99999|GIANT_TEST Giant titinlike protein OS=Test OX=1\n")
            for i in range(0, len(giant), 60):
                handle.write(giant[i:i + 60] + "\n")
        run([args.korva, "index", path])
        with open(path) as handle:
            text = handle.read()
        sequences = fasta_sequences(text)
        identifiers = list(sequences)
        sample = random.Random(11).sample(identifiers, min(args.lookups, len(identifiers)))
        accessions = [accession_of(i) for i in sample]

        # Our sequences, one lookup per accession as a user makes them.
        ours = {}
        def korva_lookups():
            for accession in accessions:
                got = fasta_sequences(run([args.korva, "find", "--db", path, "--acc", accession, "--fasta"]))
                for name, sequence in got.items():
                    ours[accession] = (name, sequence)
        timed("korva find --acc --fasta", len(accessions), korva_lookups)
        for identifier, accession in zip(sample, accessions):
            if ours.get(accession) != (identifier, sequences[identifier]):
                fail("korva find --acc %s does not give the entry's sequence" % accession)
        print("%d accessions: korva find gives the entries of the file" % len(accessions))
        if ours.get("Z99999", ("", ""))[1] != giant and "Z99999" in accessions:
            fail("the 35,000-residue entry came back cut")
        whole = fasta_sequences(run([args.korva, "find", "--db", path, "--acc", "z99999", "--fasta"]))
        if whole.get("sp|Z99999|GIANT_TEST") != giant:
            fail("the 35,000-residue entry came back cut")

        if tools["samtools"]:
            run(["samtools", "faidx", path])
            faidx = {}
            def samtools_lookups():
                for identifier in sample:
                    faidx.update(fasta_sequences(run(["samtools", "faidx", path, identifier])))
            timed("samtools faidx DB ID", len(sample), samtools_lookups)
            differ = [i for i in sample if faidx.get(i) != ours.get(accession_of(i), ("", ""))[1]]
            if differ:
                fail("samtools faidx: %d of %d sequences differ (first %s)" % (len(differ), len(sample), differ[0]))
            else:
                print("%d sequences agree with samtools faidx" % len(sample))

        if tools["makeblastdb"] and tools["blastdbcmd"]:
            db = os.path.join(work, "blastdb")
            run(["makeblastdb", "-in", path, "-dbtype", "prot", "-parse_seqids", "-out", db])
            blast = {}
            def blast_lookups():
                for accession in accessions:
                    out = run(["blastdbcmd", "-db", db, "-entry", accession, "-outfmt", "%a\t%s"])
                    got, sequence = out.strip().split("\t")
                    blast[got.split(".")[0]] = sequence
            timed("blastdbcmd -entry", len(accessions), blast_lookups)
            differ = [a for a in accessions if blast.get(a) != ours.get(a, ("", ""))[1]]
            if differ:
                fail("blastdbcmd: %d of %d sequences differ (first %s)" % (len(differ), len(accessions), differ[0]))
            else:
                print("%d sequences agree with blastdbcmd -entry" % len(accessions))

        if tools["seqkit"]:
            words = []
            for line in text.split("\n")[:20000]:
                if line.startswith(">"):
                    for word in line.split(" OS=")[0].split(" ")[1:]:
                        if word.isalpha() and 3 <= len(word) <= 16 and word.upper() not in STOP_WORDS \
                                and word.lower() not in words:
                            words.append(word.lower())
            picks = ["kinase", "subunit", "receptor"] + random.Random(5).sample(words, min(12, len(words)))
            for word in picks:
                found = run(["seqkit", "grep", "-n", "-r", "-i", "-p", r"\b%s\b" % word, path])
                expected = sorted(accession_of(line[1:].split()[0]) for line in found.splitlines()
                                  if line.startswith(">"))
                start = time.perf_counter()
                listed = run([args.korva, "find", "--db", path, word])
                elapsed = time.perf_counter() - start
                got = sorted(line.split("\t")[2] for line in listed.splitlines()[1:])
                if got != expected:
                    fail("word %s: seqkit %d entries, korva find %d" % (word, len(expected), len(got)))
                elif args.bench:
                    print("korva find %-16s %7d hits listed in %7.1f ms" % (word, len(got), 1000 * elapsed))
            print("entries of %d words agree with seqkit grep" % len(picks))
    except subprocess.CalledProcessError as error:
        fail("%s failed: %s" % (" ".join(error.cmd[:3]), error.stderr.strip()[:300]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
