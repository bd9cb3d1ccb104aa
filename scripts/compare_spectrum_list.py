#!/usr/bin/env python3
"""The spectrum viewer's list (korva msms --list) of a generated mzML against pymzml reading the same file and
against the MGF OpenMS FileConverter writes of it; then a PKL written here from that MGF must give the same MS/MS
spectra, peaks and all (korva peaks --all). Exit 77 (skipped) when pymzml (for /usr/bin/python3) or FileConverter
is missing.

usage: compare_spectrum_list.py KORVA [SPECTRA]
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"   # Debian's pymzml is installed for the system interpreter


def korva_rows(korva, *args):
    run = subprocess.run([korva] + list(args), capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("korva %s failed: %s" % (" ".join(args), run.stderr))
    lines = run.stdout.splitlines()
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


PYMZML = r'''
import sys
import pymzml
for spectrum in pymzml.run.Reader(sys.argv[1]):
    level = spectrum.ms_level
    precursors = spectrum.selected_precursors if level == 2 else []
    mz = precursors[0].get("mz", 0) if precursors else 0
    charge = precursors[0].get("charge", 0) if precursors else 0
    print("%d\t%d\t%.6f\t%d\t%.3f\t%d" % (spectrum.ID, level, mz or 0, charge or 0, spectrum.scan_time_in_minutes() * 60,
                                          len(spectrum.mz)))
'''


def mgf_spectra(path):
    spectra, current = [], None
    for line in open(path):
        line = line.strip()
        if line == "BEGIN IONS":
            current = {"mz": 0.0, "intensity": 0.0, "charge": 0, "peaks": []}
        elif line == "END IONS":
            spectra.append(current)
            current = None
        elif current is not None and line.startswith("PEPMASS="):
            words = line[8:].split()
            current["mz"] = float(words[0])
            current["intensity"] = float(words[1]) if len(words) > 1 else 0.0
        elif current is not None and line.startswith("CHARGE="):
            current["charge"] = int(line[7:].rstrip("+-"))
        elif current is not None and line and line[0].isdigit():
            mz, intensity = line.split()[:2]
            current["peaks"].append((mz, intensity))
    return spectra


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    have_pymzml = subprocess.run([PYTHON, "-c", "import pymzml"], capture_output=True).returncode == 0
    if not have_pymzml or not shutil.which("FileConverter"):
        print("skipped: pymzml or FileConverter missing")
        return 77
    korva = os.path.abspath(sys.argv[1])
    count = sys.argv[2] if len(sys.argv) == 3 else "300"
    failures = []
    with tempfile.TemporaryDirectory() as work:
        mzml = os.path.join(work, "run.mzML")
        subprocess.run([PYTHON, os.path.join(HERE, "..", "bench", "make_mzml.py"), mzml, count], check=True)
        ours = korva_rows(korva, "msms", mzml, "--list")
        theirs = subprocess.run([PYTHON, "-c", PYMZML, mzml], capture_output=True, text=True, check=True).stdout.splitlines()
        if len(ours) != len(theirs):
            failures.append("mzML: korva lists %d spectra, pymzml %d" % (len(ours), len(theirs)))
        for row, line in zip(ours, theirs):
            scan, level, mz, charge, rt, peaks = line.split("\t")
            mine = (row["scan"], row["ms_level"], row["charge"], row["peaks"])
            if mine != (scan, level, charge, peaks) or abs(float(row["precursor_mz"]) - float(mz)) > 1e-6 or \
               abs(float(row["rt"]) - float(rt)) > 1e-3:
                failures.append("mzML spectrum %s: korva %s, pymzml %s" % (row["number"], row, line))
        ms2 = [r for r in ours if r["ms_level"] == "2"]

        mgf = os.path.join(work, "run.mgf")
        subprocess.run(["FileConverter", "-in", mzml, "-out", mgf, "-no_progress"], check=True, capture_output=True)
        from_mgf = korva_rows(korva, "msms", mgf, "--list")
        if len(from_mgf) != len(ms2):
            failures.append("MGF: %d spectra, the mzML has %d MS/MS spectra" % (len(from_mgf), len(ms2)))
        for a, b in zip(from_mgf, ms2):
            if (a["charge"], a["peaks"]) != (b["charge"], b["peaks"]) or abs(float(a["precursor_mz"]) - float(b["precursor_mz"])) > 1e-4:
                failures.append("MGF spectrum %s: %s against the mzML's %s" % (a["number"], a, b))

        pkl = os.path.join(work, "run.pkl")
        with open(pkl, "w") as f:
            for s in mgf_spectra(mgf):
                f.write("%.6f\t%.4f\t%d\n" % (s["mz"], s["intensity"], s["charge"]))
                for mz, intensity in s["peaks"]:
                    f.write("%s\t%s\n" % (mz, intensity))
                f.write("\n")
        from_pkl = korva_rows(korva, "msms", pkl, "--list")
        for a, b in zip(from_pkl, from_mgf):
            if (a["charge"], a["peaks"]) != (b["charge"], b["peaks"]) or abs(float(a["precursor_mz"]) - float(b["precursor_mz"])) > 1e-6:
                failures.append("PKL spectrum %s: %s against the MGF's %s" % (a["number"], a, b))
        if len(from_pkl) != len(from_mgf):
            failures.append("PKL: %d spectra, the MGF %d" % (len(from_pkl), len(from_mgf)))
        peaks_mgf = korva_rows(korva, "peaks", mgf, "--all")
        peaks_pkl = korva_rows(korva, "peaks", pkl, "--all")
        key = lambda r: (int(r["spectrum"]), float(r["mz"]))
        if sorted((key(r), float(r["intensity"])) for r in peaks_mgf) != sorted((key(r), float(r["intensity"])) for r in peaks_pkl):
            failures.append("the peaks of the PKL differ from the MGF's")
        print("%d spectra (%d MS/MS), %d peaks through MGF and PKL" % (len(ours), len(ms2), len(peaks_pkl)))
    for failure in failures[:10]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
