#!/usr/bin/python3
"""Compares the database conversions of `korva dbconvert` and `korva dbfilter` with independent programs.

Usage: compare_dbconvert.py KORVA [SORVIK]

Checks, each where its program is installed:
  - ncbi-nr and embl-nr on generated NCBI-style (Ctrl-A between merged titles, "[species]") and EMBL-style
    files, headers at the maximum length and one longer: the residues of every entry = seqkit fx2tab -n -s of
    the input, and no header longer than the maximum;
  - crlf: the bytes = unix2dos -n of the input, for wrapped and unwrapped FastA; a DOS file comes back unchanged;
  - dbfilter: the entries kept = a count here with the residue table (0-100 % for all residues, a few ranges);
  - swissprot on EMBOSS's seq.dat: seqkit stats and samtools faidx accept the FastA;
  - with SORVIK, its --convert and --filter write the same bytes as korva.

Exit codes: 0 all agree, 1 something differs, 77 none of the programs is installed.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

LETTERS = "DNTSEQPGAVCMILYFKHWR"
MASSES = [115088, 114103, 101105, 87078, 129115, 128130, 97116, 57052, 71079, 99133, 102137, 131199, 113159,
          113159, 163176, 147177, 128174, 137141, 186213, 156188]
WATER = 18015
SEQ_DAT = "/usr/share/EMBOSS/test/swiss/seq.dat"

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("DIFFERS:", what)


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, **kw).stdout


def residues_of(path):
    """The residues of every entry of a FastA file as seqkit fx2tab reads them."""
    out = run(["seqkit", "fx2tab", path]).decode()
    return [line.split("\t")[1] for line in out.splitlines()]


def fasta_entries(path):
    entries, header, seq = [], None, []
    for line in open(path, "rb").read().decode("latin-1").splitlines():
        if line.startswith(">"):
            if header is not None:
                entries.append((header, "".join(seq)))
            header, seq = line[1:], []
        elif header is not None:
            seq.append(line.strip())
    if header is not None:
        entries.append((header, "".join(seq)))
    return entries


def protein(rng, n):
    return "".join(rng.choice(LETTERS) for _ in range(n))


def wrapped(seq, width):
    return "\n".join(seq[i:i + width] for i in range(0, len(seq), width)) if width else seq


def main():
    korva = sys.argv[1]
    sorvik = sys.argv[2] if len(sys.argv) > 2 else None
    have = {p: shutil.which(p) for p in ("seqkit", "unix2dos", "samtools")}
    if not any(have.values()):
        return 77
    rng = random.Random(46)
    tmp = tempfile.mkdtemp(prefix="dbconvert-")
    try:
        # Non-redundant conversions.
        max_name = 60
        lines = []
        for i in range(300):
            words = " ".join(rng.choice(["kinase", "subunit", "alpha", "receptor", "zinc"]) for _ in range(rng.randint(1, 12)))
            header = f"gi|{i}|ref|NP_{i}.1| {words}"
            if i % 3 == 0:
                header += f"\x01gi|{i + 9000}|emb|CA{i}| {words} [Homo sapiens]"
            if i == 1:
                header = ("x" * (max_name - 1)) + "y"          # exactly the maximum
            if i == 2:
                header = ("x" * (max_name - 5)) + " abcd"      # one longer than the maximum below
                header += "e"
            lines.append(">" + header + "\n" + wrapped(protein(rng, rng.randint(1, 400)).lower() if i % 7 == 0
                                                          else protein(rng, rng.randint(1, 400)), 60 if i % 2 else 0))
        nr = os.path.join(tmp, "nr.fa")
        open(nr, "w").write("\n".join(lines) + "\n")
        embl_lines = []
        for i in range(200):
            species = rng.choice(["Homo sapiens", "Mus musculus", "Escherichia coli K12"])
            embl_lines.append(f">SW:P{i:05d} {' '.join(['protein'] * rng.randint(1, 15))} [{species}]\n" +
                              wrapped(protein(rng, rng.randint(1, 300)), 60))
        embl = os.path.join(tmp, "embl.fa")
        open(embl, "w").write("\n".join(embl_lines) + "\n")
        for kind, src, name in (("ncbi-nr", nr, "NCBInr.SEQ"), ("embl-nr", embl, "EMBLnr.SEQ")):
            run([korva, "dbconvert", kind, src, "--max-name", str(max_name)])
            out = os.path.join(tmp, name)
            entries = fasta_entries(out)
            check(all(len(h) <= max_name for h, _ in entries), f"{kind}: a header past {max_name}")
            if have["seqkit"]:
                check([s for _, s in entries] == residues_of(src), f"{kind}: residues differ from seqkit fx2tab")
            if kind == "ncbi-nr":
                check(entries[1][0] == "x" * (max_name - 1) + "y", "a header of the maximum length was cut")
                check(entries[2][0] == "x" * (max_name - 5), "a header one longer was not cut at its blank")
            if kind == "embl-nr":
                check(all("#" in h for h, _ in entries), "embl-nr: a species was lost")
            if sorvik:
                run([sorvik, "--convert", src, "--to", kind, "--max-name", str(max_name), "--out", "sorvik.SEQ"])
                check(open(out, "rb").read() == open(os.path.join(tmp, "sorvik.SEQ"), "rb").read(),
                      f"{kind}: Sorvik and korva differ")
                os.remove(os.path.join(tmp, "sorvik.SEQ"))

        # Line ends.
        if have["unix2dos"]:
            for width in (60, 0):
                src = os.path.join(tmp, f"lf{width}.fa")
                with open(src, "w") as f:
                    for i in range(200):
                        f.write(f">P{i}\n{wrapped(protein(rng, rng.randint(1, 3000)), width)}\n")
                want = os.path.join(tmp, "want.fa")
                run(["unix2dos", "-q", "-n", src, want])
                run([korva, "dbconvert", "crlf", src])
                got = open(src, "rb").read()
                check(got == open(want, "rb").read(), f"crlf (width {width}): bytes differ from unix2dos")
                run([korva, "dbconvert", "crlf", src])
                check(open(src, "rb").read() == got, "crlf: a DOS file changed")

        # Composition and mass filter.
        db = os.path.join(tmp, "filter.fa")
        proteins = [protein(rng, rng.randint(5, 2000)) for _ in range(500)]
        proteins += ["W" * 11, "W" * 10, "".join(LETTERS) * 3]
        open(db, "w").write("".join(f">e{i}\n{wrapped(p, 60)}\n" for i, p in enumerate(proteins)))

        def kept(limits, low_kda, high_kda, ignore_comp, ignore_mass):
            names = []
            for i, p in enumerate(proteins):
                if len(p) < 11:
                    continue
                counts = [p.count(c) for c in LETTERS]
                if not ignore_comp and any(not (limits[j][0] <= counts[j] * 100.0 / len(p) <= limits[j][1])
                                           for j in range(20)):
                    continue
                mass = WATER + sum(c * m for c, m in zip(counts, MASSES))
                if not ignore_mass and not (low_kda * 1e6 <= mass <= high_kda * 1e6):
                    continue
                names.append(f"e{i}")
            return names

        cases = [("*=0-100", None, True, False), ("*=0-100", "20-60", False, False), (None, "5-100", False, False),
                 ("*=2-8,W=0-3", "1-200", False, False), ("L=5-100", "10-50", True, False)]
        for limits, mass, ignore_mass, ignore_comp in cases:
            table = [(0.0, 20.0)] * 20
            if limits:
                for item in limits.split(","):
                    letter, rng_text = item.split("=")
                    lo, hi = map(float, rng_text.split("-"))
                    table = [(lo, hi) if letter in ("*", LETTERS[j]) else table[j] for j in range(20)]
            lo_kda, hi_kda = map(float, (mass or "5-100").split("-"))
            args = [korva, "dbfilter", db, "--out", "kept.fa"]
            if limits:
                args += ["--limits", limits]
            if mass:
                args += ["--mass", mass]
            if ignore_mass:
                args.append("--ignore-mass")
            run(args)
            got = [h for h, _ in fasta_entries(os.path.join(tmp, "kept.fa"))]
            check(got == kept(table, lo_kda, hi_kda, ignore_comp, ignore_mass), f"dbfilter {args[4:]}: entries differ")
            if sorvik:
                run([sorvik, "--filter", db, "--out", "sorvik.fa"] + args[5:])
                check(open(os.path.join(tmp, "kept.fa"), "rb").read() == open(os.path.join(tmp, "sorvik.fa"), "rb").read(),
                      "dbfilter: Sorvik and korva differ")

        # Swiss-Prot flat file.
        if os.path.exists(SEQ_DAT):
            flat = os.path.join(tmp, "seq.dat")
            shutil.copy(SEQ_DAT, flat)
            run([korva, "dbconvert", "swissprot", flat])
            fasta = os.path.join(tmp, "SWISS.SEQ")
            if have["seqkit"]:
                stats = run(["seqkit", "stats", "-T", fasta]).decode().splitlines()[1].split("\t")
                check(stats[3] == "100", f"seqkit stats counts {stats[3]} entries")
            if have["samtools"]:
                check(subprocess.run(["samtools", "faidx", fasta], capture_output=True).returncode == 0,
                      "samtools faidx refuses the FastA")
    finally:
        if not os.environ.get('KEEP'):
            shutil.rmtree(tmp)
        else:
            print(tmp)
    print("all agree" if not failures else f"{len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
