#include "shell/sequence_info.h"

#include <algorithm>
#include <cmath>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/standard_residues.h"
#include "platform/number_format.h"

namespace korva {

const std::array<const char*, 21> kCompositionClassNames = {
    "Xxx", "Asp", "Asn", "Thr", "Ser", "Glu", "Gln", "Pro", "Gly", "Ala", "Val",
    "Cys", "Met", "Ile", "Leu", "Tyr", "Phe", "Lys", "His", "Trp", "Arg"};

namespace {

constexpr std::array<const char*, 6> kInputUnits = {"pmol", "nmol", "umol", "ng", "ug", "mg"};
constexpr std::array<const char*, 6> kResultUnits = {"ng", "ug", "mg", "fmol", "pmol", "nmol"};


std::string pIText(double pI) { return pI > 0 ? pascalFormat("%5.2f", {pI}) : std::string(kNotDetermined); }

std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// What the result of a conversion reads like: fewer decimals as it grows.
std::string amountText(double value) {
    if (value > 10000) return pascalFormat("%8.1f ", {value});
    if (value > 1000) return pascalFormat("%8.2f ", {value});
    return pascalFormat("%8.3f ", {value});
}

std::vector<std::string> sequenceLines(const SequenceInfo& info) {
    const std::vector<std::string> pI = PIPageLines(info);
    return {"Sequence information",
            "Name: " + info.name,
            "File origin: " + info.origin,
            "Average mass (Da): " + pascalFormat("%6.4f", {info.averageMass}),
            "Monoisotopic mass (Da): " + pascalFormat("%6.4f", {info.monoMass}),
            "Molar ext. coeff. (280nm): " + std::to_string(info.extinction),
            "Molar absorbance (280nm): " + AbsorbanceText(info),
            "Theoretical pI (SS/SH): " + pI[0] + " - " + pI[1] + " - " + pI[2],
            "Number of residues: " + std::to_string(info.residues),
            "Number of chains: " + std::to_string(info.chains),
            "Number of cross-links: " + std::to_string(info.crossLinks),
            "Underlined residues: " + std::to_string(info.counts.underlined) + " [" +
                PercentText("%2.1f%%", info.counts.underlined, info.residues) + "]",
            "Sequence (" + std::to_string(info.residues) + " residues): " + info.sequence};
}

std::vector<std::string> compositionLines(const SequenceInfo& info) {
    std::vector<std::string> lines{"Amino acid composition:", "", "Res   #   %"};
    for (size_t k = 0; k < info.classes.size(); ++k)
        lines.push_back(pascalFormat("%s  %2d ", {std::string_view(kCompositionClassNames[k]), static_cast<long long>(info.classes[k])}) +
                        PercentText("%5.2f", info.classes[k], info.residues));
    lines.insert(lines.end(), {"", "Elemental composition:", "", "Atom   #   %"});
    for (int k = 0; k < kElementsShown; ++k) {
        if (info.elementSymbols[k].empty()) continue;
        const std::string percent = info.elementPercent[k] < 0 ? std::string(kNotDetermined)
                                                               : pascalFormat("%5.2f", {info.elementPercent[k]});
        lines.push_back(pascalFormat(" %1s  %4d ", {std::string_view(info.elementSymbols[k]),
                                                    static_cast<long long>(info.elementCounts[k])}) + percent);
    }
    return lines;
}

std::vector<std::string> massLines(const SequenceInfo& info, bool negative) {
    std::vector<std::string> lines{"Ch.     Average     Monoiso"};
    for (const IonRow& row : IonRows(info, negative))
        lines.push_back(pascalFormat("%s %11.4f %11.4f", {std::string_view(IonLabel(row.charge, negative)), row.average, row.mono}));
    return lines;
}

std::vector<std::string> isotopeLines(const SequenceInfo& info) {
    std::vector<std::string> lines{"Mass\tAbund.\tRelative(%)"};
    for (const IsotopeLine& line : IsotopeLines(info))
        lines.push_back(pascalFormat("%7.1f\t%7.4f\t%7.4f", {line.mass, line.abundance, line.relative}));
    if (const std::string message = IsotopeListMessage(info); !message.empty()) {
        std::string text = message;
        std::replace(text.begin(), text.end(), '\r', ' ');
        lines.push_back(text);
    }
    return lines;
}

}  // namespace

SequenceInfo BuildSequenceInfo(const MassTable& table, const SequenceRecord& record, const SequenceOrigin& origin,
                               const SequenceInfoEnvironment& environment) {
    SequenceInfo info;
    info.name = record.name;
    info.origin = origin.text + "   Pos: " + std::to_string(origin.recordNumber);
    info.chains = record.chainCount;
    info.offset = record.numberingOffset;
    info.counts = environment.counts;
    info.protonMass = table.elements.protonMass;
    for (const GroupSlot& slot : record.modifications)
        info.modifications += slot.position >= 1 && slot.position <= record.length ? 1 : 0;
    for (int k = 0; k < kMaxCrossLinks; ++k)
        info.crossLinks += record.linkFirst[k] > 0 && record.linkSecond[k] > 0 ? 1 : 0;

    const int last = record.length;
    const int first = last >= 1 ? std::clamp(record.activeStart, 1, last) : 1;
    if (last >= 1) {
        info.sequence = std::string(record.sequence().substr(static_cast<size_t>(first - 1)));
        info.residues = static_cast<int>(info.sequence.size() - std::count(info.sequence.begin(), info.sequence.end(), kChainSeparator));
        info.classes = ResidueCounts(record, first, last);
        info.averageMass = PeptideMass(table, record, first, last, kAverageMass);
        info.monoMass = PeptideMass(table, record, first, last, kMonoMass);
        // The pK set is passed to each computation: the user's own choice (ADVANCED) is never touched.
        for (int set = 1; set <= kPkSetsShown; ++set)
            for (int thiol = 0; thiol < 2; ++thiol)
                info.pI[set - 1][thiol] = IsoelectricPoint(table, record, first, last, set, thiol == 1, false, 0, 0,
                                                           kSummaryPITolerance);
    }
    info.extinction = ExtinctionCoefficient(info.classes, environment.cystinesCounted);

    const ElementCounts composition = last >= 1 ? ElementComposition(table, record, first, last) : ElementCounts{};
    const auto percent = CompositionPercent(composition);
    long long atoms = 0;
    for (int slot = 1; slot <= kElementSlots; ++slot) atoms += composition[slot] > 0 ? composition[slot] : 0;
    for (int k = 0; k < kElementsShown; ++k) {
        info.elementSymbols[k] = table.elements.symbol[k + 1];
        info.elementCounts[k] = composition[k + 1];
        info.elementPercent[k] = atoms > 0 ? percent[k + 1] : -1;
    }

    if (!environment.isotopes) {
        info.isotopeState = IsotopeListState::NoTables;
    } else if (info.monoMass >= kMaxIsotopeListMass) {
        info.isotopeState = IsotopeListState::TooBig;
    } else if (last >= 1 && !CompositionHoldsModifications(table, record, first, last)) {
        info.isotopeState = IsotopeListState::NoPattern;
        info.isotopeProblem = "a modification given by its masses alone has no atoms to give a pattern";
    } else {
        info.isotopes = CalculateIsotopeDistribution(AtomCountsOf(table.elements, composition), *environment.isotopes);
        info.isotopeState = info.isotopes.problem.empty() ? IsotopeListState::Listed : IsotopeListState::NoPattern;
        info.isotopeProblem = info.isotopes.problem;
    }
    return info;
}

std::string PercentText(const char* format, double count, double of) {
    if (!(of > 0)) return kNotDetermined;
    return pascalFormat(format, {count * 100.0 / of});
}

std::string AbsorbanceText(const SequenceInfo& info) {
    if (!(info.averageMass > 0)) return kNotDetermined;
    return pascalFormat("%5.3f", {static_cast<double>(info.extinction) / info.averageMass});
}

std::vector<std::string> PIPageLines(const SequenceInfo& info) {
    std::vector<std::string> lines;
    for (int set = 1; set <= kPkSetsShown; ++set)
        lines.push_back("(" + std::to_string(set) + ") " + pIText(info.pI[set - 1][0]) + " /" +
                        pIText(info.pI[set - 1][1]));
    return lines;
}

std::vector<IonRow> IonRows(const SequenceInfo& info, bool negative, int charges) {
    std::vector<IonRow> rows;
    const double sign = negative ? -1 : 1;
    for (int z = 1; z <= charges; ++z)
        rows.push_back({z, (z * info.protonMass * sign + info.averageMass) / z,
                        (z * info.protonMass * sign + info.monoMass) / z});
    return rows;
}

std::string IonLabel(int charge, bool negative) { return "MH" + std::to_string(charge) + (negative ? "-" : "+"); }

std::array<ResidueGroup, 7> ResidueGroups(const SequenceInfo& info) {
    auto count = [&](std::string_view codes) {
        int sum = 0;
        for (char c : codes) sum += info.classes[static_cast<size_t>(StandardResidueIndex(c))];
        return sum;
    };
    return {{{"D,E", count("DE"), {0, 0, 255}},
             {"H,R,K", count("HRK"), {0, 76, 255}},
             {"N,Q,S,T", count("NQST"), {0, 144, 255}},
             {"M,C,P", count("MCP") + info.classes[0], {96, 0, 176}},
             {"G,A", count("GA"), {128, 0, 128}},
             {"V,I,L", count("VIL"), {192, 0, 80}},
             {"F,Y,W", count("FYW"), {255, 0, 0}}}};
}

Conversion ConvertAmount(const SequenceInfo& info, int choice, double amount) {
    Conversion conversion;
    choice = std::clamp(choice, 0, 5);
    const double mass = info.averageMass;
    const bool toWeight = choice <= 2;
    if (!toWeight && !(mass > 0)) {
        conversion.result = kNotDetermined;
        for (std::string& line : conversion.reference) line = kNotDetermined;
        return conversion;
    }
    auto convert = [&](double x) { return toWeight ? x * mass / 1000 : x * 1e6 / mass; };
    conversion.result = amountText(convert(amount)) + kResultUnits[choice];
    const int units[3] = {1, 2, 5};
    for (int k = 0; k < 3; ++k)
        conversion.reference[k] = pascalFormat("%d %s = %8.3f %s", {static_cast<long long>(units[k]),
                                                                   std::string_view(kInputUnits[choice]),
                                                                   convert(units[k]),
                                                                   std::string_view(kResultUnits[choice])});
    return conversion;
}

std::string ConcentrationText(const SequenceInfo& info, double absorbance) {
    if (info.extinction <= 0) return kNotDetermined;
    return pascalFormat("%8.3f mg/ml", {absorbance * info.averageMass / info.extinction});
}

std::vector<IsotopeLine> IsotopeLines(const SequenceInfo& info) {
    std::vector<IsotopeLine> lines;
    if (info.isotopeState != IsotopeListState::Listed || !(info.isotopes.maxAbundance > 0)) return lines;
    const auto count = static_cast<size_t>(roundHalfEven(info.monoMass / 1000)) + 12;
    for (size_t k = 0; k < count; ++k)
        lines.push_back({info.isotopes.lightestMass + static_cast<double>(k), info.isotopes.peak(k),
                         info.isotopes.relative(k)});
    return lines;
}

std::string IsotopeListMessage(const SequenceInfo& info) {
    switch (info.isotopeState) {
        case IsotopeListState::Listed: return {};
        case IsotopeListState::TooBig: return "Sorry\rProtein is too big (> 70 kDa)";
        case IsotopeListState::NoTables: return "The isotope table " + std::string(kIsotopeTableFile) + " could not be read";
        case IsotopeListState::NoPattern: return "No isotope pattern: " + info.isotopeProblem;
    }
    return {};
}

std::vector<std::string> SequenceInfoPrintLines(const SequenceInfo& info, SequenceInfoPage page, bool negative) {
    switch (page) {
        case SequenceInfoPage::Sequence: return sequenceLines(info);
        case SequenceInfoPage::Composition: return compositionLines(info);
        case SequenceInfoPage::MassValues: return massLines(info, negative);
        case SequenceInfoPage::Calculations: return {};
        case SequenceInfoPage::Isotope: return isotopeLines(info);
    }
    return {};
}

std::string SequenceInfoText(const SequenceInfo& info, SequenceInfoPage page, bool negative) {
    return joinCrLf(SequenceInfoPrintLines(info, page, negative));
}

}  // namespace korva
