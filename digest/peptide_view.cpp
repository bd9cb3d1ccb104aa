#include "digest/peptide_view.h"

#include "digest/coverage_map.h"
#include "digest/digest_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace korva {

namespace {

std::string printf1(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

bool isMassColumn(int code) {
    return (code >= kColM2H && code <= kColMH) || (code >= kColMminusH && code <= kColAddMass) ||
           (code >= kColM5H && code <= kColAvMo);
}

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string plainLabel(int position, int width) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%*d", width, position);
    return buffer;
}

}  // namespace

std::array<int, kPeptideColumnSlots> ParsePeptideColumns(std::string_view letters) {
    std::array<int, kPeptideColumnSlots> codes{};
    size_t used = 0;
    for (char c : letters) {
        if (used == codes.size()) break;
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper >= 'A' + kPeptideColumnCodes) continue;
        codes[used++] = upper - 'A' + 1;
    }
    return codes;
}

std::string PeptideColumnLetters(const std::array<int, kPeptideColumnSlots>& codes) {
    std::string letters;
    for (int code : codes)
        if (code >= 1 && code <= kPeptideColumnCodes) letters += static_cast<char>('A' + code - 1);
    return letters;
}

int PeptideMassDecimals(int32_t displayFlags) {
    switch ((displayFlags >> 16) & 3) {
    case 1: return 4;
    case 2: return 6;
    default: return 2;
    }
}

int SortOrderOf(int section) {
    if (section == 0) return kSortNumber;
    if (section == kSequenceSection) return kSortSequence;
    switch (section) {
    case kColFromTo: return kSortStart;
    case kColHplc: return kSortRetention;
    case kColBullBreese: return kSortHydrophobicity;
    case kColCharge: return kSortCharge;
    case kColPI: return kSortPI;
    default: return section >= 1 && section <= kPeptideColumnCodes ? kSortMass : -1;
    }
}

std::string PeptideColumnTitle(int code, const PeptideDisplay& display) {
    // The old titles hid a soft hyphen in "M-H" and "M2H-", which no screen shows: "M-H" then read like MH+.
    const std::string minus = display.clipboard ? "-" : "\xE2\x88\x92";
    std::string title;
    switch (code) {
    case kColM2H: title = "   M2H+  "; break;
    case kColM3H: title = "   M3H+  "; break;
    case kColMass: title = "   Mass  "; break;
    case kColMH: title = "    MH+  "; break;
    case kColFromTo: return (display.wideNumbers ? "  " : "") + std::string("From-To ");
    case kColHplc: return " HPLC ";
    case kColBullBreese: return "  B&B ";
    case kColCharge: return " Ch ";
    case kColPI: return "  pI  ";
    case kColMminusH: title = "   M" + minus + "H   "; break;
    case kColM4H: title = "   M4H+  "; break;
    case kColM2minusH: title = "   M2H" + minus + "  "; break;
    case kColAddMass: title = " Add.Mass "; break;
    case kColAltMass: title = " Alt.MS  "; break;
    case kColM5H: case kColM6H: case kColM7H: case kColM8H:
        title = "   M" + std::to_string(code - kColM5H + 5) + "H+  ";
        break;
    case kColAvMo: title = "  Av/Mo  "; break;
    default: return {};
    }
    if (code != kColAltMass && display.decimals > 2) title.insert(0, static_cast<size_t>(display.decimals - 2), ' ');
    return title;
}

std::string PeptideColumnValue(int code, const PeptideRecord& p, const PeptideDisplay& display) {
    const double m = p.mass[display.massType];
    const double h = display.proton;
    if (isMassColumn(code)) {
        double value = 0;
        switch (code) {
        case kColM2H: value = (m + 2 * h) / 2; break;
        case kColM3H: value = (m + 3 * h) / 3; break;
        case kColMass: value = m; break;
        case kColMH: value = m + h; break;
        case kColMminusH: value = m - h; break;
        case kColM4H: value = (m + 4 * h) / 4; break;
        case kColM2minusH: value = (m - 2 * h) / 2; break;
        case kColAddMass: value = m + display.addMass; break;
        case kColAvMo: value = p.mass[display.massType == kMonoMass ? kAverageMass : kMonoMass] + h; break;
        default: {
            const int z = code - kColM5H + 5;
            value = (m + z * h) / z;
        }
        }
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%*.*f ", display.decimals + 6, display.decimals, value);
        return buffer;
    }
    switch (code) {
    case kColFromTo: {
        const int width = display.wideNumbers ? 4 : 3;
        auto label = [&](int position) {
            return display.residueLabel ? display.residueLabel(position, width) : plainLabel(position, width);
        };
        return label(p.start) + "-" + label(p.end) + " ";
    }
    case kColHplc: return std::isfinite(p.retention) ? printf1("%5.2f ", p.retention) : " n.d. ";
    case kColBullBreese: {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%5d ", p.hydrophobicity);
        return buffer;
    }
    case kColCharge: return printf1("%4.1f ", p.charge);
    case kColPI: return p.pI < 1 ? " n.d. " : printf1("%5.2f ", p.pI);
    case kColAltMass:
        return display.altMass ? printf1("%8.3f ", display.altMass(p)) : "    n.d. ";
    default: return {};
    }
}

std::string PeptideNumberField(const PeptideRecord& p) {
    char buffer[32];
    if (p.missedCleavages > 0) std::snprintf(buffer, sizeof buffer, "%3d %1d ", p.number, p.missedCleavages);
    else std::snprintf(buffer, sizeof buffer, "%3d   ", p.number);
    return buffer;
}

void SortPeptides(std::vector<PeptideRecord>& peptides, int order, std::string_view residues,
                  std::span<const uint8_t> attributes, int colour) {
    if (peptides.size() < 2) return;
    auto by = [&](auto key) {
        std::stable_sort(peptides.begin(), peptides.end(),
                         [&](const PeptideRecord& a, const PeptideRecord& b) { return key(a) < key(b); });
    };
    switch (order) {
    case kSortNumber: by([](const PeptideRecord& p) { return p.number; }); break;
    case kSortMass: by([](const PeptideRecord& p) { return p.mass[kAverageMass]; }); break;
    case kSortRetention:
        // A peptide without a prediction goes last rather than breaking the order.
        by([](const PeptideRecord& p) { return std::isfinite(p.retention) ? p.retention : INFINITY; });
        break;
    case kSortHydrophobicity: by([](const PeptideRecord& p) { return p.hydrophobicity; }); break;
    case kSortCharge: by([](const PeptideRecord& p) { return p.charge; }); break;
    case kSortPI: by([](const PeptideRecord& p) { return p.pI; }); break;
    case kSortStart: by([](const PeptideRecord& p) { return p.start; }); break;
    case kSortSequence:
        if (colour >= 1 && colour <= 3 && attributes.size() >= residues.size()) {
            const uint8_t bit = static_cast<uint8_t>(1u << (colour - 1));
            by([&](const PeptideRecord& p) {
                int count = 0;
                for (int r = p.start; r <= p.end && static_cast<size_t>(r) <= attributes.size(); ++r)
                    count += (attributes[static_cast<size_t>(r - 1)] & bit) ? 1 : 0;
                return -count;
            });
        } else {
            by([&](const PeptideRecord& p) {
                const auto start = static_cast<size_t>(std::max(p.start - 1, 0));
                if (start >= residues.size()) return std::string_view{};
                const size_t length = std::min<size_t>(std::min(8, p.end - p.start + 1), residues.size() - start);
                return residues.substr(start, length);
            });
        }
        break;
    default: break;
    }
}

void PeptideSorter::click(std::vector<PeptideRecord>& peptides, int order, std::string_view residues) {
    if (peptides.size() < 2) return;
    if (order == current_) {
        std::reverse(peptides.begin(), peptides.end());
        return;
    }
    SortPeptides(peptides, order, residues);
    current_ = order;
}

void ReplaceTerminalGroups(std::vector<PeptideRecord>& peptides, const TerminalReplacement& r) {
    for (PeptideRecord& p : peptides) {
        const bool first = p.start == r.firstResidue;
        const bool last = p.end == r.lastResidue;
        for (int t = kIntegerMass; t <= kMonoMass; ++t) {
            if (!first || r.all) p.mass[t] += r.chosenN[t] - (first ? r.ownN[t] : r.freeN[t]);
            if (!last || r.all) p.mass[t] += r.chosenC[t] - (last ? r.ownC[t] : r.freeC[t]);
        }
    }
}

std::vector<LinkedPeptides> LinkPeptides(std::span<const PeptideRecord> peptides, int fragments,
                                         std::span<const std::pair<int, int>> bonds, MassType massType) {
    auto holder = [&](int residue) -> int {
        for (size_t i = 0; i < peptides.size(); ++i)
            if (peptides[i].number <= fragments && peptides[i].start <= residue && residue <= peptides[i].end)
                return static_cast<int>(i);
        return -1;
    };
    std::vector<int> parent(peptides.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int i) {
        while (parent[static_cast<size_t>(i)] != i) i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        return i;
    };
    std::vector<int> linkedOrder;   // peptides in the order bonds reach them
    for (const auto& [a, b] : bonds) {
        const int pa = holder(a);
        const int pb = holder(b);
        if (pa < 0 || pb < 0 || pa == pb) continue;
        for (int p : {pa, pb})
            if (std::find(linkedOrder.begin(), linkedOrder.end(), p) == linkedOrder.end()) linkedOrder.push_back(p);
        const int ra = root(pa);
        const int rb = root(pb);
        if (ra != rb) parent[static_cast<size_t>(rb)] = ra;
    }
    std::vector<LinkedPeptides> groups;
    std::vector<int> groupRoots;
    for (int p : linkedOrder) {
        const int r = root(p);
        auto it = std::find(groupRoots.begin(), groupRoots.end(), r);
        if (it == groupRoots.end()) {
            groupRoots.push_back(r);
            groups.push_back({});
            it = groupRoots.end() - 1;
        }
        groups[static_cast<size_t>(it - groupRoots.begin())].numbers.push_back(peptides[static_cast<size_t>(p)].number);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        std::sort(groups[g].numbers.begin(), groups[g].numbers.end());
        double sum = 0;
        for (size_t i = 0; i < peptides.size(); ++i)
            if (peptides[i].number <= fragments && root(static_cast<int>(i)) == groupRoots[g] &&
                std::find(linkedOrder.begin(), linkedOrder.end(), static_cast<int>(i)) != linkedOrder.end())
                sum += peptides[i].mass[massType];
        groups[g].mh = sum + kLinkedHydrogenMass;
    }
    return groups;
}

std::string LinkedPeptideLine(int group, const LinkedPeptides& linked) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%3d%4d", group, linked.numbers.empty() ? 0 : linked.numbers.front());
    std::string line = buffer;
    for (size_t i = 1; i < linked.numbers.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, " -%3d", linked.numbers[i]);
        line += buffer;
    }
    if (line.size() < 20) line.resize(20, ' ');
    const double h = kLinkedHydrogenMass;
    std::snprintf(buffer, sizeof buffer, "%10.2f%11.2f [2+]%11.2f [3+]", linked.mh, (linked.mh + h) / 2,
                  (linked.mh + 2 * h) / 3);
    return line + buffer;
}

std::vector<double> PartialModificationMasses(double unmodified, std::span<const double> modifications) {
    const size_t count = std::min<size_t>(modifications.size(), 4);
    std::vector<double> masses;
    for (unsigned mask = 1; mask < (1u << count); ++mask) {
        double mass = unmodified;
        for (size_t k = 0; k < count; ++k)
            if (mask & (1u << k)) mass += modifications[k];
        const bool repeated = std::any_of(masses.begin(), masses.end(), [&](double m) { return std::fabs(m - mass) < 0.01; });
        if (!repeated) masses.push_back(mass);
    }
    return masses;
}

std::string CopyPeptideText(std::span<const PeptideRecord> peptides, const std::array<int, kPeptideColumnSlots>& codes,
                            const PeptideDisplay& shown, const std::function<std::string(const PeptideRecord&)>& sequence,
                            bool tabs) {
    PeptideDisplay display = shown;
    display.clipboard = true;
    const std::string separator = tabs ? "\t" : "   ";
    std::string text = "Num" + separator + "Missed";
    for (int code : codes)
        if (code) text += separator + trimmed(PeptideColumnTitle(code, display));
    text += separator + "Sequence\r\n";
    for (const PeptideRecord& p : peptides) {
        text += std::to_string(p.number) + separator + std::to_string(p.missedCleavages);
        for (int code : codes) {
            if (!code) continue;
            std::string value = PeptideColumnValue(code, p, display);
            // From-To pads its numbers; a copied field is the range without blanks.
            std::erase(value, ' ');
            text += separator + value;
        }
        text += separator + sequence(p) + "\r\n";
    }
    return text;
}

}  // namespace korva

namespace korva {

RecordDigest DigestForWindow(SequenceRecord& record, const DigestRequest& request, const DigestEnvironment& environment) {
    return DigestSession(environment, request).digestRecord(record);
}

std::vector<std::string> DigestInfoLines(const DigestRequest& request, const RecordDigest& digest) {
    std::vector<std::string> lines;
    lines.push_back(request.enzymeName + "  [" + request.specificity + "] - p" + std::to_string(digest.partialsUsed));
    std::string second;
    if (request.options & kNoCleaveIfModified) second += "No clv. if modif. + ";
    if (request.options & kLimitMassRange) {
        const int inside = digest.fragments - digest.peptides.below - digest.peptides.above;
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "MS range %d-%d [%d < %d > %d] + ", request.lowMass, request.highMass,
                      digest.peptides.below, inside, digest.peptides.above);
        second += buffer;
    }
    if (request.options & kManualPreCleavage) second += "Manual w. precl. + ";
    if (request.options & kExchangeHydrogens) second += "Hydrogen exchange + ";
    if (request.options & kTerminalsModified) second += "Terminals modified + ";
    if (!second.empty()) lines.push_back(second.substr(0, second.size() - 3));
    return lines;
}

double AlternativeMass(const MassTable& table, std::string_view residues, const PeptideRecord& p, MassType type,
                       uint8_t terminals, int state, double proton) {
    double mass = 0;
    for (int r = p.start; r <= p.end && static_cast<size_t>(r) <= residues.size(); ++r)
        mass += ResidueMass(table, type, residues[static_cast<size_t>(r - 1)]);
    const size_t n = std::min<size_t>(terminals & 0x0F, kTerminalGroups - 1);
    const size_t c = std::min<size_t>(terminals >> 4, kTerminalGroups - 1);
    return mass + table.terminals.nTerminal[n].mass[type] + table.terminals.cTerminal[c].mass[type] +
           (std::max(state, 1) - 1) * proton;
}

std::string MassListText(std::span<const PeptideRecord> peptides, MassType type, double proton, int charges) {
    std::string text;
    char buffer[64];
    for (const PeptideRecord& p : peptides)
        for (int z = 1; z <= std::clamp(charges, 1, 3); ++z) {
            std::snprintf(buffer, sizeof buffer, "%f\r\n", (p.mass[type] + z * proton) / z);
            text += buffer;
        }
    return text;
}

std::string CoverageFileText(std::string_view sequenceName, std::string_view residues, std::string_view enzymeName,
                             std::span<const PeptideRecord> peptides,
                             const std::function<std::string(const PeptideRecord&)>& label) {
    CoverageLevel level;
    level.title = enzymeName;
    level.kind = "Peptide";
    level.colour = 255;
    int row = 0;
    for (const PeptideRecord& p : peptides) {
        CoverageElement e;
        e.number = row++;
        e.first = p.start;
        e.last = p.end;
        e.label = label(p);
        level.elements.push_back(std::move(e));
    }
    return CoverageFileText(sequenceName, residues, std::span<const CoverageLevel>(&level, 1));
}

}  // namespace korva
