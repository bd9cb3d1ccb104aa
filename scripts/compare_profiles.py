#!/usr/bin/python3
"""Compares the profiles `korva profile` prints with those of EMBOSS on the proteins of EMBOSS's test data.

Usage: compare_profiles.py KORVA [--limit N]

- pepinfo -hwindow 9 (its first plot, Kyte-Doolittle): one point per residue, zeros where the window does not
  fit, the mean over the window; korva's hydrophobicity sum is that mean x 9 x 10.
- pepwindow -window 7 (Kyte-Doolittle): the mean at the centre residue of each window; korva's sum is mean x 70.
- octanol -width 15: window sums of the negated White-Wimley interface and octanol scales; korva's user graph
  holding those scales x -100 (built here from EMBOSS's own table) gives sum x 100.
- The shipped scales: the Eisenberg consensus file against EMBOSS's table, the White-Wimley octanol file against
  EMBOSS's (which rounds Asp and Glu to 3.65 where the published table has 3.64 and 3.63), the Kyte-Doolittle
  values against EMBOSS's Enakai.dat, and the primer graph's codon counts against Biopython's standard table.
Only proteins of the twenty standard residues are compared (EMBOSS and korva differ by design on B, Z, X).

Exit codes: 0 all agree, 1 a value differs or a program failed, 77 EMBOSS or its test data is missing (skipped).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

EMBOSS_DATA = "/usr/share/EMBOSS/data"
TEST_PROTEINS = "/usr/share/EMBOSS/test/swiss/seq.dat"
STANDARD = set("ACDEFGHIKLMNPQRSTVWY")


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, check=True, **kwargs)


def read_fasta(path):
    proteins, name = {}, None
    with open(path) as handle:
        for line in handle:
            line = line.strip()
            if line.startswith(">"):
                name = line[1:].split()[0]
                proteins[name] = []
            elif name:
                proteins[name].append(line)
    return {name: "".join(parts) for name, parts in proteins.items()}


def read_graph(path):
    """The (x, y) points of one EMBOSS "-graph data" file."""
    points = []
    with open(path) as handle:
        for line in handle:
            if line.startswith("#") or not line.strip() or not (line[0].isdigit() or line[0] == "-"):
                continue   # headers, and drawing commands such as the zero line
            x, y = line.split()[:2]
            points.append((float(x), float(y)))
    return points


def korva_profiles(korva, fasta, *options):
    """{(name, curve): [value at residue 1, 2, ...]}"""
    result = run([korva, "profile", "--fasta", fasta, *options])
    profiles = {}
    for line in result.stdout.splitlines()[1:]:
        name, curve, position, _residue, value = line.split("\t")
        profiles.setdefault((name, curve), []).append(int(value))
    return profiles


def emboss_table(path, column):
    """{residue: value} of one column of an EMBOSS data table (residue letter first, comments '#')."""
    table = {}
    with open(path) as handle:
        for line in handle:
            fields = line.split()
            if len(fields) > column and len(fields[0]) == 1 and fields[0].isalpha():
                table[fields[0]] = float(fields[column])
    return table


def ugf_rows(korva):
    """The residue codes of the user graph's rows 3..23: mass-table entries 1..21."""
    lines = run([korva, "residues"]).stdout.splitlines()[1:]
    return [line.split("\t")[0] for line in lines[1:22]]


def read_ugf(path, rows):
    with open(path) as handle:
        lines = handle.read().splitlines()
    values = [int(v) for v in lines[10:31]]
    return dict(zip(rows, values))


class Comparison:
    def __init__(self):
        self.failures = 0
        self.largest = {}

    def check(self, what, korva_value, expected, unit_scale):
        """korva_value against expected (in korva's units); the difference is kept in EMBOSS's units."""
        difference = abs(korva_value - expected)
        self.largest[what] = max(self.largest.get(what, 0.0), difference / unit_scale)
        if difference > 0.5 + 1e-6:
            self.failures += 1
            if self.failures <= 20:
                print(f"DIFFERS {what}: korva {korva_value}, expected {expected:.4f}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korva")
    parser.add_argument("--limit", type=int, default=100)
    args = parser.parse_args()
    tools = {name: shutil.which(name) for name in ("seqret", "pepinfo", "pepwindow", "octanol")}
    if not all(tools.values()) or not os.path.exists(TEST_PROTEINS):
        print("EMBOSS or its test data (emboss-test) is not installed; skipped")
        return 77
    korva = os.path.abspath(args.korva)
    comparison = Comparison()
    with tempfile.TemporaryDirectory() as work:
        everything = os.path.join(work, "all.fasta")
        run([tools["seqret"], "-sequence", TEST_PROTEINS, "-outseq", everything, "-auto"])
        proteins = {name: sequence for name, sequence in list(read_fasta(everything).items())[: args.limit]
                    if set(sequence) <= STANDARD}
        standard = os.path.join(work, "standard.fasta")
        with open(standard, "w") as handle:
            for name, sequence in proteins.items():
                handle.write(f">{name}\n{sequence}\n")

        # The user graph of the negated White-Wimley scales x 100, rows from korva's own mass table.
        rows = ugf_rows(korva)
        interface = emboss_table(os.path.join(EMBOSS_DATA, "Ewhite-wimley.dat"), 1)
        octanol = emboss_table(os.path.join(EMBOSS_DATA, "Ewhite-wimley.dat"), 3)
        ugf = os.path.join(work, "white_wimley.ugf")
        with open(ugf, "w") as handle:
            lines = ["KORVA USER GRAPH V. 1", "White-Wimley", "EMBOSS table", "2", "1", "2000", "15"]
            for graph_id, scale in (("interface", interface), ("octanol", octanol)):
                lines += [graph_id, "0", "0"] + [str(round(-scale.get(code, 0.0) * 100)) for code in rows]
            handle.write("\r\n".join(lines) + "\r\n")

        hydro9 = korva_profiles(korva, standard, "--window", "9")
        hydro7 = korva_profiles(korva, standard, "--window", "7")
        user = korva_profiles(korva, standard, "--kind", "user", "--graph", ugf)
        points = {"pepinfo": 0, "pepwindow": 0, "octanol": 0}
        for name, sequence in proteins.items():
            single = os.path.join(work, "one.fasta")
            with open(single, "w") as handle:
                handle.write(f">{name}\n{sequence}\n")
            run([tools["pepinfo"], "-sequence", single, "-hwindow", "9", "-graph", "data", "-goutfile", "pi",
                 "-outfile", os.path.join(work, "pepinfo.out"), "-auto"], cwd=work)
            values = hydro9[(name, "hydrophobicity")]
            for x, y in read_graph(os.path.join(work, "pi1.dat")):
                comparison.check("pepinfo window 9", values[int(x) - 1], y * 9 * 10, 90)
                points["pepinfo"] += 1
            run([tools["pepwindow"], "-sequence", single, "-window", "7", "-graph", "data", "-goutfile", "pw",
                 "-auto"], cwd=work)
            values = hydro7[(name, "hydrophobicity")]
            for x, y in read_graph(os.path.join(work, "pw1.dat")):
                comparison.check("pepwindow window 7", values[int(x) - 1], y * 7 * 10, 70)
                points["pepwindow"] += 1
            run([tools["octanol"], "-sequence", single, "-width", "15", "-plotoctanol", "-plotinterface",
                 "-noplotdifference", "-graph", "data", "-goutfile", "oc", "-auto"], cwd=work)
            for number, curve in ((1, "interface"), (2, "octanol")):
                values = user[(name, curve)]
                for x, y in read_graph(os.path.join(work, f"oc{number}.dat")):
                    comparison.check(f"octanol width 15 ({curve})", values[int(x) - 1], y * 100, 100)
                    points["octanol"] += 1

    # The shipped scales against the tables of EMBOSS and Biopython.
    data = os.path.join(os.path.dirname(korva), "")
    consensus = emboss_table(os.path.join(EMBOSS_DATA, "Eaa_hydropathy.dat"), 3)
    shipped = read_ugf(os.path.join(data, "eisenberg_consensus.ugf"), rows)
    for code in STANDARD:
        comparison.check("eisenberg_consensus.ugf", shipped[code], consensus[code] * 100, 100)
    shipped = read_ugf(os.path.join(data, "white_wimley_octanol.ugf"), rows)
    published = {"D": 3.64, "E": 3.63}   # EMBOSS rounds both to 3.65
    for code in STANDARD:
        comparison.check("white_wimley_octanol.ugf", shipped[code], -published.get(code, octanol[code]) * 100, 100)
    kyte = run([korva, "profile", "--window", "1", "ACDEFGHIKLMNPQRSTVWY"]).stdout.splitlines()[1:]
    nakai = {}
    with open(os.path.join(EMBOSS_DATA, "Enakai.dat")) as handle:
        lines = handle.read().splitlines()
        start = next(i for i, line in enumerate(lines) if line.startswith("I "))
        letters = lines[start].split()[1:]
        first, second = lines[start + 1].split(), lines[start + 2].split()
        for pair, a, b in zip(letters, first, second):
            nakai[pair[0]], nakai[pair[2]] = float(a), float(b)
    for line in kyte:
        _name, _curve, _position, code, value = line.split("\t")
        comparison.check("Kyte-Doolittle x 10", int(value), nakai[code] * 10, 10)
    try:
        from Bio.Data import CodonTable
        table = CodonTable.unambiguous_dna_by_id[1].forward_table
        for code in sorted(STANDARD):
            count = sum(1 for residue in table.values() if residue == code)
            primer = run([korva, "profile", "--kind", "primer", code * 3]).stdout.splitlines()[1:]
            nine = [int(line.split("\t")[4]) for line in primer if line.split("\t")[1] == "9mer"]
            comparison.check("codon counts (Biopython)", nine[1], 3 * count, 3)
    except ImportError:
        print("Biopython missing: codon counts not compared")

    print(f"{len(proteins)} proteins of standard residues; points compared: {points}")
    for what, difference in comparison.largest.items():
        print(f"largest difference {what}: {difference:.6g}")
    if comparison.failures:
        print(f"{comparison.failures} values differ", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
