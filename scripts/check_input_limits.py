#!/usr/bin/env python3
"""Inputs korva must read in one pass and within bounded memory, run against the real program.

  check_input_limits.py KORVA

FIFOs get a writer process of their own and every run a timeout, so a reader that opens its input twice fails
the check instead of hanging it. The memory cases run under an address-space limit that the unbounded readers
exceeded: a refusal with exit code 1 and a message is the pass, a crash or a kill by the limit the failure.
Nothing here is timed.
"""
import base64
import gzip
import os
import re
import resource
import subprocess
import sys
import tempfile
import zlib

TIMEOUT = 120
MEMORY_LIMIT = 900 * 1024 * 1024
# A sanitizer build reserves terabytes of address space for its shadow memory and cannot start under any
# address-space limit; there the memory cases still run, and still must end in a refusal, only without the limit.
SANITIZED = os.environ.get("KORVA_SANITIZED") == "1"


def run(korva, args, limit=None, stdin=None):
    def restrict():
        if limit and not SANITIZED:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    try:
        return subprocess.run([korva] + args, capture_output=True, timeout=TIMEOUT, preexec_fn=restrict,
                              stdin=stdin)
    except subprocess.TimeoutExpired:
        return None


def through_fifo(korva, folder, name, content, args):
    """Runs korva on a FIFO fed by a writer process; the result of korva, or None when it hung."""
    fifo = os.path.join(folder, name)
    os.mkfifo(fifo)
    writer = subprocess.Popen([sys.executable, "-c",
                               "import sys; open(sys.argv[1], 'wb').write(sys.stdin.buffer.read())", fifo],
                              stdin=subprocess.PIPE)
    writer.stdin.write(content)
    writer.stdin.close()
    result = run(korva, [a.replace("FIFO", fifo) for a in args])
    try:
        writer.wait(timeout=5)
    except subprocess.TimeoutExpired:
        writer.kill()
    os.unlink(fifo)
    return result


def mzml_with_array(declared, inflated_bytes):
    """One spectrum whose m/z array inflates to `inflated_bytes` while the spectrum declares `declared` values."""
    bomb = base64.b64encode(zlib.compress(b"\0" * inflated_bytes, 9)).decode()
    small = base64.b64encode(zlib.compress(b"\0" * 8 * 3)).decode()

    def array(kind, data, length):
        return ('<binaryDataArray encodedLength="%d" arrayLength="%d">'
                '<cvParam cvRef="MS" accession="MS:1000523" name="64-bit float"/>'
                '<cvParam cvRef="MS" accession="MS:1000574" name="zlib compression"/>'
                '<cvParam cvRef="MS" accession="%s" name="array"/>'
                '<binary>%s</binary></binaryDataArray>\n' % (len(data), length, kind, data))
    return ('<?xml version="1.0" encoding="utf-8"?>\n<mzML xmlns="http://psi.hupo.org/ms/mzml" version="1.1.0">\n'
            '<run id="r"><spectrumList count="1">\n'
            '<spectrum index="0" id="scan=1" defaultArrayLength="%d">\n'
            '<cvParam cvRef="MS" accession="MS:1000511" name="ms level" value="2"/>\n'
            '<cvParam cvRef="MS" accession="MS:1000127" name="centroid spectrum"/>\n'
            '<binaryDataArrayList count="2">\n%s%s</binaryDataArrayList>\n</spectrum>\n'
            '</spectrumList></run></mzML>\n' % (declared, array("MS:1000514", bomb, declared),
                                                 array("MS:1000515", small, declared))).encode()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    korva = sys.argv[1]
    failures = []

    def expect(what, result, code, pattern):
        if result is None:
            failures.append("%s: no answer within %d s (a hang)" % (what, TIMEOUT))
            return
        err = result.stderr.decode(errors="replace")
        if result.returncode != code or not re.search(pattern, err):
            failures.append("%s: exit %d, stderr %r" % (what, result.returncode, err[:400]))

    with tempfile.TemporaryDirectory() as folder:
        # Every input read in one pass: a FIFO works as the file it stands for.
        fasta = b">one\nAKGKLKAR\n>two\nMKWVTK\n"
        result = through_fifo(korva, folder, "in.fa", fasta, ["digest", "--fasta", "FIFO", "--enzyme", "Trypsin"])
        expect("digest --fasta FIFO", result, 0, "^$")
        if result is not None and result.stdout.decode().count("\n") != 7:
            failures.append("digest --fasta FIFO: %r" % result.stdout.decode())
        result = through_fifo(korva, folder, "in.fa.gz", gzip.compress(fasta), ["mass", "--fasta", "FIFO"])
        expect("mass --fasta FIFO (gzipped)", result, 0, "^$")
        result = through_fifo(korva, folder, "peaks", b"1000.5\n1200.25\n1300\n1400\n1500\n1600\n", ["peaks", "FIFO"])
        expect("peaks FIFO", result, 0, "^$")
        if result is not None and result.stdout.decode().count("\n") != 7:
            failures.append("peaks FIFO: %r" % result.stdout.decode())
        mgf = b"BEGIN IONS\nPEPMASS=500.5\nCHARGE=2+\n100 5\n200 6\nEND IONS\n"
        result = through_fifo(korva, folder, "spectra", mgf, ["peaks", "--spectra", "FIFO"])
        expect("peaks --spectra FIFO", result, 0, "^$")
        expect("peaks /dev/zero", run(korva, ["peaks", "/dev/zero"], MEMORY_LIMIT), 1, "far too much for a peak list")
        proteins = os.path.join(folder, "p.fasta")
        with open(proteins, "w") as f:
            f.write(">sp|P1|ONE first\nMKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFK\n>sp|P2|TWO second\nLLLLKEEEERNNNNK\n")
        result = through_fifo(korva, folder, "masses", b"402.41\n891.04\n1500.5\n",
                              ["pmf", "--db", proteins, "--low-mass", "0", "--masses", "FIFO"])
        expect("pmf --masses FIFO", result, 0, "")
        if result is not None and not result.stdout.decode().startswith("rank\tprotein"):
            failures.append("pmf --masses FIFO: %r" % result.stdout.decode()[:300])
        with open(os.path.join(folder, "masses.txt"), "wb") as f:
            f.write(b"402.41\n891.04\n1500.5\n")
        with open(os.path.join(folder, "masses.txt"), "rb") as masses:
            expect("pmf --masses - (standard input)",
                   run(korva, ["pmf", "--db", proteins, "--low-mass", "0", "--masses", "-"], stdin=masses), 0, "")
        piped = subprocess.Popen(["cat", os.path.join(folder, "masses.txt")], stdout=subprocess.PIPE)
        expect("pmf --masses - (a pipe)",
               run(korva, ["pmf", "--db", proteins, "--low-mass", "0", "--masses", "-"], stdin=piped.stdout), 0, "")
        piped.wait()

        # Memory bounded: each of these grew past the limit before.
        bomb = os.path.join(folder, "bomb.mzML")
        with open(bomb, "wb") as f:
            f.write(mzml_with_array(60_000_000, 256 * 1024 * 1024))
        expect("mzML whose array inflates to 256 MB", run(korva, ["peaks", "--spectrum", "1", bomb], MEMORY_LIMIT), 1,
               "Spectrum 1: an array inflates beyond")
        small = os.path.join(folder, "small.mzML")
        with open(small, "wb") as f:
            f.write(mzml_with_array(3, 64 * 1024 * 1024))
        expect("mzML declaring 3 values, inflating to 64 MB", run(korva, ["peaks", small], MEMORY_LIMIT), 1,
               "inflates beyond the 3 values")
        huge = os.path.join(folder, "huge.mzML.gz")
        with gzip.open(huge, "wb", compresslevel=9) as f:
            f.write(b'<?xml version="1.0"?>\n<mzML><run><spectrumList count="1">\n'
                    b'<spectrum index="0" id="scan=1" defaultArrayLength="1"><binaryDataArrayList><binaryDataArray>'
                    b'<binary>')
            chunk = b"A" * (16 * 1024 * 1024)
            for _ in range(64):
                f.write(chunk)
            f.write(b"</binary></binaryDataArray></binaryDataArrayList></spectrum></spectrumList></run></mzML>\n")
        expect("mzML.gz holding a 1 GiB element", run(korva, ["peaks", "--spectrum", "1", huge], MEMORY_LIMIT), 1,
               "Spectrum 1 is larger than")
        lysines = os.path.join(folder, "k.fa")
        with open(lysines, "w") as f:
            f.write(">allK\n" + "K" * 100000 + "\n")
        expect("digest of 100,000 K with 100 missed cleavages",
               run(korva, ["digest", "--fasta", lysines, "--enzyme", "Trypsin", "--missed", "100"], MEMORY_LIMIT), 1,
               "more than the 2000000 an entry may give")

    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
