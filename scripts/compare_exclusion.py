#!/usr/bin/env python3
"""korva exclusion against OpenMS InclusionExclusionListCreator on the proteins of EMBOSS's test data made of the 20
standard residues: trypsin, Cys reduced, monoisotopic, charges 1..4, 0, 1 and 2 missed cleavages. The tool writes
m/z and a retention window without the charge, so each charge is asked for on its own; both lists are thinned as
korva thins (sorted, an entry within 0.001 of the last kept one left out); every value kept on either side must
then have its partner in the other list within 1e-4, plus half a unit of the tool's last written digit (it writes 8
significant digits). The tool's merging of windows close in m/z is turned off.
The tool needs a retention model even for an exclusion list, and a default one in its data folder: a small one is
trained with RTModel on made-up retention times (the times do not enter the comparison). Exit 77 (skipped) without
the tools or the test data.

usage: compare_exclusion.py KORVA
"""
import bisect
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

SWISS = "/usr/share/EMBOSS/test/swiss/seq.dat"
OPENMS_SHARE = "/usr/share/openms"
STANDARD = set("ACDEFGHIKLMNPQRSTVWY")
MIN_DIFF = 0.001
TOLERANCE = 1e-4


def proteins():
    found, name, seq, inside = [], None, [], False
    for line in open(SWISS):
        if line.startswith("ID "):
            name, seq, inside = line.split()[1], [], False
        elif line.startswith("SQ "):
            inside = True
        elif line.startswith("//"):
            found.append((name, "".join(seq)))
            inside = False
        elif inside:
            seq.append("".join(line.split()))
    return [(n, s) for n, s in found if s and set(s) <= STANDARD]


def thin(values):
    kept = []
    for v in sorted(values):
        if not kept or not (v - kept[-1] < MIN_DIFF):
            kept.append(v)
    return kept


def tolerance(mz):
    # The tool writes 8 significant digits: from 10,000 on only three decimals.
    return TOLERANCE + 0.5 * 10 ** (math.floor(math.log10(mz)) + 1 - 8)


def nearest(v, values):
    i = bisect.bisect_left(values, v)
    return min([abs(v - values[j]) for j in (i - 1, i) if 0 <= j < len(values)] + [float("inf")])


def partner(v, values):
    return nearest(v, values) <= tolerance(v)


def rt_model(work):
    random.seed(7)
    with open(os.path.join(work, "rt.txt"), "w") as f:
        for _ in range(60):
            pep = "".join(random.choice("ACDEFGHIKLMNPQRSTVWY") for _ in range(random.randint(6, 20))) + "K"
            f.write("%s %.1f\n" % (pep, 100 + 7 * sum(c in "LIFWVYM" for c in pep)))
    model = os.path.join(work, "M")
    subprocess.run(["RTModel", "-in", os.path.join(work, "rt.txt"), "-out", model, "-out_oligo_params",
                    model + "_additional_parameters.paramXML", "-out_oligo_trainset", model + "_samples", "-cv:skip_cv"],
                   check=True, capture_output=True, cwd=work)
    # The tool reads the parameters without their extension.
    shutil.copy(model + "_additional_parameters.paramXML", model + "_additional_parameters")
    share = os.path.join(work, "share")
    os.makedirs(os.path.join(share, "examples", "simulation"))
    for entry in os.listdir(OPENMS_SHARE):
        if entry != "examples":
            os.symlink(os.path.join(OPENMS_SHARE, entry), os.path.join(share, entry))
    default = os.path.join(share, "examples", "simulation", "RTPredict.model")
    shutil.copy(model, default)
    shutil.copy(model + "_additional_parameters.paramXML", default + "_additional_parameters.paramXML")
    shutil.copy(model + "_samples", default + "_samples")
    return model, share


def openms_list(fasta, model, share, work, missed, charge):
    out = os.path.join(work, "ex_%d_%d.csv" % (missed, charge))
    env = dict(os.environ, OPENMS_DATA_PATH=share)
    subprocess.run(["InclusionExclusionListCreator", "-exclude", fasta, "-rt_model", model, "-out", out,
                    "-exclusion_charges", str(charge), "-algorithm:InclusionExclusionList:missed_cleavages", str(missed),
                    # Windows close in m/z are merged to their mean by default; only equal ones may be.
                    "-algorithm:InclusionExclusionList:merge:mz_tol", "0"],
                   check=True, capture_output=True, cwd=work, env=env)
    return [float(line.split("\t")[0]) for line in open(out) if line.strip()]


def korva_list(korva, fasta, work, missed, charge):
    out = os.path.join(work, "korva_%d_%d.txt" % (missed, charge))
    run = subprocess.run([korva, "exclusion", "--fasta", fasta, "--rule", "/K/R-\\P", "--missed", str(missed), "--cys",
                          "reduced", "--mass-range", "0-1000000", "--charges", str(charge), "--mono", "--min-diff",
                          str(MIN_DIFF), "--format", "3", "--out", out], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("korva exclusion failed: " + run.stderr)
    values = []
    for line in open(out):
        if line.strip():
            words = line.strip().split(",")
            if int(words[3]) != charge:
                sys.exit("korva exclusion: charge %s in a list of charge %d" % (words[3], charge))
            values.append(float(words[0]))
    return values


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tools = ("InclusionExclusionListCreator", "RTModel")
    if not all(shutil.which(t) for t in tools) or not os.path.exists(SWISS) or not os.path.isdir(OPENMS_SHARE):
        print("skipped: OpenMS TOPP or EMBOSS test data missing")
        return 77
    korva = os.path.abspath(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        chosen = proteins()
        fasta = os.path.join(work, "proteins.fasta")
        with open(fasta, "w") as f:
            for name, seq in chosen:
                f.write(">%s\n%s\n" % (name, seq))
        model, share = rt_model(work)
        for missed in (0, 1, 2):
            for charge in range(1, 5):
                mine_all = sorted(korva_list(korva, fasta, work, missed, charge))
                theirs_all = sorted(openms_list(fasta, model, share, work, missed, charge))
                mine, theirs = thin(mine_all), thin(theirs_all)
                # Each kept value must have its partner in the other list; a pair that lies right at the thinning
                # distance may be kept on one side and dropped on the other, as the tool rounds its output.
                unmatched = [v for v in mine if not partner(v, theirs_all)] + [v for v in theirs if not partner(v, mine_all)]
                worst = max([nearest(v, theirs_all) for v in mine] + [0.0])
                same = not unmatched
                print("missed %d charge %d: korva %d, OpenMS %d, largest difference %.2g, unmatched %d %s" %
                      (missed, charge, len(mine), len(theirs), worst, len(unmatched), "ok" if same else "DIFFERENT"))
                failures += 0 if same else 1
        print("%d proteins" % len(chosen))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
