#!/usr/bin/env python3
"""Writes the benchmark spectrum file: make_mzml.py PATH SPECTRA [PEAKS] [--plain] [--no-index].

An indexed mzML file of SPECTRA centroided spectra, one survey scan then four MS/MS scans in turn, each with PEAKS
peaks (default 100) in zlib-compressed 64-bit m/z and 32-bit intensity arrays (--plain: uncompressed), ids
"scan=N". Seeded, so every run weighs the same file.
"""
import base64
import random
import struct
import sys
import zlib


def array(values, accession, wide, compress, name):
    data = struct.pack("<%d%s" % (len(values), "d" if wide else "f"), *values)
    if compress:
        data = zlib.compress(data)
    text = base64.b64encode(data).decode()
    return ('<binaryDataArray encodedLength="%d">\n'
            '<cvParam cvRef="MS" accession="%s" name="%s"/>\n'
            '<cvParam cvRef="MS" accession="%s" name="%s"/>\n'
            '<cvParam cvRef="MS" accession="%s" name="%s"/>\n'
            '<binary>%s</binary>\n</binaryDataArray>\n'
            % (len(text), accession, name, "MS:1000523" if wide else "MS:1000521",
               "64-bit float" if wide else "32-bit float", "MS:1000574" if compress else "MS:1000576",
               "zlib compression" if compress else "no compression", text))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) < 2:
        sys.exit(__doc__)
    path, count = args[0], int(args[1])
    peaks = int(args[2]) if len(args) > 2 else 100
    compress = "--plain" not in sys.argv
    indexed = "--no-index" not in sys.argv
    rng = random.Random(2026)
    out = open(path, "w", newline="\n")
    written = 0

    def write(text):
        nonlocal written
        out.write(text)
        written += len(text.encode())

    if indexed:
        write('<?xml version="1.0" encoding="utf-8"?>\n<indexedmzML xmlns="http://psi.hupo.org/ms/mzml">\n')
    else:
        write('<?xml version="1.0" encoding="utf-8"?>\n')
    # The header every strict reader asks for, so that other programs can read the same file.
    write('<mzML xmlns="http://psi.hupo.org/ms/mzml" version="1.1.0">\n'
          '<cvList count="2">\n<cv id="MS" fullName="Proteomics Standards Initiative Mass Spectrometry Ontology" '
          'URI="https://raw.githubusercontent.com/HUPO-PSI/psi-ms-CV/master/psi-ms.obo"/>\n'
          '<cv id="UO" fullName="Unit Ontology" URI="http://ontologies.berkeleybop.org/uo.obo"/>\n</cvList>\n'
          '<fileDescription><fileContent><cvParam cvRef="MS" accession="MS:1000580" name="MSn spectrum"/>'
          '</fileContent></fileDescription>\n'
          '<softwareList count="1"><software id="make_mzml" version="1"><cvParam cvRef="MS" accession="MS:1000799" '
          'name="custom unreleased software tool" value="make_mzml"/></software></softwareList>\n'
          '<instrumentConfigurationList count="1"><instrumentConfiguration id="IC1"><cvParam cvRef="MS" '
          'accession="MS:1000031" name="instrument model"/></instrumentConfiguration></instrumentConfigurationList>\n'
          '<dataProcessingList count="1"><dataProcessing id="dp"><processingMethod order="1" softwareRef="make_mzml">'
          '<cvParam cvRef="MS" accession="MS:1000544" name="Conversion to mzML"/></processingMethod></dataProcessing>'
          '</dataProcessingList>\n'
          '<run id="bench" defaultInstrumentConfigurationRef="IC1">\n'
          '<spectrumList count="%d" defaultDataProcessingRef="dp">\n' % count)
    offsets = []
    for k in range(count):
        scan = k + 1
        level = 1 if k % 5 == 0 else 2
        offsets.append(("controllerType=0 controllerNumber=1 scan=%d" % scan, written))
        mz = sorted(rng.uniform(100, 2000) for _ in range(peaks))
        intensity = [rng.uniform(1, 1e6) for _ in range(peaks)]
        text = ('<spectrum index="%d" id="controllerType=0 controllerNumber=1 scan=%d" defaultArrayLength="%d">\n'
                '<cvParam cvRef="MS" accession="MS:1000511" name="ms level" value="%d"/>\n'
                '<cvParam cvRef="MS" accession="MS:1000127" name="centroid spectrum"/>\n'
                '<scanList count="1"><scan><cvParam cvRef="MS" accession="MS:1000016" name="scan start time" '
                'value="%.4f" unitCvRef="UO" unitAccession="UO:0000010" unitName="second"/></scan></scanList>\n'
                % (k, scan, peaks, level, k * 0.2))
        if level == 2:
            text += ('<precursorList count="1"><precursor><selectedIonList count="1"><selectedIon>\n'
                     '<cvParam cvRef="MS" accession="MS:1000744" name="selected ion m/z" value="%.6f"/>\n'
                     '<cvParam cvRef="MS" accession="MS:1000041" name="charge state" value="%d"/>\n'
                     '</selectedIon></selectedIonList>'
                     '<activation><cvParam cvRef="MS" accession="MS:1000133" name="collision-induced dissociation"/>'
                     '</activation></precursor></precursorList>\n' % (rng.uniform(400, 1400), rng.randint(2, 4)))
        text += '<binaryDataArrayList count="2">\n'
        text += array(mz, "MS:1000514", True, compress, "m/z array")
        text += array(intensity, "MS:1000515", False, compress, "intensity array")
        text += "</binaryDataArrayList>\n</spectrum>\n"
        write(text)
    write("</spectrumList>\n</run>\n</mzML>\n")
    if indexed:
        index_offset = written
        write('<indexList count="1">\n<index name="spectrum">\n')
        for ident, offset in offsets:
            write('<offset idRef="%s">%d</offset>\n' % (ident, offset))
        write("</index>\n</indexList>\n<indexListOffset>%d</indexListOffset>\n"
              "<fileChecksum>0</fileChecksum>\n</indexedmzML>\n" % index_offset)
    out.close()


if __name__ == "__main__":
    main()
