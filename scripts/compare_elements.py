#!/usr/bin/python3
"""Compares the element table of `korva elements` (the shipped settings) and `korva elements --defaults` (the
standard table the mass file editor restores) with OpenMS's element data.

Usage: compare_elements.py KORVA [--elements FILE]

For each element: the monoisotopic mass must be that of the most abundant isotope within 1e-5 Da, the average
mass the abundance-weighted mean of the isotopes within 0.02 Da (the isotope abundances OpenMS carries are
rounded to two decimals of a percent, and several standard weights are intervals). As a control, a table with
monoisotopic masses equal to the average masses for Zn and Fe, and iodine at 126.90466, must fail.

Exit codes: 0 all agree, 1 a mass differs or korva failed, 77 the OpenMS element file is not installed.
"""
import argparse
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

DEFAULT_ELEMENTS = "/usr/share/openms/CHEMISTRY/Elements.xml"
MONO_TOLERANCE = 1e-5
AVERAGE_TOLERANCE = 0.02


def reference(path):
    """symbol -> (most abundant isotope's mass, abundance-weighted mean mass)."""
    result = {}
    for node in ElementTree.parse(path).getroot().iter("NODE"):
        items = {item.get("name"): item.get("value") for item in node.findall("ITEM")}
        if "Symbol" not in items:
            continue
        isotopes = []
        for group in node.findall("NODE"):
            if group.get("name") != "Isotopes":
                continue
            for isotope in group.findall("NODE"):
                values = {item.get("name"): item.get("value") for item in isotope.findall("ITEM")}
                if "RelativeAbundance" in values and "AtomicMass" in values:
                    isotopes.append((float(values["RelativeAbundance"]), float(values["AtomicMass"])))
        total = sum(abundance for abundance, _ in isotopes)
        if total <= 0:
            continue
        mono = max(isotopes)[1]
        average = sum(abundance * mass for abundance, mass in isotopes) / total
        result[items["Symbol"]] = (mono, average)
    return result


def korva_elements(korva, *options):
    run = subprocess.run([korva, "elements", *options], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("korva elements %s failed: %s" % (" ".join(options), run.stderr.strip()))
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    rows = [dict(zip(header, line.split("\t"))) for line in lines[1:]]
    return {row["symbol"]: (float(row["monoisotopic"]), float(row["average"])) for row in rows}


def faults(table, known):
    found = []
    for symbol, (mono, average) in sorted(table.items()):
        if symbol not in known:
            found.append("%s: not an element of the reference" % symbol)
            continue
        want_mono, want_average = known[symbol]
        if abs(mono - want_mono) > MONO_TOLERANCE:
            found.append("%s: monoisotopic %.7f, reference %.7f" % (symbol, mono, want_mono))
        if abs(average - want_average) > AVERAGE_TOLERANCE:
            found.append("%s: average %.5f, reference %.5f" % (symbol, average, want_average))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--elements", default=DEFAULT_ELEMENTS)
    args = parser.parse_args()
    if not os.path.exists(args.elements):
        print("%s not found - skipping" % args.elements, file=sys.stderr)
        return 77
    known = reference(args.elements)
    failed = False
    for label, options in (("settings", ()), ("defaults", ("--defaults",))):
        table = korva_elements(args.korva, *options)
        problems = faults(table, known)
        print("%s: %d elements, %d differ" % (label, len(table), len(problems)))
        for problem in problems:
            print("  " + problem)
        failed = failed or bool(problems) or len(table) < 6

    # The comparison must catch the table that gave Zn and Fe their average as monoisotopic mass.
    control = dict(korva_elements(args.korva, "--defaults"))
    control["Zn"] = (65.39, 65.39)
    control["Fe"] = (55.845, 55.845)
    control["I"] = (126.90466, 126.90447)
    caught = {problem.split(":")[0] for problem in faults(control, known)}
    print("control: flagged %s" % ", ".join(sorted(caught)))
    if not {"Zn", "Fe", "I"} <= caught:
        print("the control table was not caught", file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
