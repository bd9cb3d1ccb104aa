#!/usr/bin/env python3
"""korva's spectrum readers against OpenMS FileConverter and pymzml on the same spectra.

An MGF file of known peaks is converted by FileConverter to mzML (64-bit m/z, 32-bit intensities, no compression)
and to mzXML; the mzML arrays are then re-encoded with Python's zlib and struct into every combination of zlib or
none and 32 or 64 bits, and every file is also gzipped. korva must read the peaks of the MGF from each form:
exactly where the file holds 64-bit numbers, within 1e-7 relative where it holds 32-bit ones. pymzml, where it is
installed, must read the same numbers from the same mzML files, and FileConverter's MGF written back from the mzML
must give the original peaks.

Usage: compare_spectra.py KORVA [--keep FOLDER]. Exits 77 (skipped) when FileConverter is missing.
"""
import base64
import gzip
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SPECTRA = 12


def make_mgf(path):
    rnd = random.Random(19)
    spectra = []
    with open(path, "w") as out:
        for k in range(SPECTRA):
            n = rnd.randint(1, 60)
            mz = sorted(round(rnd.uniform(100, 2000), 6) for _ in range(n))
            intensity = [round(rnd.uniform(1, 1e5), 2) for _ in range(n)]
            charge = rnd.randint(1, 4)
            pepmass = round(rnd.uniform(300, 1500), 6)
            spectra.append((mz, intensity, pepmass, charge))
            out.write(f"BEGIN IONS\nTITLE=s{k + 1}\nPEPMASS={pepmass:.6f}\nCHARGE={charge}+\n"
                      f"RTINSECONDS={10 + k}\n")
            for m, i in zip(mz, intensity):
                out.write(f"{m:.6f} {i:.2f}\n")
            out.write("END IONS\n")
    return spectra


def run(args):
    return subprocess.run(args, capture_output=True, text=True)


def korva_all(korva, path):
    """Every peak of every spectrum as korva reads it: {spectrum: [(mz text, intensity)]}."""
    r = run([korva, "peaks", "--all", path])
    if r.returncode != 0:
        raise RuntimeError(f"korva peaks --all {path}: {r.stderr.strip()}")
    peaks = {}
    for line in r.stdout.splitlines()[1:]:
        spectrum, _scan, mz, intensity = line.split("\t")
        peaks.setdefault(int(spectrum), []).append((float(mz), float(intensity)))
    return peaks


def korva_spectrum(korva, path, k):
    r = run([korva, "peaks", "--spectrum", str(k), path])
    if r.returncode != 0:
        raise RuntimeError(f"korva peaks --spectrum {k} {path}: {r.stderr.strip()}")
    return [tuple(float(x) for x in line.split("\t")[1:3]) for line in r.stdout.splitlines()[1:]]


def reencode(mzml_text, zlib_on, mz64, int64):
    """The mzML with every array re-encoded, without its index (the offsets no longer hold)."""
    def array(match):
        block = match.group(0)
        is_mz = "MS:1000514" in block
        wide = mz64 if is_mz else int64
        raw = base64.b64decode(re.search(r"<binary>(.*?)</binary>", block, re.S).group(1))
        was_wide = "MS:1000523" in block
        if "MS:1000574" in block:
            raw = zlib.decompress(raw)
        values = struct.unpack("<%d%s" % (len(raw) // (8 if was_wide else 4), "d" if was_wide else "f"), raw)
        data = struct.pack("<%d%s" % (len(values), "d" if wide else "f"), *values)
        if zlib_on:
            data = zlib.compress(data)
        encoded = base64.b64encode(data).decode()
        block = re.sub(r'<cvParam[^>]*accession="MS:10005(21|23|74|76)"[^>]*/>\s*', "", block)
        params = ('<cvParam cvRef="MS" accession="%s"/>\n<cvParam cvRef="MS" accession="%s"/>\n'
                  % ('MS:1000523" name="64-bit float' if wide else 'MS:1000521" name="32-bit float',
                     'MS:1000574" name="zlib compression' if zlib_on else 'MS:1000576" name="no compression'))
        block = re.sub(r"<binary>.*?</binary>", lambda _: params + "<binary>" + encoded + "</binary>", block, flags=re.S)
        return re.sub(r'encodedLength="\d+"', 'encodedLength="%d"' % len(encoded), block)

    text = re.sub(r"<binaryDataArray .*?</binaryDataArray>", array, mzml_text, flags=re.S)
    text = re.sub(r"<indexedmzML[^>]*>\s*", "", text)
    return text[: text.index("</mzML>") + len("</mzML>")] + "\n"


def close(a, b, wide):
    return a == b if wide else abs(a - b) <= abs(b) * 1e-7


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    korva = sys.argv[1]
    converter = shutil.which("FileConverter")
    if not converter:
        print("FileConverter (Debian package topp) is missing: comparison skipped")
        return 77
    keep = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--keep" else None
    work = keep or tempfile.mkdtemp(prefix="korva-spectra-")
    os.makedirs(work, exist_ok=True)
    failures = []
    try:
        mgf = os.path.join(work, "known.mgf")
        spectra = make_mgf(mgf)
        files = {}   # name -> (path, m/z 64-bit, intensity 64-bit)
        for ext in ("mzML", "mzXML"):
            out = os.path.join(work, "converted." + ext)
            r = run([converter, "-in", mgf, "-out", out, "-no_progress"])
            if r.returncode != 0:
                print(r.stdout, r.stderr)
                return 1
        files["mgf"] = (mgf, True, True)
        files["FileConverter mzML (indexed)"] = (os.path.join(work, "converted.mzML"), True, False)
        files["FileConverter mzXML (indexed)"] = (os.path.join(work, "converted.mzXML"),
                                                  "precision=\"64\"" in open(os.path.join(work, "converted.mzXML")).read(),
                                                  "precision=\"64\"" in open(os.path.join(work, "converted.mzXML")).read())
        original = open(os.path.join(work, "converted.mzML")).read()
        for zlib_on in (False, True):
            for mz64, int64 in ((True, False), (False, True), (True, True), (False, False)):
                name = "mzML %s mz%d int%d" % ("zlib" if zlib_on else "plain", 64 if mz64 else 32, 64 if int64 else 32)
                path = os.path.join(work, name.replace(" ", "_") + ".mzML")
                with open(path, "w") as out:
                    out.write(reencode(original, zlib_on, mz64, int64))
                # FileConverter stored the intensities in 32 bits: widening them again cannot make them exact.
                files[name] = (path, mz64, False)
        for name, (path, mz64, int64) in list(files.items()):
            with open(path, "rb") as src, gzip.open(path + ".gz", "wb") as dst:
                dst.write(src.read())
            files[name + " gzipped"] = (path + ".gz", mz64, int64)

        compared = 0
        for name, (path, mz64, int64) in files.items():
            got = korva_all(korva, path)
            if sorted(got) != list(range(1, SPECTRA + 1)):
                failures.append(f"{name}: spectra {sorted(got)}")
                continue
            for k, (mz, intensity, _pepmass, _charge) in enumerate(spectra, start=1):
                peaks = got[k]
                if len(peaks) != len(mz):
                    failures.append(f"{name} spectrum {k}: {len(peaks)} peaks, the MGF has {len(mz)}")
                    continue
                for (gm, gi), m, i in zip(peaks, mz, intensity):
                    compared += 1
                    # korva prints m/z with 6 decimals and intensities with 4: a 64-bit value prints as written.
                    if not close(gm, m, mz64) or not close(gi, i, int64):
                        failures.append(f"{name} spectrum {k}: {gm} {gi} for {m} {i}")
                        break
        # One spectrum by its number, through the index where there is one, equals the same spectrum of the MGF.
        for name in ("FileConverter mzML (indexed)", "FileConverter mzXML (indexed)", "mzML zlib mz64 int64 gzipped"):
            path, mz64, _ = files[name]
            one = korva_spectrum(korva, path, 7)
            want = spectra[6][0]
            if len(one) != len(want) or any(abs(g - m) > m * 1e-7 + 5e-5 for (g, _), m in zip(one, want)):
                failures.append(f"{name}: --spectrum 7 differs")
        print(f"korva read {compared} peaks from {len(files)} forms of {SPECTRA} spectra")

        # FileConverter's MGF written back from the mzML gives the original peaks.
        back = os.path.join(work, "back.mgf")
        r = run([converter, "-in", files["mzML zlib mz64 int64"][0], "-out", back, "-no_progress"])
        if r.returncode == 0:
            a, b = korva_all(korva, mgf), korva_all(korva, back)
            for k in a:
                if [round(m, 5) for m, _ in a[k]] != [round(m, 5) for m, _ in b.get(k, [])]:
                    failures.append(f"MGF written back by FileConverter: spectrum {k} differs")
            print("FileConverter mzML -> MGF read back: compared")
        else:
            failures.append("FileConverter could not write the MGF back: " + r.stderr.strip()[:200])

        try:
            import pymzml  # noqa: F401
        except ImportError:
            print("pymzml is not installed: its comparison skipped")
        else:
            pymzml_checked = 0
            for name, (path, mz64, int64) in files.items():
                if not path.endswith(".mzML"):
                    continue
                ours = korva_all(korva, path)
                for k, spectrum in enumerate(pymzml.run.Reader(path), start=1):
                    theirs = list(zip(spectrum.mz, spectrum.i))
                    if len(theirs) != len(ours[k]):
                        failures.append(f"pymzml {name} spectrum {k}: {len(theirs)} peaks, korva {len(ours[k])}")
                        break
                    for (om, oi), (tm, ti) in zip(ours[k], theirs):
                        pymzml_checked += 1
                        # korva's text has 6 and 4 decimals; pymzml gives the stored numbers themselves.
                        if abs(om - float(tm)) > 5e-7 or abs(oi - float(ti)) > 5e-5 + abs(float(ti)) * 1e-12:
                            failures.append(f"pymzml {name} spectrum {k}: korva {om} {oi}, pymzml {tm} {ti}")
                            break
            print(f"pymzml read the same {pymzml_checked} peaks")
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
    for failure in failures[:30]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
