#!/usr/bin/python3
"""Compares the fragment ions `korva fragments` prints with two independent computations.

Usage: compare_fragments.py KORVA [--peptides N] [--seed S]

1. A closed-form computation written here from the monoisotopic element masses of OpenMS's Elements.xml and
   the residue formulas below: b = sum + p, a = b - CO, c = b + NH3, y = sum + H2O + p, x = y + CO - 2H,
   z = y - NH3, at charge z: (m + (z - 1) p) / z; the acetyl N-terminus and oxidised methionine add their
   formulas.
2. OpenMS's MassCalculator (TOPP) on every prefix and suffix of the same peptides.

korva adds hydrogen atoms where these add protons (b, y and the rest lie one electron mass, 0.00055 Da, above
the proton-based values at charge 1), so the test allows 0.0006 / z Da and reports the largest difference.

Exit codes: 0 all agree, 1 a value differs or a program failed, 77 MassCalculator or the element file is
missing (the test is skipped).
"""
import argparse
import random
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

ELEMENTS_XML = "/usr/share/openms/CHEMISTRY/Elements.xml"
PROTON = 1.00727646677
RESIDUES = {
    "G": "C2H3N1O1", "A": "C3H5N1O1", "S": "C3H5N1O2", "P": "C5H7N1O1", "V": "C5H9N1O1", "T": "C4H7N1O2",
    "C": "C3H5N1O1S1", "L": "C6H11N1O1", "I": "C6H11N1O1", "N": "C4H6N2O2", "D": "C4H5N1O3", "Q": "C5H8N2O2",
    "K": "C6H12N2O1", "E": "C5H7N1O3", "M": "C5H9N1O1S1", "H": "C6H7N3O1", "F": "C9H9N1O1", "R": "C6H12N4O1",
    "Y": "C9H9N1O2", "W": "C11H10N2O1",
}
SERIES = ["a", "b", "c", "x", "y", "z"]


def element_masses():
    """Monoisotopic mass of each element: its most abundant isotope in Elements.xml."""
    masses = {}
    for element in ET.parse(ELEMENTS_XML).getroot().iter("NODE"):
        symbol = next((item.get("value") for item in element.findall("ITEM") if item.get("name") == "Symbol"), None)
        isotopes = next((node for node in element.findall("NODE") if node.get("name") == "Isotopes"), None)
        if symbol is None or isotopes is None:
            continue
        best = max(((float(i.find("ITEM[@name='RelativeAbundance']").get("value")),
                     float(i.find("ITEM[@name='AtomicMass']").get("value"))) for i in isotopes.findall("NODE")),
                   default=None)
        if best:
            masses[symbol] = best[1]
    return masses


def formula_mass(formula, masses):
    total, symbol, digits = 0.0, "", ""
    for ch in formula + "X":
        if ch.isupper() or ch == "X":
            if symbol:
                total += masses[symbol] * (int(digits) if digits else 1)
            symbol, digits = ch, ""
        elif ch.islower():
            symbol += ch
        else:
            digits += ch
    return total


def closed_form(peptide, acetyl, oxidised, masses):
    """{(series, number, charge): m/z} with the ion number as printed (b3, y4)."""
    m = lambda f: formula_mass(f, masses)
    residue = [m(RESIDUES[r]) + (m("O1") if i + 1 in oxidised else 0.0) for i, r in enumerate(peptide)]
    n_group = m("C2H2O1") if acetyl else 0.0
    h2o, nh3, co, h = m("H2O1"), m("N1H3"), m("C1O1"), m("H1")
    out = {}
    for i in range(1, len(peptide)):
        b = sum(residue[:i]) + n_group + PROTON
        y = sum(residue[len(peptide) - i:]) + h2o + PROTON
        ions = {"b": b, "a": b - co, "c": b + nh3, "y": y, "x": y + co - 2 * h, "z": y - nh3}
        for series, mass in ions.items():
            for charge in (1, 2):
                out[(series, i, charge)] = (mass + (charge - 1) * PROTON) / charge
    return out


def openms_name(peptide, acetyl, oxidised, offset):
    text = "".join(r + ("(Oxidation)" if offset + k + 1 in oxidised else "") for k, r in enumerate(peptide))
    return (".(Acetyl)" if acetyl and offset == 0 else "") + text


def mass_calculator(jobs):
    """jobs: {series: [sequence, ...]} -> {(series, sequence, charge): m/z}."""
    values = {}
    for series, sequences in jobs.items():
        unique = sorted(set(sequences))
        for start in range(0, len(unique), 400):
            chunk = unique[start:start + 400]
            run = subprocess.run(["MassCalculator", "-in_seq", *chunk, "-charge", "1", "2", "-fragment_type",
                                  series + "-ion", "-format", "table"], capture_output=True, text=True)
            if run.returncode != 0:
                raise RuntimeError("MassCalculator failed: " + run.stderr[-500:])
            for line in run.stdout.splitlines():
                fields = line.split("\t")
                if len(fields) != 4 or fields[0] == '"peptide"':
                    continue
                name = fields[0].strip('"')
                # MassCalculator prints an N-terminal modification with a leading "."
                values[(series, name, int(fields[1]))] = float(fields[3])
    return values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--peptides", type=int, default=300)
    parser.add_argument("--seed", type=int, default=20)
    args = parser.parse_args()
    if not shutil.which("MassCalculator"):
        print("MassCalculator (OpenMS TOPP) is not installed - skipping", file=sys.stderr)
        return 77
    try:
        masses = element_masses()
    except (OSError, ET.ParseError):
        print(ELEMENTS_XML, "cannot be read - skipping", file=sys.stderr)
        return 77

    rng = random.Random(args.seed)
    # Cysteine is left out: korva's shipped mass table holds it oxidised (half a disulfide), MassCalculator reduced.
    letters = "".join(r for r in RESIDUES if r != "C")
    cases = []
    for k in range(args.peptides):
        peptide = "".join(rng.choice(letters) for _ in range(rng.randint(2, 30)))
        acetyl = k % 3 == 0
        oxidised = {i + 1 for i, r in enumerate(peptide) if r == "M" and rng.random() < 0.7}
        cases.append((peptide, acetyl, oxidised))

    korva = {}
    # Peptides without modifications go to korva together, one run per N-terminus; --mod applies to every
    # peptide of a run, so modified ones go alone.
    runs = [([p for p, a, o in cases if a == acetyl and not o], acetyl, set()) for acetyl in (False, True)]
    runs += [([p], a, o) for p, a, o in cases if o]
    for peptides, acetyl, oxidised in runs:
        if not peptides:
            continue
        command = [args.korva, "fragments", "--mono", "--ions", "a,b,c,x,y,z", "--charges", "1-2", *peptides]
        if acetyl:
            command += ["--nterm", "N-acetylation"]
        for position in sorted(oxidised):
            command += ["--mod", "%d:Oxidation" % position]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            print("korva failed:", " ".join(command), run.stderr, file=sys.stderr)
            return 1
        for line in run.stdout.splitlines()[1:]:
            peptide, ion, number, charge, mz, _fragment = line.split("\t")
            korva[(peptide, acetyl, ion[0], int(number), int(charge))] = float(mz)

    jobs = {series: [] for series in SERIES}
    for peptide, acetyl, oxidised in cases:
        n = len(peptide)
        for i in range(1, n):
            for series in "abc":
                jobs[series].append(openms_name(peptide[:i], acetyl, oxidised, 0))
            for series in "xyz":
                jobs[series].append(openms_name(peptide[n - i:], acetyl, oxidised, n - i))
    reference = mass_calculator(jobs)

    worst = {"closed form": (0.0, None), "MassCalculator": (0.0, None)}
    failures = 0
    compared = 0
    for peptide, acetyl, oxidised in cases:
        n = len(peptide)
        exact = closed_form(peptide, acetyl, oxidised, masses)
        for series in SERIES:
            for i in range(1, n):
                for charge in (1, 2):
                    key = (peptide, acetyl, series, i, charge)
                    if key not in korva:
                        print("korva printed no %s%d (%d+) for %s" % (series, i, charge, peptide), file=sys.stderr)
                        failures += 1
                        continue
                    value = korva[key]
                    if series in "abc":
                        name = openms_name(peptide[:i], acetyl, oxidised, 0)
                    else:
                        name = openms_name(peptide[n - i:], acetyl, oxidised, n - i)
                    for source, other in (("closed form", exact[(series, i, charge)]),
                                          ("MassCalculator", reference.get((series, name, charge)))):
                        if other is None:
                            print("no MassCalculator value for", series, name, file=sys.stderr)
                            failures += 1
                            continue
                        diff = value - other
                        compared += 1
                        if abs(diff) > abs(worst[source][0]):
                            worst[source] = (diff, "%s%d %d+ of %s" % (series, i, charge, peptide))
                        if abs(diff) > 0.0006 / charge:
                            failures += 1
                            if failures < 20:
                                print("%s%d %d+ of %s: korva %.6f, %s %.6f" % (series, i, charge, peptide, value,
                                                                                source, other), file=sys.stderr)
    for source, (diff, where) in worst.items():
        print("largest difference from %s: %+.6f Da (%s)" % (source, diff, where))
    print("%d values of %d peptides compared, %d outside 0.0006/z Da" % (compared, len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
