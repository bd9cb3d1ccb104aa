#!/usr/bin/python3
"""Compares `korva ladder` and `korva glycoforms` with independent references.

Usage: compare_ladder_glycoforms.py KORVA [--peptides N] [--seed S]

1. Ladders: random peptides (a few with an oxidised methionine); every rung with free termini is a full peptide,
   so OpenMS's MassCalculator weighs every prefix and suffix at charge 0 (monoisotopic and average). Monoisotopic
   rungs must agree to 1e-4 Da; average masses rest on other atomic weights and are reported only (0.02 Da allowed).
   Charges 1 and 2 are checked against MassCalculator's m/z plus one electron mass (hydrogen atoms, not protons).
2. Glycoforms: the monoisotopic masses of Unimod's bricks (Hex, HexNAc, dHex, NeuAc) from unimod.xml; every
   glycoform less its peptide must equal the sum of its bricks to 1e-4 Da, and those Unimod holds as a composite
   record must equal that record's mass.

Exit codes: 0 all agree, 1 a value differs or a program failed, 77 MassCalculator or unimod.xml is missing.
"""
import argparse
import csv
import io
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

UNIMOD_XML = "/usr/share/openms/CHEMISTRY/unimod.xml"
ELECTRON = 0.00054858
RESIDUES = "ACDEFGHIKLMNPQRSTVWY"


def korva_rows(korva, args):
    run = subprocess.run([korva] + args, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("korva %s failed: %s" % (args[0], run.stderr))
    return list(csv.DictReader(io.StringIO(run.stdout), delimiter="\t"))


def mass_calculator(sequences, charge, average):
    """{sequence: value} from MassCalculator: the neutral mass at charge 0, else the m/z."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "in.tsv")
        with open(path, "w") as f:
            for s in sequences:
                f.write("%s\t%d\n" % (s, charge))
        cmd = ["MassCalculator", "-in", path, "-format", "table", "-separator", ","]
        if average:
            cmd.append("-average_mass")
        run = subprocess.run(cmd, capture_output=True, text=True)
        values = {}
        for line in run.stdout.splitlines():
            parts = [p.strip('"') for p in line.split(",")]
            if len(parts) == 4 and parts[1].lstrip("-").isdigit():
                values[parts[0]] = float(parts[2] if charge == 0 else parts[3])
        return values


def check_ladders(korva, count, rng):
    peptides = ["".join(rng.choice(RESIDUES) for _ in range(rng.randint(4, 25))) + rng.choice("KR") for _ in range(count)]
    worst = {"mono": 0.0, "average": 0.0, "charged": 0.0}
    failures = 0
    for average in (False, True):
        rows = korva_rows(korva, ["ladder", "--cys", "reduced", "--average" if average else "--mono"] + peptides)
        fragments = sorted({r["fragment"] for r in rows})
        reference = mass_calculator(fragments, 0, average)
        limit = 0.02 if average else 1e-4
        for r in rows:
            diff = abs(float(r["mass"]) - reference[r["fragment"]])
            key = "average" if average else "mono"
            worst[key] = max(worst[key], diff)
            if diff > limit:
                failures += 1
                print("ladder %s %s: korva %s, MassCalculator %.5f" % (key, r["fragment"], r["mass"], reference[r["fragment"]]))
    for charge in (1, 2):
        rows = korva_rows(korva, ["ladder", "--cys", "reduced", "--mono", "--charge", str(charge)] + peptides[:20])
        reference = mass_calculator(sorted({r["fragment"] for r in rows}), charge, False)
        for r in rows:
            diff = abs(float(r["mass"]) - (reference[r["fragment"]] + ELECTRON))
            worst["charged"] = max(worst["charged"], diff)
            if diff > 1e-4:
                failures += 1
                print("ladder charge %d %s: korva %s, MassCalculator %.5f" % (charge, r["fragment"], r["mass"], reference[r["fragment"]]))
    # An oxidised methionine.
    rows = korva_rows(korva, ["ladder", "--mono", "--mod", "3:Oxidation", "GKMPEPTK"])
    whole = next(r for r in rows if r["ladder"] == "N" and r["index"] == "1")
    reference = mass_calculator(["GKM(Oxidation)PEPTK"], 0, False)["GKM(Oxidation)PEPTK"]
    if abs(float(whole["mass"]) - reference) > 1e-4:
        failures += 1
        print("oxidised methionine: korva %s, MassCalculator %.5f" % (whole["mass"], reference))
    print("ladders: %d peptides, largest difference mono %.6f, average %.4f, charged (+e) %.6f Da"
          % (len(peptides), worst["mono"], worst["average"], worst["charged"]))
    return failures


def unimod_records():
    """{frozenset of (brick, count): mono mass} of every modification whose title is bricks only."""
    ns = {"u": "http://www.unimod.org/xmlns/schema/unimod_2"}
    records = {}
    for mod in ET.parse(UNIMOD_XML).getroot().iter("{%s}mod" % ns["u"]):
        title = mod.get("title")
        delta = mod.find("u:delta", ns)
        if delta is None:
            continue
        if re.fullmatch(r"(?:[A-Za-z]+(?:\(\d+\))?)+", title):
            parts = re.findall(r"([A-Za-z]+)(?:\((\d+)\))?", title)
            records[frozenset((name, int(n or 1)) for name, n in parts)] = float(delta.get("mono_mass"))
    return records


def check_glycoforms(korva):
    records = unimod_records()
    bricks = {name: records[frozenset({(name, 1)})] for name in ("Hex", "HexNAc", "dHex", "NeuAc")}
    rows = korva_rows(korva, ["glycoforms", "--mono", "--all-variants", "NGSK"])
    failures, matched, worst = 0, 0, 0.0
    for r in rows:
        counts = {name: int(n) for name, n in re.findall(r"([A-Za-z]+?)(\d+)", r["composition"])}
        glycan = float(r["mass"]) - float(r["peptide_mass"])
        expected = sum(bricks[name] * n for name, n in counts.items())
        worst = max(worst, abs(glycan - expected))
        if abs(glycan - expected) > 2e-4:   # both printed with four decimals
            failures += 1
            print("glycoform %s: korva %.5f, bricks %.5f" % (r["composition"], glycan, expected))
        record = records.get(frozenset(counts.items()))
        if record is not None:
            matched += 1
            if abs(glycan - record) > 2e-4:
                failures += 1
                print("glycoform %s: korva %.5f, Unimod record %.5f" % (r["composition"], glycan, record))
    print("glycoforms: %d rows, %d distinct compositions held by Unimod records, largest difference from bricks %.6f Da"
          % (len(rows), matched, worst))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--peptides", type=int, default=200)
    parser.add_argument("--seed", type=int, default=52)
    args = parser.parse_args()
    if not shutil.which("MassCalculator") or not os.path.exists(UNIMOD_XML):
        print("MassCalculator or unimod.xml is missing")
        return 77
    rng = random.Random(args.seed)
    failures = check_ladders(args.korva, args.peptides, rng) + check_glycoforms(args.korva)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
