#include "seqio/text_import.h"

#include "platform/message_sink.h"
#include "platform/text_case.h"
#include "seqio/swissprot_fasta_file.h"
#include "seqio/dna_translation.h"
#include "seqio/fasta_header.h"
#include "seqio/feature_table.h"
#include "seqio/text_entry.h"

namespace korva {

namespace {

constexpr size_t kMinSelection = 2;

std::string withoutControls(std::string_view text, size_t limit) {
    std::string result(text.substr(0, limit));
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return std::string(trimText(result));
}

}  // namespace

bool TextImport::loadFile(const std::string& path) {
    const bool read = LoadTextFile(buffer_, path);
    SetOrigin(origin_, path, 0);
    origin_.text = ("Import " + path).substr(0, kOriginTextLength);
    analyse();
    return read;
}

void TextImport::loadClipboard(std::string_view text) {
    LoadClipboardText(buffer_, text);
    SetOrigin(origin_, "Import from clipboard", 0);
    analyse();
}

void TextImport::analyse() {
    name_ = std::string(kUnnamedSequence);
    sequence_.clear();
    accession_.clear();
    saveAsAnnotation_ = false;
    const DetectedFormat detected = DetectTextFormat(buffer_);
    format_ = detected.format;
    const std::vector<std::string_view> lines = buffer_.lines();
    const size_t first = detected.line > 0 ? static_cast<size_t>(detected.line - 1) : 0;
    if (format_ == TextFormat::Fasta) {
        const FastaTextEntry entry = FastaEntryAt(buffer_, 1);
        name_ = entry.header.substr(0, kSequenceNameLength);
        sequence_ = entry.sequence;
        accession_ = RecordIdFromAccession(ParseFastaHeader(entry.header).accession);
    } else if (format_ == TextFormat::SwissProt || format_ == TextFormat::GenBank) {
        const TextEntry entry = format_ == TextFormat::SwissProt ? ParseSwissProtLines(lines, first, &table_)
                                                                 : ParseGenBankLines(lines, first, &table_);
        name_ = entry.name;
        sequence_ = entry.sequence;
        accession_ = entry.accession.substr(0, kSequenceIdLength);
        saveAsAnnotation_ = true;
        if (entry.sequenceCut()) showWarning(kSequenceCutMessage);
    }
}

std::vector<std::string> TextImport::memoLines() const {
    std::vector<std::string> lines;
    for (std::string_view line : buffer_.lines()) lines.emplace_back(line);
    return lines;
}

bool TextImport::selectionUsable(std::string_view selection) const {
    if (selection.size() >= kMinSelection) return true;
    showError(kNoTextSelectedMessage);
    return false;
}

std::string TextImport::residuesOf(std::string_view text) const {
    std::string residues;
    for (char c : text.substr(0, kImportSequenceSelection)) {
        if (c >= '0' && c <= '9') continue;
        const char upper = asciiUpper(c);
        if (table_.isResidueCode(upper)) residues += upper;
    }
    return residues;
}

bool TextImport::takeName(std::string_view selection) {
    if (!selectionUsable(selection)) return false;
    name_ = withoutControls(selection, kImportNameSelection);
    return true;
}

bool TextImport::takeSequence(std::string_view selection) {
    if (!selectionUsable(selection)) return false;
    sequence_ = residuesOf(selection);
    return true;
}

bool TextImport::takeAccession(std::string_view selection) {
    if (!selectionUsable(selection)) return false;
    accession_ = withoutControls(selection, kImportAccessionSelection);
    return true;
}

std::optional<std::string> TextImport::capitalised(std::string_view selection) const {
    if (!selectionUsable(selection)) return std::nullopt;
    std::string text(selection);
    return asciiUpperText(text);
}

std::optional<std::string> TextImport::dnaOf(std::string_view selection) const {
    if (!selectionUsable(selection)) return std::nullopt;
    return DnaBases(selection);
}

void TextImport::takeProtein(std::string_view protein) { sequence_ = residuesOf(protein); }

void TextImport::accept(const std::vector<std::string>& memo, SequenceRecord& record, SequenceOrigin& origin,
                        tAnnotList& annotations) const {
    InitRecord(record, table_.terminals);
    origin = origin_;
    annotations.clear();
    if (saveAsAnnotation_) {
        annotations.lines = memo;
        ClassifyAnnotation(annotations);
    }
    record.name = name_.substr(0, kSequenceNameLength);
    // A hand-picked selection or a FastA entry may hold more than a record does; the length label showed them all.
    if (!SetResidues(record, sequence_)) showWarning(kSequenceCutMessage);
    record.id = accession_.substr(0, kSequenceIdLength);
}

}  // namespace korva
