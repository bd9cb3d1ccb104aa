// korva msms: a measured MS/MS spectrum (PKL, MGF, mzML, mzXML) against the a..z ladders of a peptide: each
// ion value with the peak that matches it within the tolerance, or the residue steps between its peaks.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/table_writer.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "ms/ion_definitions.h"
#include "platform/ini_file.h"
#include "ms/msms_viewer.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// Compares one spectrum of an MS/MS file with a peptide's fragment ladders, or lists the file's
// spectra, or the residue-sized gaps between its peaks. runMsms checks every option first, through
// positive, readTolerance and readIons, and only then opens the file. --list returns before a
// spectrum is chosen; the other two modes pick one by position, by scan number, or as the file's
// only spectrum. The ladder mode computes each ion value from the mass table and the settings' ion
// table, then looks it up with MatchingPeak, writing empty cells when nothing lies within
// tolerance. kValueDecimals fixes the decimals of the value column.
constexpr int kValueDecimals = 6;
// The widest tolerance in Da; the ppm limit is kMaxPpmTolerance, and the help text repeats both
// numbers.
constexpr double kMaxDaTolerance = 10;

// Refuses a missing, non-numeric, zero or negative value; its callers ask only for options already
// found present.
long long positive(const Invocation& call, std::string_view option) {
    const auto text = call.option(option);
    const auto value = text ? parseInteger(*text) : std::nullopt;
    if (!value || *value <= 0) throw UsageError(std::string(option) + " takes a number from 1, not \"" + text.value_or("") + "\"");
    return *value;
}

// The unit is a suffix: "20ppm" gives {20, true}, and "0.5Da" or "0.5da" gives {0.5, false}, the
// flag telling ppm from a width in Da. The size checks refuse a bare "ppm" or "Da" with no number,
// text with neither suffix gets no value, and the !(value > 0) test also refuses NaN.
MsmsTolerance readTolerance(const Invocation& call) {
    const std::string text = call.option("--tolerance").value_or("50ppm");
    const bool ppm = text.size() > 3 && text.ends_with("ppm");
    const bool da = text.size() > 2 && (text.ends_with("Da") || text.ends_with("da"));
    const std::optional<double> value =
        ppm ? parseDouble(std::string_view(text).substr(0, text.size() - 3))
            : da ? parseDouble(std::string_view(text).substr(0, text.size() - 2)) : std::nullopt;
    if (!value || !(*value > 0) || (ppm && *value > kMaxPpmTolerance) || (da && *value > kMaxDaTolerance))
        throw UsageError("--tolerance takes 1..500ppm or a width in Da up to 10 (0.5Da), not \"" + cp1252ToUtf8(text) + "\"");
    return {*value, ppm};
}

// Splits on commas into one-letter ion names and returns their indexes in kLadderTypes, without
// repeats and sorted, so "y,b,y" gives the indexes of b and y in kLadderTypes order rather than
// the typed order.
std::vector<size_t> readIons(const Invocation& call) {
    const std::string text = call.option("--ions").value_or("b,y");
    std::vector<size_t> types;
    size_t start = 0;
    // The <= lets a word after a final comma be read, so an empty text or a trailing comma yields
    // an empty word, which is refused.
    while (start <= text.size()) {
        // find gives npos past the last comma; min turns that into the text's end, and start =
        // size + 1 then ends the loop.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string word = text.substr(start, comma - start);
        const auto it = word.size() == 1 ? std::find(kLadderTypes.begin(), kLadderTypes.end(), word[0]) : kLadderTypes.end();
        if (it == kLadderTypes.end())
            throw UsageError("--ions takes a, b, c, x, y and z separated by commas, not \"" + cp1252ToUtf8(text) + "\"");
        const auto t = static_cast<size_t>(it - kLadderTypes.begin());
        if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
        start = comma + 1;
    }
    std::sort(types.begin(), types.end());
    return types;
}

// The spectrum list the viewer shows: every spectrum of the file without its peaks.
int listSpectra(Invocation& call, MsmsSpectrumFile& file) {
    TableStream out({"number", "scan", "ms_level", "precursor_mz", "precursor_intensity", "charge", "rt", "peaks"},
                    call.out(), call.json());
    // The error test comes after list() so that it sees any error reading the list left behind;
    // the number column is the position from 1 that --spectrum takes.
    const std::vector<MsmsListEntry>& list = file.list();
    if (!file.error().empty()) throw InputError(oneLine(file.error()));
    for (size_t k = 0; k < list.size(); ++k) {
        const MsmsListEntry& e = list[k];
        out.addRow({static_cast<long long>(k + 1), e.scan, static_cast<long long>(e.msLevel), Fixed{e.precursorMz, 6},
                    Fixed{e.precursorIntensity, 4}, static_cast<long long>(e.charge), Fixed{e.retentionSeconds, 3},
                    e.peakCount});
    }
    out.finish();
    return kExitOk;
}

int runMsms(Invocation& call) {
    const bool steps = call.flag("--steps");
    const bool listing = call.flag("--list");
    const auto peptideText = call.option("--peptide");
    if (!steps && !listing && !peptideText) throw UsageError("give --peptide SEQ, --steps or --list");
    if (call.option("--spectrum") && call.option("--scan")) throw UsageError("--spectrum and --scan exclude each other");
    // Tolerance and ion list are checked before the file is opened, so a bad --ions or --tolerance
    // fails even with --list or --steps.
    const MsmsTolerance tolerance = readTolerance(call);
    const std::vector<size_t> types = readIons(call);
    const std::string name = call.rawArguments().front();
    const std::string path = call.inputPath(name);
    requireInputFile(path, name);
    call.loadEngine();
    const MassTable& table = globalMassTable();
    const double proton = table.elements.protonMass;

    MsmsSpectrumFile file;
    if (!file.open(path)) throw InputError(name + ": " + oneLine(file.error()));
    // --list comes before the empty-file check, so a file with no spectra lists nothing instead of
    // failing.
    if (listing) return listSpectra(call, file);
    if (file.count() == 0) throw InputError(name + ": no spectra");
    // k counts from 1, as file.spectrum takes it; --scan takes the first listed spectrum with that
    // scan number.
    size_t k = 0;
    if (call.option("--spectrum")) {
        k = static_cast<size_t>(positive(call, "--spectrum"));
        if (k > file.count()) throw InputError(name + " holds " + std::to_string(file.count()) + " spectra, no spectrum " + std::to_string(k));
    } else if (call.option("--scan")) {
        const long long scan = positive(call, "--scan");
        const auto& list = file.list();
        const auto it = std::find_if(list.begin(), list.end(), [&](const MsmsListEntry& e) { return e.scan == scan; });
        if (it == list.end()) throw InputError(name + ": no spectrum with scan " + std::to_string(scan));
        k = static_cast<size_t>(it - list.begin()) + 1;
    } else if (file.count() == 1) {
        k = 1;
    } else {
        throw UsageError(name + " holds " + std::to_string(file.count()) + " spectra: choose one with --spectrum N or --scan N");
    }
    const std::optional<MsmsSpectrum> spectrum = file.spectrum(k);
    if (!spectrum) throw InputError(name + ": " + oneLine(file.error()));

    // The steps mode does not use --peptide, --ions or --average, and returns before any ladder is
    // computed.
    if (steps) {
        TableStream out({"mz1", "mz2", "residue", "ppm"}, call.out(), call.json());
        const std::vector<StepResidue> residues = StepResidues(table);
        for (size_t i = 0; i < spectrum->peaks.size(); ++i)
            for (const ResidueStep& s : FindResidueSteps(*spectrum, i, tolerance, residues))
                if (s.mz2 > s.mz1)   // each pair once, from its lower peak
                    out.addRow({Fixed{s.mz1, 6}, Fixed{s.mz2, 6}, std::string(1, s.letter), s.ppm});
        out.finish();
        return kExitOk;
    }

    const std::string peptide = LadderPeptide(table, *peptideText);
    if (peptide.empty()) throw InputError("--peptide: no residue of the mass table in \"" + cp1252ToUtf8(*peptideText) + "\"");
    const MassType type = call.flag("--average") ? kAverageMass : kMonoMass;
    // The ion table is read from the settings file on each run, so the ladder values follow the
    // ion definitions stored there.
    IniFile settings;
    settings.load(globalSettings().settingsFile);
    const IonLadders ladders = ComputeIonLadders(peptide, table, ReadIonTable(settings, table.elements), proton, type);
    TableStream out({"position", "residue", "ion", "value", "matched_mz", "intensity", "ppm"}, call.out(), call.json());
    const size_t n = peptide.size();
    // Rows go by position, then by ion type in the sorted order readIons returns.
    for (size_t pos = 1; pos <= n; ++pos)
        for (size_t t : types) {
            // The ion's own number: b3 holds residues 1..3, y3 the last three.
            const size_t number = t < 3 ? pos : n - pos;
            // Skips the ion that covers the whole peptide and the empty one. With n = 5, pos 5
            // gives b5 and y0 and neither is written, so each series has rows at positions 1 to 4,
            // and a one-residue peptide yields an empty table.
            if (number == 0 || number == n) continue;
            const double value = ladders.values[t][pos - 1];
            // An index into spectrum->peaks, or none when no peak lies within the tolerance of the
            // value.
            const std::optional<size_t> match = MatchingPeak(*spectrum, value, tolerance);
            std::vector<Cell> row{static_cast<long long>(pos), std::string(1, peptide[pos - 1]),
                                  std::string(1, kLadderTypes[t]) + std::to_string(number), Fixed{value, kValueDecimals}};
            if (match) {
                const auto& [mz, intensity] = spectrum->peaks[*match];
                row.push_back(Fixed{mz, 6});
                row.push_back(Fixed{intensity, 4});
                // Signed error of the peak against the computed value: mz 500.010 for a value of
                // 500.000 gives +20.0 ppm.
                row.push_back(Fixed{(mz - value) / value * 1e6, 1});
            } else {
                // Three empty cells keep the row as wide as the seven-column header.
                row.insert(row.end(), {std::string(), std::string(), std::string()});
            }
            out.addRow(row);
        }
    out.finish();
    return kExitOk;
}

}  // namespace

// The numbers in this text (50ppm, 500ppm, 10 Da and b,y) repeat the defaults and limits of
// readTolerance, readIons and kMaxDaTolerance.
CommandSpec msmsCommand() {
    return {
        .name = "msms",
        .arguments = "FILE",
        .summary = "a measured MS/MS spectrum against a peptide's a..z ions, or its residue steps",
        .description =
            "Reads FILE (PKL, MGF, mzML or mzXML; every spectrum and every peak kept) and takes one spectrum\n"
            "(--spectrum N from 1, --scan N, or the only one). With --peptide it lists the ions of --ions (default\n"
            "b,y) along the peptide: position, residue, ion (b3 holds residues 1..3, y3 the last three), value\n"
            "(singly charged, --average or monoisotopic), and the peak within --tolerance (default 50ppm, or a width\n"
            "such as 0.5Da) nearest to it with its intensity and error in ppm; empty cells when none matches.\n"
            "a, b, c lie one electron mass above a value computed with a proton alone (the hydrogen atom the N-\n"
            "terminal group adds). With --steps it lists every pair of peaks 56..187 apart whose difference is a\n"
            "residue's monoisotopic mass (mass-table entries 1..20) within the tolerance at their mean m/z:\n"
            "mz1 < mz2, residue, ppm = round((mz2 - mz1 - residue) / mean x 1e6). --list lists the spectra as the\n"
            "viewer's list does. A PKL charge that is no number or outside 1..99 is unknown (0).",
        .minArguments = 1,
        .maxArguments = 1,
        .options =
            {
                {"--spectrum", "N", "the N-th spectrum of the file, from 1"},
                {"--scan", "N", "the spectrum with scan number N"},
                {"--peptide", "SEQ", "the peptide whose ions are matched"},
                {"--ions", "LIST", "ion types among a,b,c,x,y,z (default b,y)"},
                {"--tolerance", "TOL", "1..500ppm, or a width in Da up to 10 such as 0.5Da (default 50ppm)"},
                {"--average", "", "average masses for the ion values"},
                {"--steps", "", "the residue steps between peaks instead of the ions"},
                {"--list", "", "the viewer's spectrum list: number, scan, ms_level, precursor_mz, intensity, charge, rt"},
            },
        .run = runMsms,
    };
}

}  // namespace korva::cli
