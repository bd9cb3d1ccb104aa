#!/usr/bin/env python3
"""The spectrum viewer's a, b, c, x, y, z values (korva msms) against OpenMS MassCalculator on random peptides: each
N-terminal ion of a prefix and each C-terminal ion of a suffix, singly charged, monoisotopic. The C-terminal ions
must agree to 1e-5 plus 1e-8 of the mass (the element tables differ in their last digits: about 1e-5 at 1,300 Da);
the N-terminal ones lie one electron mass (0.000549) above MassCalculator's by design (the hydrogen atom of the
N-terminal group keeps its electron), within the same of that. Exit 77 (skipped) without
MassCalculator.

usage: compare_msms_ions.py KORVA [PEPTIDES]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

ELECTRON = 0.00054858
TOLERANCE = 1e-5
TYPES = {"a": "a-ion", "b": "b-ion", "c": "c-ion", "x": "x-ion", "y": "y-ion", "z": "z-ion"}


def mass_calculator(sequences, fragment_type):
    run = subprocess.run(["MassCalculator", "-in_seq"] + sequences + ["-charge", "1", "-fragment_type", fragment_type,
                                                                      "-format", "table"],
                         capture_output=True, text=True, check=True)
    values = {}
    for line in run.stdout.splitlines()[1:]:
        words = line.split("\t")
        if len(words) == 4:
            values[words[0].strip('"')] = float(words[3])
    return values


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    if not shutil.which("MassCalculator"):
        print("skipped: MassCalculator (OpenMS TOPP) missing")
        return 77
    korva = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 40
    random.seed(55)
    # C is left out: korva's table weighs it as the settings' cysteine state, OpenMS as free thiol.
    peptides = ["".join(random.choice("ADEFGHIKLMNPQRSTVWY") for _ in range(random.randint(4, 15))) for _ in range(count)]
    worst, failures = {"N": 0.0, "C": 0.0}, 0
    with tempfile.TemporaryDirectory() as work:
        pkl = os.path.join(work, "one.pkl")
        with open(pkl, "w") as f:
            f.write("1000 1 1\n100 1\n")
        rows = []
        for peptide in peptides:
            run = subprocess.run([korva, "msms", pkl, "--peptide", peptide, "--ions", "a,b,c,x,y,z"],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                sys.exit("korva msms failed: " + run.stderr)
            for line in run.stdout.splitlines()[1:]:
                words = line.split("\t")
                ion, value = words[2], float(words[3])
                number = int(ion[1:])
                fragment = peptide[:number] if ion[0] in "abc" else peptide[len(peptide) - number:]
                rows.append((ion[0], fragment, value))
        expected = {t: mass_calculator(sorted({f for k, f, _ in rows if k == t}), name) for t, name in TYPES.items()}
        for kind, fragment, value in rows:
            theirs = expected[kind][fragment]
            side = "N" if kind in "abc" else "C"
            difference = value - theirs - (ELECTRON if side == "N" else 0)
            worst[side] = max(worst[side], abs(difference))
            if abs(difference) > TOLERANCE + 1e-8 * theirs:
                failures += 1
                if failures <= 5:
                    print("%s of %s: korva %.6f, MassCalculator %.6f" % (kind, fragment, value, theirs))
        print("%d ions of %d peptides; largest difference N-terminal (less an electron) %.2g, C-terminal %.2g" %
              (len(rows), len(peptides), worst["N"], worst["C"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
