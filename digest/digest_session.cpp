/*
 * Runs one digest for a window or a command from a request and an environment that are passed in.
 * A session made from a request digests records through DigestRecord and then puts the chosen
 * terminal groups on; a session made from a compiled rule and parameters digests sequences of any
 * length, building its rule, parameters and peptide builder lazily on the first call and reusing
 * them until setEnvironment drops the builder. Free functions map window command codes, derive the
 * terminal choice, arrange a shown list and collect a record's bonds for the linked-peptide lines.
 */
#include "digest/digest_session.h"

#include <algorithm>
#include <map>

#include "core/mass_table.h"

namespace korva {

namespace {

constexpr int kFirstQuickPreset = 40;
constexpr int kLastQuickPreset = 49;

}  // namespace

// Example: code 43 gives Preset with presetRow 43 - 40 + 1 = 4; unknown codes return Kind::None
// with presetRow 0.
DigestCommand DigestCommandOf(int code) {
    if (code == 0) return {DigestCommand::Kind::ImportedList, 0};
    if (code == 1) return {DigestCommand::Kind::EnzymeDialog, 0};
    if (code == 2) return {DigestCommand::Kind::OtherDialog, 0};
    if (code == kManualPickedCommand) return {DigestCommand::Kind::ManualPicked, 0};
    if (code >= kFirstQuickPreset && code <= kLastQuickPreset) return {DigestCommand::Kind::Preset, code - kFirstQuickPreset + 1};
    return {};
}

// Without kTerminalsModified both groups stay empty, so any() is false and no peptide gets new
// groups.
TerminalChoice TerminalChoiceOf(const DigestRequest& request) {
    TerminalChoice choice;
    if (!(request.options & kTerminalsModified)) return choice;
    choice.nTerminal = request.nTerminal.mass;
    choice.cTerminal = request.cTerminal.mass;
    choice.all = request.options & kModifyProteinTermini;
    return choice;
}

// The filter runs before the sort, and the reverse after it, so reverse with a sort gives the
// descending order of the rows left.
void ArrangePeptides(std::vector<PeptideRecord>& peptides, const PeptideArrangement& arrangement, std::string_view residues) {
    if (arrangement.hideBelow)
        std::erase_if(peptides, [&](const PeptideRecord& p) { return HiddenByLowMass(p, *arrangement.hideBelow); });
    if (arrangement.sort >= 0) SortPeptides(peptides, arrangement.sort, residues);
    if (arrangement.reverse) std::reverse(peptides.begin(), peptides.end());
}

// Walks linkFirst's length, so linkSecond must be at least as long; a bond with either end zero is
// skipped.
std::vector<std::pair<int, int>> RecordBonds(const SequenceRecord& record) {
    std::vector<std::pair<int, int>> bonds;
    for (size_t k = 0; k < record.linkFirst.size(); ++k)
        if (record.linkFirst[k] && record.linkSecond[k]) bonds.emplace_back(record.linkFirst[k], record.linkSecond[k]);
    return bonds;
}

// terminals_ is declared after request_, so it is initialised from the already moved-in request.
DigestSession::DigestSession(const DigestEnvironment& environment, DigestRequest request)
    : environment_(environment), request_(std::move(request)), terminals_(TerminalChoiceOf(request_)) {}

// The rule and parameters given here are used as they are; request_ is filled only so request()
// and infoLines describe this digest, and its mass limits keep their defaults.
DigestSession::DigestSession(const DigestEnvironment& environment, std::string enzymeName, CleavageSpecificity specificity,
                             const DigestParameters& parameters, TerminalChoice terminals)
    : environment_(environment), terminals_(std::move(terminals)), specificity_(std::move(specificity)),
      parameters_(parameters) {
    request_.enzymeName = std::move(enzymeName);
    request_.specificity = specificity_->text();
    request_.partials = static_cast<int16_t>(std::clamp(parameters.partials, 0, 0x7FFF));
    request_.options = parameters.options;
    request_.noCleaveIfModified = parameters.options & kNoCleaveIfModified;
}

// Only the builder is dropped; the compiled rule and parameters stay for the next digestSequence.
void DigestSession::setEnvironment(const DigestEnvironment& environment) {
    environment_ = environment;
    builder_.reset();
}

RecordDigest DigestSession::digestRecord(SequenceRecord& record) const {
    RecordDigest digest = DigestRecord(record, request_, environment_);
    // Terminal groups are swapped only with a table, since replaceTerminals reads the free groups
    // from it.
    if (terminals_.any() && environment_.table) {
        DigestSequence sequence;
        sequence.residues = record.sequence();
        sequence.nTerminus = record.nTerminus.mass;
        sequence.cTerminus = record.cTerminus.mass;
        replaceTerminals(digest.peptides.peptides, sequence, record.activeStart);
    }
    return digest;
}

int DigestSession::digestSequence(const DigestSequence& sequence, PeptideList& out, int activeStart) {
    if (!environment_.table) return 0;
    // First call only: later calls reuse the compiled rule, the parameters and the builder, and
    // sites_ is overwritten each time.
    if (!specificity_) specificity_.emplace(request_.specificity, AllResidues(*environment_.table));
    if (!parameters_) {
        DigestParameters parameters;
        parameters.partials = request_.partials;
        parameters.options = request_.options;
        parameters.lowMass = request_.lowMass;
        parameters.highMass = request_.highMass;
        parameters.cnbr = CnbrProductOf(request_.enzymeName);
        parameters_ = parameters;
    }
    if (!builder_) builder_.emplace(environment_, *parameters_);
    // No limit on this path: a rule that is no rule was refused before the first sequence.
    specificity_->findSites(sequence.residues, sites_, sequence.attributes, parameters_->options & kNoCleaveIfModified);
    // Remembers where this call's peptides begin, so only they get new terminal groups and
    // peptides already in `out` stay as they were.
    const size_t first = out.peptides.size();
    const int fragments = builder_->build(sequence, sites_, out);
    if (terminals_.any()) {
        std::vector<PeptideRecord> made(out.peptides.begin() + static_cast<std::ptrdiff_t>(first), out.peptides.end());
        replaceTerminals(made, sequence, activeStart);
        std::copy(made.begin(), made.end(), out.peptides.begin() + static_cast<std::ptrdiff_t>(first));
    }
    return fragments;
}

void DigestSession::replaceTerminals(std::vector<PeptideRecord>& peptides, const DigestSequence& sequence,
                                     int activeStart) const {
    TerminalReplacement r;
    // The free groups are entry 0 of the table's terminal lists; callers check that the table
    // exists.
    r.freeN = environment_.table->terminals.nTerminal[0].mass;
    r.freeC = environment_.table->terminals.cTerminal[0].mass;
    r.chosenN = terminals_.nTerminal.value_or(r.freeN);
    r.chosenC = terminals_.cTerminal.value_or(r.freeC);
    // A group left unchosen stays what each peptide carries.
    r.ownN = terminals_.nTerminal ? sequence.nTerminus : r.freeN;
    r.ownC = terminals_.cTerminal ? sequence.cTerminus : r.freeC;
    r.firstResidue = activeStart;
    // With firstResidue = activeStart and lastResidue = the sequence length, a peptide starting at
    // activeStart or ending at the last residue counts as terminal.
    r.lastResidue = static_cast<int>(sequence.residues.size());
    r.all = terminals_.all;
    ReplaceTerminalGroups(peptides, r);
}

void DigestSession::refreshValues(const SequenceRecord& record, std::vector<PeptideRecord>& peptides) const {
    // The digest runs on a copy because it writes the record's cleavage list; the caller's record
    // stays unchanged.
    SequenceRecord scratch = record;
    const RecordDigest fresh = digestRecord(scratch);
    std::map<std::pair<int, int>, const PeptideRecord*> byRange;
    // emplace keeps the first peptide of a repeated range; peptides whose range is not found keep
    // their old values.
    for (const PeptideRecord& p : fresh.peptides.peptides) byRange.emplace(std::pair{p.start, p.end}, &p);
    for (PeptideRecord& p : peptides) {
        const auto found = byRange.find({p.start, p.end});
        if (found == byRange.end()) continue;
        const PeptideRecord& value = *found->second;
        p.mass = value.mass;
        p.pI = value.pI;
        p.charge = value.charge;
        p.retention = value.retention;
        p.retentionIndex = value.retentionIndex;
        p.hydrophobicity = value.hydrophobicity;
        p.composition = value.composition;
    }
}

LinkedPeptideResult DigestSession::linkedPeptides(std::span<const PeptideRecord> peptides, int fragments,
                                                  std::span<const std::pair<int, int>> bonds, MassType type) const {
    LinkedPeptideResult result;
    // Nothing is computed without a table or when CysState is not 0; `computed` stays false.
    if (!environment_.table || CysState(*environment_.table) != 0) return result;
    result.computed = true;
    result.groups = LinkPeptides(peptides, fragments, bonds, type);
    return result;
}

std::vector<std::string> DigestSession::linkedPeptideLines(const SequenceRecord& record,
                                                           std::span<const PeptideRecord> peptides, int fragments,
                                                           MassType type) const {
    std::vector<std::string> lines;
    if (!(record.contentFlags & kHasCrossLinks)) return lines;
    const LinkedPeptideResult linked = linkedPeptides(peptides, fragments, RecordBonds(record), type);
    if (!linked.computed) {
        lines.emplace_back(kLinkedPeptidesNeedSsMessage);
        return lines;
    }
    lines.emplace_back(kLinkedPeptidesTitle);
    lines.emplace_back(kLinkedPeptidesHeading);
    for (size_t g = 0; g < linked.groups.size(); ++g)
        lines.push_back(LinkedPeptideLine(static_cast<int>(g) + 1, linked.groups[g]));
    return lines;
}

std::vector<DigestNotice> DigestSession::NoticesOf(const RecordDigest& digest) {
    std::vector<DigestNotice> notices;
    // Every error becomes an Error notice, in the order the digest collected them.
    for (const std::string& error : digest.errors) notices.push_back({MessageKind::Error, error});
    return notices;
}

}  // namespace korva
