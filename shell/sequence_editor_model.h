#pragma once
// What the sequence editor (TEditSeqForm) does with its text and fields, without the window: which characters a
// sequence may hold, how a key or a pasted text enters it, how the record is rebuilt from it, the status bar's
// figures and what OK stores. The editor works on a record in place (normally PendingSequence().record) and keeps
// a copy of what it was given, so Cancel restores it and OK knows whether anything differs.
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"

namespace korva {

constexpr int kEditorLineWidth = 60;
constexpr size_t kEditorNameLength = 128;
constexpr size_t kEditorAccessionTyped = 10;
constexpr size_t kEditorListLineLength = 20;
constexpr int kEditorCleanUpCodes = 22;   // the chain separator and the codes of entries 1..21
constexpr std::string_view kUnnamedNewSequence = "Unnamed sequence";
constexpr std::string_view kNewSequenceOrigin = "New sequence";
constexpr std::string_view kNoClipboardTextMessage = "No text on Clipboard";
constexpr std::string_view kSequenceChangedMessage = "Sequence has changed!\rRemember to check modifications and cross-links";
constexpr std::string_view kSequenceNotNamedMessage = "Sequence has not been named!";
constexpr std::string_view kCleanUpQuestion = "\rRemove all non-standard amino acid characters?";
constexpr std::string_view kCapsQuestion = "\rThis function will change all characters to capital letters!";
constexpr std::string_view kAllSlotsUsedMessage =
    "All available modified positions are occupied!\r\nYou can only edit already modified residues";
constexpr std::string_view kNoEditorWindowMessage = "You have to select a sequence window before editing";
constexpr std::string_view kTextCutMessage = "The sequence is longer than 10000 residues: the rest is not kept";

// The status bar's mass: 0 "M-H", 1 "M", 2 "M+H".
enum class EditorMassMode { MinusH = 0, Neutral = 1, PlusH = 2 };
constexpr double kHydrogenAverage = 1.00794;
constexpr double kHydrogenMono = 1.007825;

// What a clipboard text turned out to be.
struct PastedText {
    enum class Kind { Nothing, Entry, Plain } kind = Kind::Nothing;
    std::string name;       // Entry: the entry's name
    std::string accession;  // Entry: its accession (may be empty)
    std::string residues;   // Entry: its sequence, replacing the whole text; Plain: the text to insert, upper-cased
};

struct EditorFields {
    std::string name;
    std::string accession;
    int numberingOffset = 0;
    std::string chainLabels;
};

struct EditorAcceptResult {
    bool differs = false;        // the record is not what the editor was given
    bool textModified = false;
    std::vector<std::string> dropped;   // modifications, cross-links and marks that lay beyond the new end
};

class SequenceEditorModel {
public:
    SequenceEditorModel(const MassTable& table, SequenceRecord& record);

    const MassTable& table() const { return table_; }
    SequenceRecord& record() { return record_; }
    const SequenceRecord& record() const { return record_; }
    const SequenceRecord& original() const { return original_; }

    // The codes of the mass table in table order, the first replaced by the chain separator "-".
    const std::string& allowedCharacters() const { return allowed_; }
    bool isAllowed(char c) const { return allowed_.find(c) != std::string::npos && c != 0; }
    // A typed character as it enters the text: upper-cased, the dash glyph (U+2013) read as "-"; 0 when a
    // printable character is not a code. Control keys come back unchanged.
    char32_t filterKey(char32_t typed) const;

    // The record's residues as the editor's text (chain separators as "-").
    std::string initialText() const { return std::string(original_.sequence()); }
    // Rebuilds the residues from the text: only allowed characters, at most 10,000; marks of modifications
    // that still lie inside are set again, so the masses keep them. Returns false when the text held more.
    bool setText(std::string_view text);
    bool textCut() const { return cut_; }
    bool textModified() const { return textModified_; }

    // "Clean&up": only the separator and the codes of mass-table entries 1..21 remain. "C&aps": upper case.
    std::string cleanedUp(std::string_view text) const;
    static std::string capitalised(std::string_view text);

    // Examines a clipboard text through the import readers ("No text on Clipboard" for an empty one).
    PastedText classifyPaste(std::string_view clipboard) const;

    void setTerminals(int nIndex, int cIndex);
    int nTerminalIndex() const { return terminalIndex(true); }
    int cTerminalIndex() const { return terminalIndex(false); }

    // The status bar.
    EditorMassMode massMode() const { return massMode_; }
    void cycleMassMode();
    static std::string_view massModeCaption(EditorMassMode mode);
    double statusMass(MassType type) const;
    std::string monoText() const;
    std::string averageText() const;
    // Residue number of a position in the text (0-based caret) when every line break counts `breakWidth`
    // characters (0 for a text that only wraps).
    static int residueAt(int textPosition, int lineWidth = kEditorLineWidth, int breakWidth = 0);
    std::string cursorText(int caret) const;
    static std::string mouseText(int residue);   // empty when no residue is under the mouse
    std::string lengthText() const;
    static std::string selectionText(int firstResidue, int lastResidue);

    // The composition page.
    ResidueCountArray residueCounts() const { return ResidueCounts(record_, 1, record_.length); }
    ElementCounts elementCounts() const;

    // The two lists.
    std::vector<std::string> modificationLines() const;
    std::vector<std::string> crossLinkLines() const;
    // The residue the modification dialog opens on: `position` itself unless every slot is used and it has no
    // modification, in which case (after the message) the first modified residue; 0 when there is none.
    int modificationTarget(int position) const;

    // OK: rebuilds from `text`, stores the fields, warns as the editor always did, drops what lies beyond the
    // end (naming it), runs the chain routine and sets `changed` when the record differs from the original.
    EditorAcceptResult accept(std::string_view text, const EditorFields& fields);
    // Cancel: the record is what it was.
    void cancel() { record_ = original_; }

    static std::string filledChainLabels(std::string_view typed);
    // Whether two records differ in anything the editor can change.
    static bool recordsDiffer(const SequenceRecord& a, const SequenceRecord& b);

private:
    int terminalIndex(bool nTerminal) const;

    const MassTable& table_;
    SequenceRecord& record_;
    SequenceRecord original_;
    std::string allowed_;
    EditorMassMode massMode_ = EditorMassMode::Neutral;
    bool cut_ = false;
    bool textModified_ = false;
};

}  // namespace korva
