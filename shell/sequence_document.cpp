#include "shell/sequence_document.h"

#include <algorithm>
#include <cstdio>

#include "core/sequence_mass.h"
#include "core/settings.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"

namespace korva {

std::string SequenceSummaryText(const MassTable& table, const SequenceRecord& record, uint16_t displayFlags) {
    const MassType type = ProteinMassType(displayFlags);
    const double mass = ProteinMass(table, record, type);
    std::string text = "Length: " + std::to_string(record.length);
    if (record.chainCount > 1) text += " [" + std::to_string(record.chainCount) + " chains]";
    text += "   Protein mass (" + std::string(type == kMonoMass ? "Mo" : "Av") + "): " + formatFixed(mass, 2, 0) + " Da";
    text += "   N-/C-terminus: " + record.nTerminus.name + " / " + record.cTerminus.name;
    return text;
}

std::string ResidueBlockText(const SequenceRecord& record) {
    std::string text;
    const std::string_view residues = record.sequence();
    for (size_t line = 0; line < residues.size(); line += 60) {
        char number[32];
        std::snprintf(number, sizeof number, "%6zu  ", line + 1);
        text += number;
        for (size_t group = line; group < std::min(line + 60, residues.size()); group += 10) {
            text += residues.substr(group, 10);
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

std::string ShownSequenceName(std::string name) {
    const size_t start = name.find_first_not_of(" >");
    return start == std::string::npos ? std::string() : name.substr(start);
}

bool HasLibraryPlace(const SequenceOrigin& origin) {
    if (origin.recordNumber < 1 || origin.text == "New sequence" || origin.text == "Import from clipboard") return false;
    const LibraryFileKind kind = FileKind(origin.text);
    return kind != LibraryFileKind::FastaText && kind != LibraryFileKind::SwissProtText &&
           kind != LibraryFileKind::PlainText;
}

int64_t SaveInPlace(const SequenceOrigin& origin, const SequenceRecord& record, const tAnnotList& annotations,
                    bool withHighlights, const MassTable& table) {
    if (!HasLibraryPlace(origin)) return -1;
    const int64_t size = ReplaceRecord(origin, record, annotations, withHighlights, table);
    if (size < 0) showInformation("Cannot save to previous position\rSwitching to \"Save as\" function");
    return size;
}

SaveAsResult SaveSequenceAs(const std::string& chosenPath, const SequenceRecord& record, const tAnnotList& annotations,
                            const MassTable& table) {
    SaveAsResult saved;
    saved.path = chosenPath;
    if (!fileNameHasExtension(saved.path)) saved.path += ".SEQ";
    LibrarySaveResult result;
    const LibraryFileKind kind = FileKind(saved.path);
    switch (kind) {
        case LibraryFileKind::SingleRecordLibrary:
        case LibraryFileKind::MultiRecordLibrary:
            result = AppendRecord(saved.path, record, annotations, table);
            break;
        case LibraryFileKind::SwissProtText:
        case LibraryFileKind::FastaText:
        case LibraryFileKind::PlainText:
        case LibraryFileKind::Binary: {
            const char* question = kind == LibraryFileKind::SwissProtText ? "File format may be in EMBL/Swiss format.\rOverwrite?"
                                   : kind == LibraryFileKind::FastaText    ? "File format may be in FastA format.\rOverwrite?"
                                                                           : "File already exists, overwrite?";
            if (!confirm(question)) {
                messages().showTransient("Sequence not saved!!", 20);
                return saved;
            }
            result = OverwriteWithRecord(saved.path, record, annotations, table);
            break;
        }
        case LibraryFileKind::Missing:
        // Refused by the writer, which cannot back such a file up: nothing is lost without a word.
        case LibraryFileKind::TooLarge:
            result = OverwriteWithRecord(saved.path, record, annotations, table);
            break;
    }
    saved.ok = result.ok;
    saved.name = result.name;
    saved.recordNumber = result.recordNumber;
    saved.fileSize = result.fileSize;
    return saved;
}

}  // namespace korva
