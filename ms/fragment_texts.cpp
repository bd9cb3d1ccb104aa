// Texts of the MS/MS window: table, copy, copy special, print and the pages.
#include "ms/fragment_texts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/sequence_mass.h"
#include "platform/number_format.h"

namespace korva {

namespace {

constexpr size_t kImmoniumLineLimit = 68;
constexpr std::string_view kDashCell = "         - ";

bool shownSlot(const IonDefinition& ion) { return ion.shown && !ion.label.empty(); }

// Fields split at blanks and "/", joined by tabs: what a spreadsheet takes as columns.
std::string tabbed(std::string_view line) {
    std::string out;
    std::string field;
    auto flush = [&]() {
        if (field.empty()) return;
        if (!out.empty()) out += '\t';
        out += field;
        field.clear();
    };
    for (char c : line) {
        if (c == ' ' || c == '/') flush();
        else field += c;
    }
    flush();
    return out;
}

}  // namespace

std::string FragmentCell(double value, int decimals) {
    if (std::isnan(value)) return std::string(kDashCell);
    return formatFixed(value, decimals, 10) + ' ';
}

std::string IonColumnTitle(const IonDefinition& ion) { return pascalFormat("%7s    ", {IonLabel(ion)}); }

std::string FragmentTitleLine(const IonTable& ions) {
    std::string line;
    for (int s = 1; s < kFirstCTerminalSlot; ++s)
        if (shownSlot(ions[static_cast<size_t>(s - 1)])) line += IonColumnTitle(ions[static_cast<size_t>(s - 1)]);
    line += "    Res:   ";
    for (int s = kFirstCTerminalSlot; s <= kIonSlots; ++s)
        if (shownSlot(ions[static_cast<size_t>(s - 1)])) line += IonColumnTitle(ions[static_cast<size_t>(s - 1)]);
    return line;
}

std::string FragmentRow(const FragmentIons& f, const IonTable& ions, int position, int charge, int decimals) {
    std::string line;
    line.reserve(160);
    for (int s = 1; s < kFirstCTerminalSlot; ++s)
        if (shownSlot(ions[static_cast<size_t>(s - 1)])) line += FragmentCell(f.mz(s, position, charge), decimals);
    line += pascalFormat("%3d %s%3d ", {static_cast<long long>(position),
                                        std::string_view(&f.peptide[static_cast<size_t>(position - 1)], 1),
                                        static_cast<long long>(f.length() - position + 1)});
    for (int s = kFirstCTerminalSlot; s <= kIonSlots; ++s)
        if (shownSlot(ions[static_cast<size_t>(s - 1)])) line += FragmentCell(f.mz(s, position, charge), decimals);
    return line;
}

std::vector<std::string> ImmoniumLines(const std::vector<ImmoniumIon>& immonium, int decimals) {
    std::vector<std::string> lines;
    std::string line = "-";
    for (const ImmoniumIon& ion : immonium) {
        line += formatFixed(ion.mass, decimals, 8) + '[' + ion.residue + ']';
        if (line.size() > kImmoniumLineLimit) {
            lines.push_back(line);
            line = "-";
        }
    }
    if (line.size() > 1) lines.push_back(line);
    return lines;
}

std::vector<std::string> FragmentTableLines(const FragmentIons& f, const IonTable& ions,
                                            const std::vector<ImmoniumIon>& immonium,
                                            const FragmentTableOptions& options) {
    std::vector<std::string> lines;
    for (int z = 1; z <= std::max(1, options.highestCharge); ++z) {
        if (z > 1) lines.push_back("- Ion charge state: " + std::to_string(z));
        for (int i = 1; i <= f.length(); ++i) lines.push_back(FragmentRow(f, ions, i, z, options.decimals));
    }
    lines.push_back("- Related immonium ions:");
    for (std::string& line : ImmoniumLines(immonium, options.decimals)) lines.push_back(std::move(line));
    return lines;
}

std::string FragmentCopyText(const FragmentIons& f, const IonTable& ions, const std::vector<ImmoniumIon>& immonium,
                             const FragmentTableOptions& options, bool tabs) {
    std::string text = "MS/MS fragmentation of peptide:\r\n" + f.peptide + "\r\n\r\n";
    const std::string title = FragmentTitleLine(ions);
    text += (tabs ? tabbed(title) : title) + "\r\n";
    for (const std::string& line : FragmentTableLines(f, ions, immonium, options))
        text += (tabs ? tabbed(line) : line) + "\r\n";
    return text;
}

std::string FragmentCopySpecialText(const FragmentIons& f, const IonTable& ions, char letter, bool multipleCharges) {
    int slot = 0;
    for (int s = 1; s <= kIonSlots && slot == 0; ++s) {
        const std::string& label = ions[static_cast<size_t>(s - 1)].label;
        if (label.size() == 1 && (label[0] | 0x20) == (letter | 0x20)) slot = s;
    }
    if (slot == 0) return "";
    const int n = f.length();
    const int first = IsNTerminalSlot(slot) ? 1 : 2;
    const int last = IsNTerminalSlot(slot) ? n - 1 : n;
    std::string text;
    for (int z = 1; z <= (multipleCharges ? 2 : 1); ++z) {
        for (int i = first; i <= last; ++i) {
            const double m = f.mz(slot, i, z);
            text += std::isnan(m) ? std::string("       - ") : formatFixed(m, 3, 8) + ' ';
        }
        text += "\r\n";
    }
    return text;
}

std::string MassPanelText(const FragmentIons& f, int charge) {
    static constexpr std::array<std::string_view, 3> formats = {" MH+%11.4f", " M2H+%11.4f", " M3H+%11.4f"};
    charge = std::clamp(charge, 1, 3);
    return pascalFormat(formats[static_cast<size_t>(charge - 1)], {ChargedPeptideMass(f, charge)});
}

std::string TerminiLabel(const GroupSlot& nTerminus, const GroupSlot& cTerminus) {
    return " N: " + nTerminus.name + " -  C: " + cTerminus.name;
}

bool TerminiUnusual(const GroupSlot& nTerminus, const GroupSlot& cTerminus, MassType type) {
    return roundHalfEven(nTerminus.mass[type] + cTerminus.mass[type]) != 18;
}

std::string FragmentCaption(const MassTable& table, const FragmentInput& input) {
    return "MS/MS fragmentation - " + PeptideFormula(table, input);
}

std::string NeutralLossLabel(const FragmentIons& f, int charge) {
    return pascalFormat("m/z %8.3f", {ChargedPeptideMass(f, charge, true)});
}

std::vector<std::string> SortedMassListLines(const std::vector<LabelledMass>& list) {
    std::vector<std::string> lines;
    lines.reserve(list.size());
    for (const LabelledMass& entry : list) lines.push_back(formatFixed(entry.mz, 3, 10) + " " + entry.label);
    return lines;
}

std::vector<std::string> LossPageLines(const FragmentIons& f, const std::vector<LossRow>& rows) {
    std::vector<std::string> lines = {"   b-H2O       Res.      y-NH3      y-H2O"};
    auto cell = [](double v) { return std::isnan(v) ? std::string("        -  ") : pascalFormat("%9.3f  ", {v}); };
    const int n = f.length();
    for (int i = 1; i <= n && i <= static_cast<int>(rows.size()); ++i) {
        const LossRow& row = rows[static_cast<size_t>(i - 1)];
        lines.push_back(cell(row.bWater) +
                        pascalFormat("%3d%4s%3d ", {static_cast<long long>(i),
                                                    std::string_view(&f.peptide[static_cast<size_t>(i - 1)], 1),
                                                    static_cast<long long>(n - i + 1)}) +
                        cell(row.yAmmonia) + cell(row.yWater));
    }
    return lines;
}

std::vector<std::string> InternalFragmentLines(const std::vector<InternalFragment>& fragments) {
    std::vector<std::string> lines = {"Most common internal fragment ions (P, H, K, D, E directed)",
                                      "Fragment      Mass      Ion-28"};
    for (const InternalFragment& f : fragments)
        lines.push_back(pascalFormat("%7s  %10.3f %10.3f", {f.residues, f.mass, f.massLessCO}));
    return lines;
}

std::string SimpleViewCell(double value, int decimals) {
    if (std::isnan(value)) return "";
    return formatFixed(value, std::clamp(decimals, 2, 4));
}

std::string ModificationChoiceLine(const PeptideModification& m, char residue, MassType type) {
    return pascalFormat("%3d  %s %7.2f Da. [%s]", {static_cast<long long>(m.slot.position), m.slot.name,
                                                    m.slot.mass[type], std::string_view(&residue, 1)});
}

std::vector<std::string> FragmentPrintLines(const MassTable& table, const FragmentInput& input,
                                            const FragmentIons& f, const IonTable& ions,
                                            const FragmentTableOptions& options, std::string_view massFileName,
                                            const FragmentPrintParts& parts) {
    IonTable printed = ions;
    for (IonDefinition& ion : printed) {
        const bool backbone = ion.kind == kBackboneCleavage;
        if ((backbone && !parts.backbone) || (!backbone && !parts.sideChainLoss)) ion.shown = false;
    }
    std::vector<std::string> lines;
    lines.push_back("MS/MS fragmentation of peptide: " + f.peptide);
    lines.push_back(pascalFormat("Mass: [%s] %9.3f Da.(MH+) %9.3f Da.(M2H+) %9.3f Da.(M3H+)",
                                 {f.massType == kAverageMass ? "Average" : "Mono", ChargedPeptideMass(f, 1),
                                  ChargedPeptideMass(f, 2), ChargedPeptideMass(f, 3)}));
    lines.push_back("Mass file: " + std::string(massFileName));
    lines.push_back("N-terminal: " + input.nTerminus.name + "    C-terminal: " + input.cTerminus.name);
    lines.push_back("Elemental composition: " + PeptideFormula(table, input));
    lines.push_back("");
    lines.push_back(FragmentTitleLine(printed));
    for (std::string& line : FragmentTableLines(f, printed, ImmoniumIons(table, f.peptide), options))
        lines.push_back(std::move(line));
    if (parts.internal) {
        lines.push_back("");
        for (std::string& line : InternalFragmentLines(InternalFragments(f, input, table))) lines.push_back(std::move(line));
    }
    if (parts.massList) {
        lines.push_back("");
        lines.push_back("Sorted mass list:");
        for (std::string& line : SortedMassListLines(SortedMassList(f, printed, options.highestCharge)))
            lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace korva
