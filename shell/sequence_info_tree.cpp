#include "shell/sequence_info_tree.h"

#include <cstdio>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/residue_labels.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "platform/number_format.h"
#include "shell/sequence_view.h"

namespace korva {
namespace {

constexpr double kLowPH = 2.0;
constexpr double kNeutralPH = 7.0;

std::string format(const char* pattern, double value) {
    return pascalFormat(pattern, {value});
}

std::string codeLabel(const MassTable& table, const SequenceRecord& record, int position) {
    std::string code = ResidueText(table, record, position, position, kThreeLetterText);
    if (!code.empty()) code.pop_back();
    return code + ResidueLabel(record, position);
}

double chargeOfChains(const MassTable& table, const SequenceRecord& record, double pH, int pkSet) {
    double sum = 0;
    for (int chain = 1; chain <= record.chainCount; ++chain) {
        const int first = record.chainStart[chain] + 1;
        const int last = record.chainStart[chain + 1] - 1;   // length + 1 follows the last chain
        if (first > last || last > record.length) continue;
        sum += ChargeAtPH(table, record, first, last, pH, pkSet, 0, false, {},
                          ChargedModificationPKs(record, first, last))
                   .charge;
    }
    return sum;
}

void appendLine(std::string& text, const std::string& line, int depth) {
    if (depth > 1) text += "  ";
    text += line;
    text += "\r\n";
}

void appendNode(std::string& text, const InfoNode& node, int depth) {
    appendLine(text, node.text, depth);
    for (const InfoNode& child : node.children) appendNode(text, child, depth + 1);
}

}  // namespace

HighlightCounts CountHighlights(const SequenceRecord& record, const SelectionSet& selections) {
    HighlightCounts counts;
    for (int p = 1; p <= record.length; ++p) {
        bool inverted = false;
        for (int k = 1; k <= 3; ++k) {
            const Selection& s = selections[k];
            if (s.active && p >= s.first && p <= s.last) inverted = true;
        }
        counts.inverted += inverted ? 1 : 0;
        counts.underlined += (record.attributes[p - 1] & kUnderlineBit) ? 1 : 0;
    }
    return counts;
}

double ResiduePercent(const SequenceRecord& record, int count) {
    const int residues = record.length - record.chainCount + 1;
    if (record.length < 1 || residues < 1) return 0;
    return count * 100.0 / residues;
}

InfoNode BuildInfoTree(const MassTable& table, const SequenceRecord& record, const InfoTreeInputs& inputs) {
    InfoNode root{"Protein", {}};

    root.children.push_back({"Termini:", {{"[N] " + record.nTerminus.name, {}}, {"[C] " + record.cTerminus.name, {}}}});

    InfoNode modified{"Modified residues", {}};
    for (const GroupSlot& slot : record.modifications) {
        if (slot.position < 1 || slot.position > record.length) continue;
        modified.children.push_back(
            {" " + codeLabel(table, record, slot.position) + " " + slot.name + " [" + slot.formula + "]", {}});
    }
    if (modified.children.empty()) modified.children.push_back({"None", {}});
    root.children.push_back(std::move(modified));

    InfoNode linked{"Cross-linked residues", {}};
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        const int a = record.linkFirst[k], b = record.linkSecond[k];
        if (a < 1 || b < 1 || a > record.length || b > record.length) continue;
        linked.children.push_back({codeLabel(table, record, a) + "-" + codeLabel(table, record, b), {}});
    }
    if (linked.children.empty()) linked.children.push_back({"None", {}});
    root.children.push_back(std::move(linked));

    if (record.chainCount >= 2) root.children.push_back({std::to_string(record.chainCount) + " chains", {}});

    InfoNode charge{"Net charge", {}};
    if (record.length > 0) {
        charge.children.push_back({format("%4.1f at pH 2.0", chargeOfChains(table, record, kLowPH, inputs.pkSet)), {}});
        charge.children.push_back(
            {format("%4.1f at pH 7.0", chargeOfChains(table, record, kNeutralPH, inputs.pkSet)), {}});
        if (inputs.chargeAtPH != 2 && inputs.chargeAtPH != 7) {
            const double pH = inputs.chargeAtPH;
            charge.children.push_back(
                {pascalFormat("%4.1f at pH%4.1f", {chargeOfChains(table, record, pH, inputs.pkSet), pH}), {}});
        }
    }
    root.children.push_back(std::move(charge));

    const int32_t extinction =
        record.length > 0 ? ExtinctionCoefficient(record, 1, record.length, inputs.cystinesCounted) : 0;
    const double mass = record.length > 0 ? ProteinMass(table, record, kAverageMass) : 0;
    root.children.push_back({"Molar Ext./Abs. @280",
                             {{"[Ext.]  " + std::to_string(extinction), {}},
                              {format("[Abs.] %4.2f", mass > 0 ? extinction / mass : 0.0), {}}}});

    root.children.push_back(
        {"Highlights",
         {{pascalFormat("Inverted: %d [%2.1f%%]", {static_cast<long long>(inputs.counts.inverted),
                                                   ResiduePercent(record, inputs.counts.inverted)}),
           {}},
          {pascalFormat("Underlined: %d [%2.1f%%]", {static_cast<long long>(inputs.counts.underlined),
                                                     ResiduePercent(record, inputs.counts.underlined)}),
           {}}}});

    InfoNode selection{"Sel. mass", {}};
    static constexpr const char* kMH[3] = {"MH1+", "MH2+", "MH3+"};
    for (int z = 0; z < 3; ++z) {
        selection.children.push_back(
            {inputs.hasSelection ? std::string(kMH[z]) + " : " + format("%9.3f", inputs.selectedMH[z]) : kMH[z], {}});
    }
    root.children.push_back(std::move(selection));
    return root;
}

std::string InfoTreeText(const InfoNode& root, const std::vector<bool>* expanded) {
    std::string text;
    appendLine(text, root.text, 0);
    for (size_t k = 0; k < root.children.size(); ++k) {
        const InfoNode& node = root.children[k];
        if (expanded && (k >= expanded->size() || !(*expanded)[k])) continue;
        appendNode(text, node, 1);
    }
    return text;
}

}  // namespace korva
