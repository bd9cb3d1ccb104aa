#pragma once
// What the dialog "Import ASCII" does with its text: the format the text has, the name, sequence and accession
// it offers, and the buttons that take them from a selection, without the window.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "seqio/ascii_buffer.h"

namespace korva {

constexpr size_t kImportNameSelection = 80;        // characters "Name" takes from a selection
constexpr size_t kImportSequenceSelection = 20000; // characters "Sequence" looks at
constexpr size_t kImportAccessionSelection = 12;
constexpr size_t kSequenceLabelLength = 79;
constexpr std::string_view kUnnamedSequence = "Unnamed sequence";
constexpr std::string_view kNoTextSelectedMessage = "No text selected";

class TextImport {
public:
    explicit TextImport(const MassTable& table) : table_(table) {}

    // Takes the text of a file (false, after the message, when it cannot be read) or of the clipboard, detects
    // its format and fills name, sequence and accession from it.
    bool loadFile(const std::string& path);
    void loadClipboard(std::string_view text);

    const MassTable& table() const { return table_; }
    const tASCIIbuf& buffer() const { return buffer_; }
    TextFormat format() const { return format_; }
    // The lines the memo shows.
    std::vector<std::string> memoLines() const;

    const std::string& name() const { return name_; }
    const std::string& sequence() const { return sequence_; }
    const std::string& accession() const { return accession_; }
    bool saveAsAnnotation() const { return saveAsAnnotation_; }
    void setSaveAsAnnotation(bool on) { saveAsAnnotation_ = on; }
    const SequenceOrigin& origin() const { return origin_; }
    // The first 79 residues, and the count.
    std::string sequenceLabel() const { return sequence_.substr(0, kSequenceLabelLength); }
    std::string lengthLabel() const { return std::to_string(sequence_.size()); }

    // The buttons. Each refuses a selection of fewer than 2 characters with "No text selected" (false).
    bool takeName(std::string_view selection);
    // Residue codes of the mass table among the first 20,000 characters (lower case read as upper case,
    // digits skipped).
    bool takeSequence(std::string_view selection);
    bool takeAccession(std::string_view selection);
    // The selection upper-cased ("Caps"); empty after the message for a too short selection.
    std::optional<std::string> capitalised(std::string_view selection) const;
    // The DNA the selection holds, for the DNA translation dialog; empty optional after the message.
    std::optional<std::string> dnaOf(std::string_view selection) const;
    // The protein text the DNA translation dialog handed back, taken as "Sequence" takes a selection.
    void takeProtein(std::string_view protein);

    // OK: the record gets the name, at most 10,000 residues and the accession as id (the record is emptied
    // first, termini group 0); with "Save text as annotation" the memo lines become the annotation.
    void accept(const std::vector<std::string>& memo, SequenceRecord& record, SequenceOrigin& origin,
                tAnnotList& annotations) const;

private:
    void analyse();
    bool selectionUsable(std::string_view selection) const;
    std::string residuesOf(std::string_view text) const;

    const MassTable& table_;
    tASCIIbuf buffer_;
    TextFormat format_ = TextFormat::None;
    std::string name_{kUnnamedSequence};
    std::string sequence_;
    std::string accession_;
    bool saveAsAnnotation_ = false;
    SequenceOrigin origin_;
};

}  // namespace korva
