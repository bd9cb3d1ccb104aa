// Residue numbers, labels and residue text of a sequence record.
#include "core/residue_labels.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/sequence_record.h"

namespace korva {

namespace {

constexpr size_t kMaxNumberWidth = 10;
constexpr size_t kMaxCodeLabelLength = 12;
constexpr size_t kMaxSeparatorLength = 8;

std::string_view code3Of(const MassTable& table, char code) {
    const uint8_t entry = table.lookup[static_cast<uint8_t>(code)];
    return entry == 0 ? std::string_view("Xxx") : std::string_view(table.entries[entry].code3);
}

}  // namespace

int DisplayNumber(const SequenceRecord& record, int position) {
    const int offset = record.numberingOffset;
    if (offset == 0) return position;
    // The offset comes from files; summed in 32 bits, a large one would overflow instead of showing its limit.
    const long long number = static_cast<long long>(position) + offset;
    const long long shown = number <= 0 ? number - 1 : number;
    return static_cast<int>(std::clamp<long long>(shown, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string ResidueLabel(const SequenceRecord& record, int position, int width) {
    const bool chains = record.chainCount > 1 && position >= 1 && position <= record.length;
    int chain = 1;
    int reduced = position;
    if (chains) {
        chain = record.chainOf(position);
        reduced = position - record.chainStart[chain];
    }
    std::string number = std::to_string(DisplayNumber(record, reduced));
    const size_t padded = std::min<size_t>(static_cast<size_t>(std::max(width, 0)), kMaxNumberWidth);
    if (number.size() < padded) number.insert(0, padded - number.size(), ' ');
    if (number.size() > kMaxNumberWidth) number.resize(kMaxNumberWidth);
    if (chains && static_cast<size_t>(chain) <= record.chainLetters.size()) number += record.chainLetters[chain - 1];
    return number;
}

std::string ResidueCodeLabel(const MassTable& table, const SequenceRecord& record, int position) {
    if (position < 1 || position > record.length) return {};
    std::string label(code3Of(table, record.residueAt(position)));
    label += std::to_string(position);
    if (label.size() > kMaxCodeLabelLength) label.resize(kMaxCodeLabelLength);
    return label;
}

std::string ResidueText(const MassTable& table, const SequenceRecord& record, int first, int last, int mode) {
    first = std::max(first, 1);
    last = std::min(last, record.length);
    if (last < first) return {};
    std::string text;
    if (mode == kOneLetterText) {
        last = std::min(last, first + kMaxOneLetterResidues - 1);
        text.assign(record.residues.data() + first - 1, static_cast<size_t>(last - first + 1));
        return text;
    }
    last = std::min(last, first + kMaxThreeLetterResidues - 1);
    for (int p = first; p <= last; ++p) {
        text += code3Of(table, record.residueAt(p));
        text += '-';
    }
    return text;
}

std::string AbbreviatedText(const MassTable& table, const SequenceRecord& record, int first, int last,
                            std::string_view separator, int limit, int mode) {
    first = std::max(first, 1);
    last = std::min(last, record.length);
    // Three-letter codes take about three times the room, so the same limit shows a third of the residues.
    const int effectiveLimit = mode == kOneLetterText ? limit : limit / 3;
    if (last - first + 1 <= effectiveLimit) return ResidueText(table, record, first, last, mode);
    const int e = effectiveLimit / 2 - 1;
    return ResidueText(table, record, first, first + e, mode) + std::string(separator.substr(0, kMaxSeparatorLength)) +
           ResidueText(table, record, last - e, last, mode);
}

}  // namespace korva
