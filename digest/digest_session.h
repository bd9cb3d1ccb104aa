#pragma once
// One digest as the peptide window and `korva digest` both make it, without either of them: the request, the
// environment it is computed in (tables and settings, handed in, never read from globals), the steps in their
// order (sites, peptides, terminal groups, then what a list shows: the low-mass filter, the sort) and what comes
// out besides the peptides: the disulfide-linked peptides and the notices a window shows in boxes and a command
// writes to stderr.
//
//     record or sequence --sites--> fragments --missed cleavages--> peptides --terminal groups--> peptides
//          --low mass, sort, reverse--> the list shown;   peptides + the record's bonds --> linked peptides
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sequence_record.h"
#include "digest/cleavage_rules.h"
#include "digest/digest_request.h"
#include "digest/peptide_list.h"
#include "digest/peptide_view.h"
#include "platform/message_sink.h"

namespace korva {

constexpr std::string_view kLinkedPeptidesNeedSsMessage =
    "Linked peptides can only be calculated when in the \"SS\" state";
constexpr std::string_view kLinkedPeptidesTitle = "Linked peptide information (non-overlapping peptides only):";
constexpr std::string_view kLinkedPeptidesHeading = "  #  Linked peptides   Mass (MH+)";

// What a digest command of a sequence window asks for, by the code the window is handed: 0 the digest of an
// imported peptide list, 1 the cleavage dialog at its enzyme page, 2 at its page of other cleavages, 3 the manual
// digest the dialog asked for, at the sites picked since, 40..49 the quick preset of enzyme row 1..10. Anything
// else asks for nothing.
struct DigestCommand {
    enum class Kind { None, ImportedList, EnzymeDialog, OtherDialog, ManualPicked, Preset };
    Kind kind = Kind::None;
    int presetRow = 0;   // 1..10 with Kind::Preset
};
DigestCommand DigestCommandOf(int code);

// Terminal groups put in place of the free ones (H and OH) on every peptide not at a terminus of the sequence,
// and with `all` on those too. A group left empty stays what each peptide carries.
struct TerminalChoice {
    std::optional<MassTriple> nTerminal;
    std::optional<MassTriple> cTerminal;
    bool all = false;
    bool any() const { return nTerminal || cTerminal; }
};
// The choice of a request: both groups with option bit 16 (the unchosen one is the free group the dialog shows),
// bit 32 for `all`; none without bit 16.
TerminalChoice TerminalChoiceOf(const DigestRequest& request);

// What a list shows of a digest, applied in this order: peptides whose average mass is at or below `hideBelow`
// left out, a stable sort (PeptideSortOrder), then the reverse.
struct PeptideArrangement {
    std::optional<double> hideBelow;
    int sort = -1;
    bool reverse = false;
    bool changesRows() const { return hideBelow || sort >= 0 || reverse; }
};
void ArrangePeptides(std::vector<PeptideRecord>& peptides, const PeptideArrangement& arrangement, std::string_view residues);

// A message of a digest with its weight: an error box in a window, a line on stderr from a command.
struct DigestNotice {
    MessageKind severity = MessageKind::Error;
    std::string text;
};

// The disulfide bonds of a record: its cross-links with both ends set.
std::vector<std::pair<int, int>> RecordBonds(const SequenceRecord& record);

// Linked peptides are worked out only in the "SS" state (the table's cysteines oxidised): with reduced cysteines
// the sums would be two hydrogens off for every bond. `computed` false says so.
struct LinkedPeptideResult {
    bool computed = false;
    std::vector<LinkedPeptides> groups;
};

class DigestSession {
public:
    // The environment's tables must outlive the session.
    DigestSession(const DigestEnvironment& environment, DigestRequest request);
    // A digest of sequences of any length, without the peptide limit of a record: the rule, its product and the
    // parameters as given. `terminals` replaces those of the request.
    DigestSession(const DigestEnvironment& environment, std::string enzymeName, CleavageSpecificity specificity,
                  const DigestParameters& parameters, TerminalChoice terminals);

    const DigestRequest& request() const { return request_; }
    const DigestEnvironment& environment() const { return environment_; }
    const TerminalChoice& terminals() const { return terminals_; }
    // New tables or settings (a mass file or the cysteine state changed): the next digest uses them.
    void setEnvironment(const DigestEnvironment& environment);

    // A record's digest: the site search of the request writes record.cleavageList (a manual request takes the
    // list as it stands), the missed cleavages are lowered until at most 4000 peptides result, the peptides are
    // made and the chosen terminal groups put on. Its messages are in `errors`, not shown.
    RecordDigest digestRecord(SequenceRecord& record) const;
    // A sequence of any length: the sites of the session's rule (a modified residue starts no cut with
    // kNoCleaveIfModified), every missed cleavage asked for, the peptides appended to `out` and their terminal
    // groups replaced, the peptide starting at `activeStart` taken for the one at the sequence's N-terminus.
    // Returns the number of fragments.
    int digestSequence(const DigestSequence& sequence, PeptideList& out, int activeStart = 1);

    // The values of `peptides` (masses, pI, charge, retention, hydrophobicity, composition) worked out again with
    // the session's environment; their order, numbers and removed partials stay, matched by range.
    void refreshValues(const SequenceRecord& record, std::vector<PeptideRecord>& peptides) const;

    // The peptides of the first pass (numbers up to `fragments`) joined by `bonds`.
    LinkedPeptideResult linkedPeptides(std::span<const PeptideRecord> peptides, int fragments,
                                       std::span<const std::pair<int, int>> bonds, MassType type) const;
    // What the peptide window shows under its list for a record with cross-links: the title, the heading and
    // a line per group, or kLinkedPeptidesNeedSsMessage; nothing for a record without cross-links.
    std::vector<std::string> linkedPeptideLines(const SequenceRecord& record, std::span<const PeptideRecord> peptides,
                                                int fragments, MassType type) const;

    // The info lines of a digest of this request (enzyme, rule, missed cleavages; the option bits).
    std::vector<std::string> infoLines(const RecordDigest& digest) const { return DigestInfoLines(request_, digest); }
    // The errors of a record's digest as notices.
    static std::vector<DigestNotice> NoticesOf(const RecordDigest& digest);

private:
    void replaceTerminals(std::vector<PeptideRecord>& peptides, const DigestSequence& sequence, int activeStart) const;

    DigestEnvironment environment_;
    DigestRequest request_;
    TerminalChoice terminals_;
    std::optional<CleavageSpecificity> specificity_;   // the sequence path's compiled rule
    std::optional<DigestParameters> parameters_;
    std::optional<PeptideListBuilder> builder_;
    std::vector<int32_t> sites_;
};

}  // namespace korva
