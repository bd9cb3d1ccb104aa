// korva digest: the peptides an enzyme or a reagent cuts sequences into, with missed cleavages, a mass window,
// modifications and the columns of a peptide list. Sequences of any length: a FastA entry is digested whole.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/enzyme_option.h"
#include "app/korva/modification_options.h"
#include "app/korva/sequence_input.h"
#include "app/korva/terminal_option.h"
#include "core/mass_table.h"
#include "core/modification_apply.h"
#include "core/modification_table.h"
#include "core/settings.h"
#include "digest/cleavage_rules.h"
#include "digest/digest_request.h"
#include "digest/digest_session.h"
#include "digest/enzyme_list.h"
#include "digest/peptide_list.h"
#include "digest/peptide_view.h"
#include "digest/retention_model.h"
#include "platform/file_util.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// Digits after the point for every mass cell written by appendFixed: the average, monoisotopic and
// m/z columns, and the MH+ cells of the linked and partial rows.
constexpr int kMassDecimals = 5;
constexpr int kPIDecimals = 2;
constexpr int kChargeDecimals = 2;
constexpr int kMinuteDecimals = 2;
// Highest charge that --charges accepts and that an "mzN" name in --columns may carry; both
// readers reject anything outside 1..kMaxCharge.
constexpr int kMaxCharge = 100;
// Used when --charges is absent, so the default column set holds mz1, mz2 and mz3.
constexpr std::string_view kDefaultCharges = "1,2,3";
// 1 MiB: once the text buffer grows past this after a peptide row or after an entry's view rows,
// it is written to the output stream and emptied, so memory stays bounded on large inputs.
constexpr size_t kFlushSize = 1 << 20;
// The peptides of one entry are held together (the sort and the views need them all); past this many an entry is
// refused rather than let memory grow with --missed (about 180 bytes a peptide).
constexpr uint64_t kMaxPeptidesPerEntry = 2'000'000;

// One kind per cell a peptide row can carry; Mz is the only kind not named in kColumnNames,
// because readColumns makes one Mz column per charge.
enum class Column { Protein, Number, Start, End, Missed, Sequence, Integer, Average, Mono, Mz, PI, Charge, Retention, Hydrophobicity };

// A column as printed: `name` is both the header text and what --columns matches without regard to
// case.
struct ColumnSpec {
    Column kind;
    int charge = 0;   // of an m/z column
    std::string name;
};

// The default column order; readColumns slips the m/z columns in just before pI, so with the
// default charges the order runs ... monoisotopic, mz1, mz2, mz3, pI ... The array size must equal
// the number of pairs.
constexpr std::array<std::pair<std::string_view, Column>, 13> kColumnNames = {{
    {"protein", Column::Protein}, {"number", Column::Number}, {"start", Column::Start}, {"end", Column::End},
    {"missed", Column::Missed}, {"sequence", Column::Sequence}, {"integer", Column::Integer},
    {"average", Column::Average}, {"monoisotopic", Column::Mono}, {"pI", Column::PI}, {"charge", Column::Charge},
    {"retention", Column::Retention}, {"hydrophobicity", Column::Hydrophobicity},
}};

// Splits on every comma and trims blanks from both ends of each item, keeping empty items: " 2 ,
// 3" gives "2" and "3", "1,,2" gives "1", "" and "2", and an empty text gives a single empty item.
std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> items;
    size_t start = 0;
    // `<=` so that the item after the last comma is read too, even when it is empty; each pass
    // moves `start` one past the comma, which ends the loop after the last item.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string item(text.substr(start, comma - start));
        item.erase(0, item.find_first_not_of(' '));
        // When the item is all blanks, find_last_not_of gives npos and npos + 1 wraps to 0, so the
        // erase empties it.
        item.erase(item.find_last_not_of(' ') + 1);
        items.push_back(item);
        start = comma + 1;
    }
    return items;
}

// Charges for the m/z columns, in the order given and without repeats: "3,1,3" gives {3, 1}. Any
// item that is not an integer in 1..kMaxCharge rejects the whole option.
std::vector<int> readCharges(const Invocation& call) {
    const std::string text = call.option("--charges").value_or(std::string(kDefaultCharges));
    std::vector<int> charges;
    for (const std::string& item : splitList(text)) {
        const std::optional<long long> z = parseInteger(item);
        if (!z || *z < 1 || *z > kMaxCharge)
            throw UsageError("--charges takes charges from 1 to 100 separated by commas, not \"" + cp1252ToUtf8(text) + "\"");
        // A repeated charge is dropped, so no two m/z columns of the default set share a name.
        if (std::find(charges.begin(), charges.end(), *z) == charges.end()) charges.push_back(static_cast<int>(*z));
    }
    return charges;
}

// Builds the full column list first, then keeps the --columns selection in the order the user gave
// it; a name may be asked for twice and is then printed twice. Without --columns every column is
// printed.
std::vector<ColumnSpec> readColumns(const Invocation& call, const std::vector<int>& charges) {
    std::vector<ColumnSpec> all;
    for (const auto& [name, kind] : kColumnNames) {
        // The m/z columns go right before pI, one per charge in --charges order.
        if (kind == Column::PI)
            for (int z : charges) all.push_back({Column::Mz, z, "mz" + std::to_string(z)});
        all.push_back({kind, 0, std::string(name)});
    }
    const std::optional<std::string> wanted = call.option("--columns");
    if (!wanted) return all;
    std::vector<ColumnSpec> chosen;
    for (const std::string& item : splitList(*wanted)) {
        auto it = std::find_if(all.begin(), all.end(), [&](const ColumnSpec& c) { return equalsNoCase(c.name, item); });
        if (it == all.end()) {
            // An m/z column of a charge --charges did not list is still a column one can ask for.
            const std::optional<long long> z = item.size() > 2 && equalsNoCase(item.substr(0, 2), "mz")
                                                   ? parseInteger(item.substr(2)) : std::nullopt;
            if (!z || *z < 1 || *z > kMaxCharge) {
                std::string names;
                // The error lists every column the current --charges offers, comma-joined, to show
                // what may be asked for.
                for (const ColumnSpec& c : all) names += (names.empty() ? "" : ",") + c.name;
                throw UsageError("--columns: no column \"" + cp1252ToUtf8(item) + "\" (columns: " + names + ")");
            }
            chosen.push_back({Column::Mz, static_cast<int>(*z), "mz" + std::to_string(*z)});
            continue;
        }
        chosen.push_back(*it);
    }
    return chosen;
}

struct MassRange {
    double low = 0;
    double high = 0;
};

// Parses "LOW-HIGH" in Da; the search for the dash starts at the second character so that a
// leading minus belongs to LOW: "-5-10" gives -5 and 10, "500-2000" gives 500 and 2000. LOW equal
// to HIGH is accepted; a missing dash, a non-number, an infinite or NaN bound, or LOW above HIGH
// is a usage error.
std::optional<MassRange> readMassRange(const Invocation& call) {
    const std::optional<std::string> text = call.option("--mass-range");
    if (!text) return std::nullopt;
    const size_t dash = text->find('-', 1);
    const std::optional<double> low = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(0, dash));
    const std::optional<double> high = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(dash + 1));
    if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high) || *low > *high)
        throw UsageError("--mass-range takes LOW-HIGH in Da (500-2000), not \"" + cp1252ToUtf8(*text) + "\"");
    return MassRange{*low, *high};
}

// Modifications as a digest of any length takes them: one per residue at most, in arrays beside the residues.
class ModificationArrays {
public:
    // Must run before any put for a sequence: it sizes the three arrays to the residue count,
    // zeroes them and marks the set unused, so nothing carries over from the previous entry.
    void reset(size_t length) {
        used_ = false;
        attributes_.assign(length, 0);
        mass_.assign(length, MassTriple{});
        pK_.assign(length, 0.0);
    }
    // Index is 0-based and must be below the length given to reset. A later put at the same index
    // overwrites an earlier one, which is what lets add rank its sources.
    void put(size_t index, const GroupSlot& slot) {
        used_ = true;
        attributes_[index] = kModifiedBit;
        mass_[index] = slot.mass;
        // The integer mass of the modification is stored rounded half to even, so 2.5 becomes 2
        // and 3.5 becomes 4.
        mass_[index][kIntegerMass] = static_cast<double>(roundHalfEven(slot.mass[kIntegerMass]));
        // Only a charge sign of +1 or -1 gives a signed pK (sign -1 with pK 4.5 stores -4.5); any
        // other sign stores 0.
        pK_[index] = (slot.chargeSign == 1 || slot.chargeSign == -1) ? slot.chargeSign * slot.chargePK : 0.0;
    }
    // Copies the arrays into the sequence only after at least one put; a reset with no put leaves
    // the sequence unmodified.
    void attach(DigestSequence& sequence) const {
        if (!used_) return;
        sequence.attributes = attributes_;
        sequence.modificationMass = mass_;
        sequence.modificationPK = pK_;
    }
    bool used() const { return used_; }
    // False for every index while nothing was put, so callers need not check used() first.
    bool modified(size_t index) const { return used_ && attributes_[index]; }
    const MassTriple& mass(size_t index) const { return mass_[index]; }

private:
    bool used_ = false;
    std::vector<uint8_t> attributes_;
    std::vector<MassTriple> mass_;
    std::vector<double> pK_;
};

// One --mod request: a 1-based residue position and a modification name matched without regard to
// case.
struct ModRequest {
    int position = 0;
    std::string name;
};

// What the peptide window does to a list before showing it, asked for on the command line.
struct ViewOptions {
    // Set by --layout; element 0 being 0 is how readViewOptions recognises letters that named no
    // column.
    std::optional<std::array<int, kPeptideColumnSlots>> layout;   // rows as the window copies them
    // -1 keeps the digest's own order; otherwise the index of the --sort name in kSortNames.
    int sort = -1;
    bool reverse = false;
    std::optional<double> hideBelow;
    std::optional<GroupSlot> nTerminal;   // bit 16: these groups on every peptide not at a sequence terminus
    std::optional<GroupSlot> cTerminal;
    bool terminalsAll = false;            // bit 32: and on the sequence's termini too
    bool linked = false;
    // 0 means no --partials; readViewOptions only stores numbers of at least 1.
    int partialsOf = 0;                   // the partial-modification pane of this peptide number
    std::optional<std::string> coverage;

    // The session's steps of these options.
    TerminalChoice terminals() const {
        // Hands the session only the masses of the chosen terminal groups, plus whether they also
        // go on the sequence's own termini.
        return {nTerminal ? std::optional<MassTriple>(nTerminal->mass) : std::nullopt,
                cTerminal ? std::optional<MassTriple>(cTerminal->mass) : std::nullopt, terminalsAll};
    }
    PeptideArrangement arrangement() const { return {hideBelow, sort, reverse}; }
    // These three views print their own rows in place of the column table; readViewOptions allows
    // at most one, and runDigest refuses them with JSON.
    bool replacesOutput() const { return layout || linked || partialsOf > 0; }
};

// The position of a name here is the sort code stored in ViewOptions::sort, so the order of this
// array is part of its meaning.
constexpr std::array<std::string_view, 8> kSortNames = {"num", "mass", "hplc", "bb", "charge", "pi", "sequence", "start"};

// Reads the view options and checks their combinations; --sort, --reverse, --hide-below, the
// terminal groups and --coverage combine freely with each other and with any output form.
ViewOptions readViewOptions(const Invocation& call, const MassTable& table) {
    ViewOptions view;
    if (const auto layout = call.option("--layout")) {
        view.layout = ParsePeptideColumns(*layout);
        // The layout parser gives 0 in the first slot when the letters named no column.
        if ((*view.layout)[0] == 0)
            throw UsageError("--layout takes column letters A-S (\"EAFI\"), not \"" + cp1252ToUtf8(*layout) + "\"");
    }
    if (const auto sort = call.option("--sort")) {
        const auto it = std::find_if(kSortNames.begin(), kSortNames.end(), [&](std::string_view n) { return equalsNoCase(n, *sort); });
        if (it == kSortNames.end())
            throw UsageError("--sort takes num, mass, hplc, bb, charge, pi, sequence or start, not \"" + cp1252ToUtf8(*sort) + "\"");
        // The distance from the array start is the sort code, "num" being 0 and "start" 7.
        view.sort = static_cast<int>(it - kSortNames.begin());
    }
    view.reverse = call.flag("--reverse");
    if (const auto below = call.option("--hide-below")) {
        const std::optional<double> mass = parseDouble(*below);
        if (!mass || !std::isfinite(*mass)) throw UsageError("--hide-below takes a mass in Da, not \"" + cp1252ToUtf8(*below) + "\"");
        view.hideBelow = *mass;
    }
    view.nTerminal = terminalOption(call, "--nterm", table, table.terminals.nTerminal);
    view.cTerminal = terminalOption(call, "--cterm", table, table.terminals.cTerminal);
    view.terminalsAll = call.flag("--terminals-all");
    // --terminals-all only widens where the chosen groups go, so it needs at least one of them.
    if (view.terminalsAll && !view.nTerminal && !view.cTerminal)
        throw UsageError("--terminals-all goes with --nterm or --cterm");
    view.linked = call.flag("--linked");
    if (const auto partials = call.option("--partials")) {
        const std::optional<long long> n = parseInteger(*partials);
        // The upper bound keeps the cast to int exact.
        if (!n || *n < 1 || *n > INT32_MAX) throw UsageError("--partials takes a peptide number, not \"" + cp1252ToUtf8(*partials) + "\"");
        view.partialsOf = static_cast<int>(*n);
    }
    view.coverage = call.pathOption("--coverage");
    // Counts the output forms asked for; two or more is a usage error.
    if ((view.layout ? 1 : 0) + (view.linked ? 1 : 0) + (view.partialsOf ? 1 : 0) > 1)
        throw UsageError("give at most one of --layout, --linked and --partials");
    return view;
}

// The output state of one digest command across all its sequences: constructed once (which writes
// the header into the buffer), fed each sequence through add, and closed with finish, which
// commits the coverage file and writes what is left.
class DigestRun {
public:
    // Members are built in declaration order, not in this list's order: view_ is declared before
    // session_ and arrangement_, which read it here, and columns_ before row_, which takes its
    // size, so those declarations must keep their relative order.
    DigestRun(Invocation& call, const MassTable& table, const std::string& enzymeName, const CleavageSpecificity& specificity,
              const DigestParameters& parameters, std::vector<ColumnSpec> columns, std::vector<ModRequest> mods,
              std::vector<const ModificationEntry*> fixed, ViewOptions view)
        : view_(std::move(view)), call_(call), table_(table), specificity_(specificity), missed_(parameters.partials),
          session_(environmentFor(table), enzymeName, specificity, parameters, view_.terminals()),
          arrangement_(view_.arrangement()), columns_(std::move(columns)), mods_(std::move(mods)),
          fixed_(std::move(fixed)), row_(columns_.size(), std::string()) {
        // Layout, linked and partial rows show monoisotopic masses, and their MH+ adds the mass
        // table's proton.
        display_.massType = kMonoMass;
        display_.decimals = 6;
        display_.proton = table_.elements.protonMass;
        display_.addMass = globalSettings().peptide.addMass;
        if (view_.layout) {
            // The layout header is the window's own header line with a protein column in front.
            buffer_ += "protein\t" + viewHeader();
        } else if (view_.linked) {
            buffer_ += "protein\tgroup\tpeptides\tmh\tmh2\tmh3\n";
        } else if (view_.partialsOf) {
            buffer_ += "protein\tform\tmh\tmodifications\n";
        } else if (call.json()) {
            json_.emplace(names(columns_), call.out(), true);
        } else {
            // The TSV header: column names joined by tabs.
            for (size_t i = 0; i < columns_.size(); ++i) (buffer_ += i ? "\t" : "") += columns_[i].name;
            buffer_ += '\n';
        }
        // Remembered so that finish can tell whether the buffer holds anything beyond the header.
        headerSize_ = buffer_.size();
        if (view_.coverage) {
            // The coverage file is only written on commit in finish; a writer that cannot be
            // opened stops the run before any sequence is read.
            coverageFile_ = std::make_unique<AtomicFileWriter>(*view_.coverage);
            if (!coverageFile_->ok()) throw InputError("--coverage: " + coverageFile_->result().error);
        }
        // One flag per byte value: whether the mass table has a formula for it. The chain
        // separator counts as weighable so that it never shows up in the missing-formula warning.
        for (int code = 0; code < 256; ++code) weighable_[code] = table_.hasFormula(static_cast<char>(code));
        weighable_[static_cast<uint8_t>(kChainSeparator)] = true;
        proton_ = table_.elements.protonMass;
    }

    // Residues alone (an argument, a FastA entry of any length); `record` adds its own modifications and termini.
    void add(std::string_view name, std::string_view label, std::string_view residues, const SequenceRecord* record) {
        // Default termini come from the mass table's first terminal groups; a record replaces them
        // with its own.
        DigestSequence sequence;
        sequence.residues = residues;
        sequence.nTerminus = table_.terminals.nTerminal[0].mass;
        sequence.cTerminus = table_.terminals.cTerminal[0].mass;
        // Arrays are reset only when some source of modifications exists, so a plain digest never
        // touches them.
        const bool anyMods = !mods_.empty() || !fixed_.empty() || (record && (record->contentFlags & kHasModifications));
        if (anyMods) arrays_.reset(residues.size());
        // Sources of modifications are put in rising priority, because a later put overwrites: the
        // record's own slots, then --fixed, then --mod, so a --mod replaces a fixed one on its
        // residue.
        if (record) {
            sequence.nTerminus = record->nTerminus.mass;
            sequence.cTerminus = record->cTerminus.mass;
            sequence.crossLinks = record->contentFlags & kHasCrossLinks;
            if (record->contentFlags & kHasModifications)
                for (int k = kMaxModifications - 1; k >= 0; --k) {   // the first slot of a position wins
                    const GroupSlot& slot = record->modifications[k];
                    // Record slots outside 1..length are skipped rather than indexed.
                    if (slot.position >= 1 && static_cast<size_t>(slot.position) <= residues.size())
                        arrays_.put(static_cast<size_t>(slot.position - 1), slot);
                }
        }
        // Every residue a fixed modification may sit on gets it; when two --fixed entries fit the
        // same residue, the later one on the command line wins.
        for (const ModificationEntry* entry : fixed_)
            for (size_t i = 0; i < residues.size(); ++i)
                if (ModificationFitsResidue(*entry, residues, static_cast<int>(i + 1)))
                    arrays_.put(i, ModificationSlot(*entry, static_cast<int>(i + 1)));
        for (const ModRequest& mod : mods_) {
            const std::string what = "--mod " + cp1252ToUtf8(mod.name) + " at " + std::to_string(mod.position);
            // A position past the end warns and returns before the digest, so this sequence gives
            // no peptides and the run ends with exit code 1.
            if (static_cast<size_t>(mod.position) > residues.size())
                return warn(label, what + ": the sequence has " + std::to_string(residues.size()) + " residues; no peptides");
            const ModificationEntry* fitting = nullptr;
            const ModificationTable& table = globalModificationTable();
            // The first table entry whose name matches and which fits the residue at that position
            // is taken, so a name listed for several residues finds the one that fits.
            for (int e = 0; e < table.count && !fitting; ++e)
                if (equalsNoCase(table.entries[e].name, mod.name) &&
                    ModificationFitsResidue(table.entries[e], residues, mod.position))
                    fitting = &table.entries[e];
            // No entry fits: warns with the residue letter found there and gives no peptides for
            // this sequence.
            if (!fitting)
                return warn(label, what + ": does not sit on " + cp1252ToUtf8(std::string(1, residues[mod.position - 1])) +
                                       " there; no peptides");
            arrays_.put(static_cast<size_t>(mod.position - 1), ModificationSlot(*fitting, mod.position));
        }
        if (anyMods) arrays_.attach(sequence);

        peptides_.clear();
        // Fragments (cuts and chain breaks, plus one) with up to `missed` neighbours each: what the list can hold.
        specificity_.findSites(residues, sites_);
        // Fragments are cleavage sites plus chain separators plus one; each fragment can start at
        // most missed + 1 peptides. Example: 40 sites, one separator and --missed 2 give 42
        // fragments and a bound of 126.
        const auto fragments = static_cast<uint64_t>(sites_.size() + std::count(residues.begin(), residues.end(), kChainSeparator) + 1);
        // A negative missed count is taken as 0 for the bound.
        const auto missed = static_cast<uint64_t>(std::max(0, missed_));
        const uint64_t bound = fragments * (missed + 1);
        if (bound > kMaxPeptidesPerEntry)
            return warn(label, "up to " + std::to_string(bound) + " peptides (" + std::to_string(fragments) + " fragments, " +
                                   std::to_string(missed) + " missed cleavages), more than the " +
                                   std::to_string(kMaxPeptidesPerEntry) +
                                   " an entry may give; no peptides. Lower --missed or give the entry in parts");
        // The returned count is passed on to linkedRows; a record's activeStart sets where
        // numbering of residues starts, 1 otherwise.
        const int made = session_.digestSequence(sequence, peptides_, record ? record->activeStart : 1);
        // Arranged before coverage and output, so the coverage map and every output form see the
        // list after sorting, reversing and hiding.
        if (arrangement_.changesRows()) ArrangePeptides(peptides_.peptides, arrangement_, residues);
        if (view_.coverage) coverage(name, residues);
        // The view forms print their own rows and skip the missing-formula check below; the buffer
        // is flushed once per entry here, not per row.
        if (view_.replacesOutput()) {
            nameText_ = tsvText(name);
            if (view_.layout) layoutRows(residues);
            else if (view_.linked) linkedRows(label, record, made);
            else partialRows(residues);
            if (buffer_.size() > kFlushSize) flush();
            return;
        }

        // Each byte without a formula is listed once, in order of first appearance: "MXBX" with no
        // formula for X or B gives "X, B".
        std::string missing;
        std::array<bool, 256> seen{};
        for (char c : residues) {
            const auto code = static_cast<uint8_t>(c);
            if (weighable_[code] || seen[code]) continue;
            seen[code] = true;
            missing += missing.empty() ? "" : ", ";
            missing += c;
        }
        // Rows are still printed, with nan in their mass cells, but the warning makes the run end
        // with exit code 1.
        if (!missing.empty()) warn(label, "no mass-table formula for " + missing + "; nan masses for its peptides");
        // JSON rows take the raw name and letters; the table writer does its own escaping.
        if (json_) {
            for (const PeptideRecord& peptide : peptides_.peptides) addRow(name, residues, peptide, !missing.empty());
            return;
        }
        // The protein's cells are made once for all its peptides; residues need converting only when they
        // are not plain ASCII letters.
        nameText_ = tsvText(name);
        // Tabs, line breaks and non-ASCII bytes need tsvText; anything else can be copied into the
        // cell as it is.
        plainResidues_ = std::all_of(residues.begin(), residues.end(), [](char c) {
            return static_cast<uint8_t>(c) < 0x80 && c != '\t' && c != '\r' && c != '\n';
        });
        for (const PeptideRecord& peptide : peptides_.peptides) {
            appendLine(residues, peptide, !missing.empty());
            if (buffer_.size() > kFlushSize) flush();
        }
    }

    // Whether any sequence warned; runDigest turns this into exit code 1.
    bool warned() const { return warned_; }
    // The order matters: the coverage file and JSON are closed before the last flush, and the
    // header is dropped only while nothing was written.
    void finish(bool complete) {
        // The coverage file appears whole, and only for a run that read all its input.
        if (coverageFile_ && complete) {
            const WriteResult written = coverageFile_->commit();
            if (!written) throw InputError("--coverage: " + written.error);
        }
        if (json_) json_->finish(complete);
        // A run that failed before its first peptide leaves its header unsaid, as every table does.
        if (!complete && !flushed_ && buffer_.size() == headerSize_) buffer_.clear();
        flush();
    }

private:
    // A copy of an empty list gives just the window's header line; its two-character line end is
    // cut and a single newline put in its place.
    std::string viewHeader() const {
        const std::string text = CopyPeptideText({}, *view_.layout, display_, {}, true);
        return text.substr(0, text.size() - 2) + "\n";
    }

    // The copied text starts with the header line, dropped here because the constructor wrote it
    // once; every other line gets the protein cell and a tab in front and "\n" in place of its
    // "\r\n".
    void layoutRows(std::string_view residues) {
        // Peptide start and end are 1-based and inclusive: start 3, end 7 takes residues 3 to 7,
        // five letters.
        auto sequenceOf = [&](const PeptideRecord& p) {
            return tsvText(residues.substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1)));
        };
        std::string text = CopyPeptideText(peptides_.peptides, *view_.layout, display_, sequenceOf, true);
        text.erase(0, text.find('\n') + 1);
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find("\r\n", at);
            buffer_ += nameText_ + '\t' + text.substr(at, end - at) + '\n';
            at = end + 2;
        }
    }

    // Only a record that carries cross-links gives linked rows; bare sequences and records without
    // them give none and no warning.
    void linkedRows(std::string_view label, const SequenceRecord* record, int fragments) {
        if (!record || !(record->contentFlags & kHasCrossLinks)) return;
        const LinkedPeptideResult linked =
            session_.linkedPeptides(peptides_.peptides, fragments, RecordBonds(*record), display_.massType);
        // The session reports when it could not compute the groups; that warns and gives no rows
        // for the entry.
        if (!linked.computed) return warn(label, std::string(kLinkedPeptidesNeedSsMessage));
        const std::vector<LinkedPeptides>& groups = linked.groups;
        // Groups are numbered from 1 in the session's order; their peptide numbers are joined by
        // commas.
        for (size_t g = 0; g < groups.size(); ++g) {
            buffer_ += nameText_ + '\t' + std::to_string(g + 1) + '\t';
            for (size_t i = 0; i < groups[g].numbers.size(); ++i)
                buffer_ += (i ? "," : "") + std::to_string(groups[g].numbers[i]);
            const double mh = groups[g].mh;
            const double h = kLinkedHydrogenMass;
            // MH+ for charges 1, 2 and 3: with group mass M and hydrogen mass h, the cells are M,
            // (M + h) / 2 and (M + 2h) / 3.
            for (double v : {mh, (mh + h) / 2, (mh + 2 * h) / 3}) {
                buffer_ += '\t';
                appendFixed(buffer_, v, kMassDecimals);
            }
            buffer_ += '\n';
        }
    }

    // The pane of one peptide: its unmodified MH+, then every partially modified form.
    void partialRows(std::string_view residues) {
        const auto it = std::find_if(peptides_.peptides.begin(), peptides_.peptides.end(),
                                     [&](const PeptideRecord& p) { return p.number == view_.partialsOf; });
        if (it == peptides_.peptides.end()) return;
        std::vector<double> masses;
        std::string names;
        // Collects each modified residue inside the peptide, its mass of the display mass type and
        // a name such as "C12" (letter and 1-based position), comma-joined in residue order.
        if (arrays_.used())
            for (int r = it->start; r <= it->end; ++r)
                if (arrays_.modified(static_cast<size_t>(r - 1))) {
                    masses.push_back(arrays_.mass(static_cast<size_t>(r - 1))[display_.massType]);
                    names += (names.empty() ? "" : ",") + std::string(1, residues[static_cast<size_t>(r - 1)]) + std::to_string(r);
                }
        // The peptide's mass already carries its modifications; taking them all off gives the bare
        // form that the partial forms are built on.
        double unmodified = it->mass[display_.massType];
        for (double m : masses) unmodified -= m;
        auto row = [&](std::string_view form, double mass, std::string_view what) {
            buffer_ += nameText_ + '\t' + std::string(form) + '\t';
            // Every row prints MH+, the form's mass plus one proton.
            appendFixed(buffer_, mass + display_.proton, kMassDecimals);
            buffer_ += '\t' + std::string(what) + '\n';
        };
        row("unmodified", unmodified, "");
        // With fewer than two modifications there is no partial form to list, only the unmodified
        // row.
        if (masses.size() < 2) return;
        // At most the first four modifications take part in naming, so the mask loop runs over at
        // most 15 subsets.
        const size_t used = std::min<size_t>(masses.size(), 4);
        const std::vector<double> forms = PartialModificationMasses(unmodified, masses);
        // Name each form by the subset that gave it first.
        for (double form : forms) {
            std::string subset;
            // Masks run from 1 upward, so with masses {a, b} mask 1 is a alone, 2 is b alone and 3
            // is both; the first exact match names the form, and a form that matches none gets an
            // empty last cell.
            for (unsigned mask = 1; mask < (1u << used) && subset.empty(); ++mask) {
                double m = unmodified;
                for (size_t k = 0; k < used; ++k)
                    if (mask & (1u << k)) m += masses[k];
                if (m == form) {
                    size_t at = 0;
                    for (size_t k = 0; k < used; ++k) {
                        const size_t next = names.find(',', at);
                        // Walks the comma-joined names in step with the mask bits, taking the k-th
                        // name when bit k is set.
                        if (mask & (1u << k)) subset += (subset.empty() ? "" : ",") + names.substr(at, next - at);
                        at = next + 1;
                    }
                }
            }
            row("partial", form, subset);
        }
    }

    // Each entry appends its own block to the coverage file; a failed append stops the run with an
    // input error.
    void coverage(std::string_view name, std::string_view residues) {
        const std::string text = CoverageFileText(name, residues, enzymeName_, peptides_.peptides, [](const PeptideRecord& p) {
            return std::to_string(p.start) + "-" + std::to_string(p.end);
        });
        if (!coverageFile_->append(text)) throw InputError("--coverage: " + coverageFile_->result().error);
    }

public:
    // Must be set before the first add, since coverage blocks use it; runDigest sets it right
    // after constructing the run.
    void setEnzymeName(std::string name) { enzymeName_ = std::move(name); }

private:
    // The program's environment over this run's table (--cys may have changed it).
    static DigestEnvironment environmentFor(const MassTable& table) { return digestEnvironmentOver(table); }

    static std::vector<std::string> names(const std::vector<ColumnSpec>& columns) {
        std::vector<std::string> result;
        for (const ColumnSpec& c : columns) result.push_back(c.name);
        return result;
    }

    // Warnings go to the error stream as "korva digest: LABEL: TEXT" and mark the run as warned.
    void warn(std::string_view label, const std::string& text) {
        warned_ = true;
        call_.err() << "korva digest: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    }

    // A text cell of the TSV: UTF-8, with tabs and line breaks turned into blanks as the table writer does.
    static std::string tsvText(std::string_view text) { return tsvCell(text); }

    // 24 characters hold any long long, including its sign.
    static void appendInteger(std::string& line, long long value) {
        char digits[24];
        line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }

    // The text formatFixed gives, without a string per number where the shortest way is exact: a value that lies
    // exactly halfway between two results goes to formatFixed, which rounds it as every table does.
    static void appendFixed(std::string& line, double value, int decimals) {
        // Most numbers are printed from their scaled integer: below 2^31 the scaling errs by less than 3e-7,
        // so only a value within 1e-6 of a half needs the exact path to decide its last digit.
        static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
        // Fast path example: 1234.567891 at 5 decimals scales to 123456789.1, rounds down to
        // digits 123456789, and splits into "1234" and "56789".
        if (std::isfinite(value) && decimals >= 0 && decimals <= 6) {
            const double scaled = std::fabs(value) * kScale[decimals];
            const double whole = std::floor(scaled);
            const double fraction = scaled - whole;
            if (scaled < 2147483648.0 && std::fabs(fraction - 0.5) > 1e-6) {
                // The fraction is more than 1e-6 from a half here, so comparing with 0.5 rounds
                // correctly.
                const auto digits = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
                char buffer[24];
                const auto n = static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, digits).ptr - buffer);
                // The sign is written only for nonzero digits, so -0.000001 at 5 decimals prints
                // "0.00000", not "-0.00000".
                if (std::signbit(value) && digits != 0) line += '-';
                const auto d = static_cast<size_t>(decimals);
                if (d == 0) {
                    line.append(buffer, n);
                } else if (n <= d) {
                    line += "0.";
                    line.append(d - n, '0');
                    line.append(buffer, n);
                } else {
                    line.append(buffer, n - d);
                    line += '.';
                    line.append(buffer + n - d, d);
                }
                return;
            }
        }
        const double magnitude = std::fabs(value);
        // NaN and infinities print as words; magnitudes of 1e11 and above go to formatFixed.
        if (!std::isfinite(value) || !(magnitude < 1e11)) {
            line += std::isnan(value) ? "nan" : std::isinf(value) ? (value > 0 ? "inf" : "-inf") : formatFixed(value, decimals);
            return;
        }
        // A double lies exactly halfway at d decimals only when its magnitude times 2^(d+1) is an
        // odd integer: 0.25 at 1 decimal gives 1, odd, since 2.5 is a true half; 0.125 gives 0.5,
        // not an integer.
        const double scaled = std::ldexp(magnitude, decimals + 1);
        if (scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0) {
            line += formatFixed(value, decimals);
            return;
        }
        char buffer[48];
        // With no exact half left, the fixed-precision conversion rounds the binary value to the
        // nearest result.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, decimals).ptr;
        const std::string_view digits(buffer, static_cast<size_t>(end - buffer));
        // As in the fast path, a minus is written only when some digit is nonzero.
        if (std::signbit(value) && digits.find_first_not_of("0.") != std::string_view::npos) line += '-';
        line += digits;
    }

    // Writes one TSV row for a peptide straight into the buffer. When the entry has letters
    // without a formula, any such letter in the peptide turns the integer, average, monoisotopic
    // and m/z cells into nan; pI, charge, retention and hydrophobicity are printed regardless.
    void appendLine(std::string_view residues, const PeptideRecord& p, bool checkMasses) {
        bool weighable = true;
        const std::string_view letters =
            residues.substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1));
        if (checkMasses)
            for (char c : letters) weighable = weighable && weighable_[static_cast<uint8_t>(c)];
        const double nan = std::nan("");
        std::string& line = buffer_;
        for (size_t i = 0; i < columns_.size(); ++i) {
            if (i) line += '\t';
            switch (columns_[i].kind) {
            case Column::Protein: line += nameText_; break;
            case Column::Number: appendInteger(line, p.number); break;
            case Column::Start: appendInteger(line, p.start); break;
            case Column::End: appendInteger(line, p.end); break;
            case Column::Missed: appendInteger(line, p.missedCleavages); break;
            case Column::Sequence:
                if (plainResidues_) line += letters;
                else line += tsvText(letters);
                break;
            case Column::Integer:
                if (weighable) appendInteger(line, roundHalfEven(p.mass[kIntegerMass]));
                else line += "nan";
                break;
            case Column::Average: appendFixed(line, weighable ? p.mass[kAverageMass] : nan, kMassDecimals); break;
            case Column::Mono: appendFixed(line, weighable ? p.mass[kMonoMass] : nan, kMassDecimals); break;
            case Column::Mz: {
                const double z = columns_[i].charge;
                // m/z is the monoisotopic mass plus z protons, over z: mass 1000 at z = 2 prints
                // 500 plus one proton mass.
                appendFixed(line, weighable ? (p.mass[kMonoMass] + z * proton_) / z : nan, kMassDecimals);
                break;
            }
            // A pI of 0 or below prints as nan.
            case Column::PI: appendFixed(line, p.pI > 0 ? p.pI : nan, kPIDecimals); break;
            case Column::Charge: appendFixed(line, p.charge, kChargeDecimals); break;
            case Column::Retention: appendFixed(line, p.retention, kMinuteDecimals); break;
            case Column::Hydrophobicity: appendInteger(line, p.hydrophobicity); break;
            }
        }
        line += '\n';
    }

    // flushed_ records that something beyond nothing reached the stream, which finish checks
    // before dropping a lone header.
    void flush() {
        flushed_ = flushed_ || !buffer_.empty();
        call_.out().write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    // The JSON counterpart of appendLine, with the same values as typed cells: counts as integers,
    // decimals as Fixed with their digit count; the cells of row_ are refilled for each peptide.
    void addRow(std::string_view name, std::string_view residues, const PeptideRecord& p, bool checkMasses) {
        bool weighable = true;
        const std::string_view letters = residues.substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1));
        if (checkMasses)
            for (char c : letters) weighable = weighable && weighable_[static_cast<uint8_t>(c)];
        const double nan = std::nan("");
        for (size_t i = 0; i < columns_.size(); ++i) {
            Cell& cell = row_[i];
            switch (columns_[i].kind) {
            case Column::Protein: setText(cell, name); break;
            case Column::Number: cell = static_cast<long long>(p.number); break;
            case Column::Start: cell = static_cast<long long>(p.start); break;
            case Column::End: cell = static_cast<long long>(p.end); break;
            case Column::Missed: cell = static_cast<long long>(p.missedCleavages); break;
            case Column::Sequence: setText(cell, letters); break;
            case Column::Integer:
                if (weighable) cell = static_cast<long long>(roundHalfEven(p.mass[kIntegerMass]));
                else cell = Fixed{nan, 0};
                break;
            case Column::Average: cell = Fixed{weighable ? p.mass[kAverageMass] : nan, kMassDecimals}; break;
            case Column::Mono: cell = Fixed{weighable ? p.mass[kMonoMass] : nan, kMassDecimals}; break;
            case Column::Mz: {
                const double z = columns_[i].charge;
                cell = Fixed{weighable ? (p.mass[kMonoMass] + z * proton_) / z : nan, kMassDecimals};
                break;
            }
            case Column::PI: cell = Fixed{p.pI > 0 ? p.pI : nan, kPIDecimals}; break;
            case Column::Charge: cell = Fixed{p.charge, kChargeDecimals}; break;
            case Column::Retention: cell = Fixed{p.retention, kMinuteDecimals}; break;
            case Column::Hydrophobicity: cell = static_cast<long long>(p.hydrophobicity); break;
            }
        }
        json_->addRow(row_);
    }

    // Assigned in place so the cell keeps its buffer from row to row.
    static void setText(Cell& cell, std::string_view text) {
        if (auto* s = std::get_if<std::string>(&cell)) s->assign(text);
        else cell = std::string(text);
    }

    // Declared before session_ and arrangement_, which the constructor builds from it.
    ViewOptions view_;
    PeptideDisplay display_;
    std::string enzymeName_;
    std::unique_ptr<AtomicFileWriter> coverageFile_;
    Invocation& call_;
    const MassTable& table_;
    const CleavageSpecificity& specificity_;   // the run's rule, for the bound on an entry's peptides
    int missed_ = 0;
    // Filled by findSites for each entry and kept between entries.
    std::vector<int32_t> sites_;
    DigestSession session_;
    PeptideArrangement arrangement_;
    std::vector<ColumnSpec> columns_;
    std::vector<ModRequest> mods_;
    std::vector<const ModificationEntry*> fixed_;
    std::optional<TableStream> json_;   // JSON goes through the table writer; TSV is written here, row by row
    // One cell per printed column, reused for every JSON row.
    std::vector<Cell> row_;
    std::string buffer_;
    size_t headerSize_ = 0;
    bool flushed_ = false;
    // The protein cell, set per entry before its rows are written.
    std::string nameText_;
    bool plainResidues_ = true;
    // Cleared and refilled for each sequence.
    PeptideList peptides_;
    ModificationArrays arrays_;
    std::array<bool, 256> weighable_{};
    // Replaced in the constructor by the run's mass table proton.
    double proton_ = kDefaultProtonMass;
    bool warned_ = false;
};

// Sets a field flag only for the optional peptide values whose columns are printed; masses and
// positions need no flag.
unsigned fieldsFor(const std::vector<ColumnSpec>& columns) {
    unsigned fields = 0;
    for (const ColumnSpec& c : columns) {
        if (c.kind == Column::PI) fields |= kPeptidePI;
        if (c.kind == Column::Charge) fields |= kPeptideCharge;
        if (c.kind == Column::Retention) fields |= kPeptideRetention;
        if (c.kind == Column::Hydrophobicity) fields |= kPeptideHydrophobicity;
    }
    return fields;
}

// Reads and checks the options before loading the engine and modifications, builds this run's mass
// table and parameters, digests each input sequence, and closes the run. Exit code 1 when input
// could not all be read or any sequence warned.
int runDigest(Invocation& call) {
    // FastA entries come whole, however long: only a window's record stops at 10,000 residues.
    SequenceInput input(call, {.residueLimit = SIZE_MAX, .fastaRecords = false});
    const int missed = readMissedOption(call);
    const std::optional<MassRange> range = readMassRange(call);
    const std::vector<int> charges = readCharges(call);
    const std::vector<ColumnSpec> columns = readColumns(call, charges);
    // --mod and --mod-file as korva mass reads them, but on residues of any number.
    ModificationOptions modificationOptions(call, INT32_MAX);
    std::vector<ModRequest> mods;
    for (const ModificationOptions::Request& request : modificationOptions.requests())
        mods.push_back({request.position, request.name});
    call.loadEngine();
    const ModificationTable& modifications = modificationOptions.load();
    auto known = [&](std::string_view name) -> const ModificationEntry* {
        for (int e = 0; e < modifications.count; ++e)
            if (equalsNoCase(modifications.entries[e].name, name)) return &modifications.entries[e];
        return nullptr;
    };
    auto unknown = [&](std::string_view option, std::string_view name) {
        return InputError(std::string(option) + ": no modification \"" + cp1252ToUtf8(name) + "\" in " +
                          (modifications.path.empty() ? std::string("the modification table (none loaded: use --mod-file)")
                                                      : cp1252ToUtf8(modifications.path)));
    };
    std::vector<const ModificationEntry*> fixed;
    for (std::string name : call.optionValues("--fixed")) {
        // A leading '>' or '<' is cut from a --fixed name before lookup, so ">X" looks up "X".
        if (!name.empty() && (name.front() == '>' || name.front() == '<')) name.erase(0, 1);
        const ModificationEntry* entry = known(name);
        if (!entry) throw unknown("--fixed", name);
        fixed.push_back(entry);
    }

    const EnzymeChoice enzyme = readEnzymeOption(call);
    // A copy, so that --cys changes this run's table as the Cys button changes the program's.
    MassTable table = globalMassTable();
    // The value is compared case-sensitively. Reduced adds one H to cysteine only from state 0,
    // oxidised removes one only from state 1; a table already in the asked state is left alone,
    // and state 2 is refused.
    if (const auto cys = call.option("--cys")) {
        const bool reduced = *cys == "reduced";
        if (!reduced && *cys != "oxidised" && *cys != "oxidized")
            throw UsageError("--cys takes reduced or oxidised, not \"" + cp1252ToUtf8(*cys) + "\"");
        const int current = CysState(table);
        if (current == 2) throw InputError("--cys: the mass file's cysteine is modified (" + CysStatusText(table) + ")");
        if (reduced && current == 0) AdjustElementCount(table, 'C', "H", +1);
        if (!reduced && current == 1) AdjustElementCount(table, 'C', "H", -1);
    }
    // The input is read against this run's table, so --cys holds for it too.
    input.source().setMassTable(&table);
    // Built after --cys so the rule sees the run's table.
    const CleavageSpecificity specificity = cleavageOf(enzyme, table);

    DigestParameters parameters;
    parameters.partials = missed;
    parameters.cnbr = enzyme.cnbr;
    parameters.fields = fieldsFor(columns);
    if (range) {
        parameters.options |= kLimitMassRange;
        parameters.lowMass = range->low;
        parameters.highMass = range->high;
    }
    if (call.flag("--hd-exchange")) parameters.options |= kExchangeHydrogens;
    const bool noCleave = call.flag("--no-cleave-modified");
    if (noCleave) parameters.options |= kNoCleaveIfModified;

    ViewOptions view = readViewOptions(call, table);
    // The three view forms only exist as tab-separated text.
    if (view.replacesOutput() && call.json())
        throw UsageError("--layout, --linked and --partials write tab-separated text only");
    DigestRun run(call, table, enzyme.name, specificity, parameters, columns, mods, fixed, std::move(view));
    // A rule without an enzyme name is named by its specificity text in the coverage file.
    run.setEnzymeName(enzyme.name.empty() ? enzyme.specificity : enzyme.name);
    // forEach reports whether all input was read; that decides the coverage commit and the exit
    // code.
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        if (!sequence.entry) {
            // A sequence given as text, not as a file entry, is converted to residues first.
            const std::string residues = typedResidues(sequence.text, true);
            modificationOptions.warnOnOxidisedCysteine(table, residues);
            run.add(sequence.name, sequence.label, residues, nullptr);
            return;
        }
        modificationOptions.warnOnOxidisedCysteine(table, sequence.text);
        const SequenceEntry& entry = *sequence.entry;
        // An entry read with its record (library, Swiss-Prot/EMBL, GenBank) brings its modifications and
        // termini, as in a sequence window, unless the record could not hold it whole.
        if (entry.format != SequenceFileFormat::Fasta && !entry.truncated() && entry.record &&
            static_cast<uint64_t>(entry.record->length) == entry.length)
            run.add(sequence.name, sequence.label, entry.record->sequence(), entry.record.get());
        else
            run.add(sequence.name, sequence.label, sequence.text, nullptr);
    });
    run.finish(complete);
    // Unread input and warnings both end in exit code 1; only a complete run without warnings
    // exits 0.
    if (!complete) return kExitBadInput;
    return run.warned() ? kExitBadInput : kExitOk;
}

}  // namespace

// The command's name, help text and options; runDigest does the work.
CommandSpec digestCommand() {
    return {
        .name = "digest",
        .arguments = "SEQUENCE...",
        .summary = "peptides of an enzymatic or chemical digest, with missed cleavages and masses",
        .description =
            "Cuts each SEQUENCE (one-letter codes; \"-\" separates chains; \"-\" alone reads standard input, one\n"
            "sequence a line) or every entry of --fasta FILE, whole whatever its length, and lists the peptides.\n"
            "The rule is an enzyme of the settings' list (--enzyme, by name or number 1..15), a cleavage\n"
            "specificity (--rule: \"/K/R-\\P\" cuts after K or R unless P follows, \"-/D\" before D; \";\" joins\n"
            "rules) or cyanogen bromide (--cnbr, after M, which becomes homoserine or its lactone).\n"
            "Peptides are numbered block by block: first those without missed cleavages, then those with one...\n"
            "A peptide never spans two chains. --mass-range keeps peptides whose average mass lies in LOW..HIGH.\n"
            "An entry that could give more than 2,000,000 peptides (fragments x (missed cleavages + 1)) is refused\n"
            "with a warning and exit code 1: lower --missed or cut the entry.\n"
            "mzZ is (monoisotopic + Z protons) / Z for each charge of --charges. pI and charge (at the pH of the\n"
            "settings) are worked out only when their columns are printed, retention (HPLC, minutes) too.\n"
            "--fixed puts a modification on every residue it may sit on (carbamidomethyl on every C);\n"
            "--mod on one residue of every sequence, in place of a fixed one there.\n"
            "A rule that is no rule: \"Error in cleavage definition!\" and exit code 1.",
        .options =
            {
                kFastaOption,
                {"--enzyme", "NAME|N", "an enzyme of the settings' list, by name or slot number"},
                {"--rule", "TEXT", "a cleavage specificity (\"/K/R-\\P\")"},
                {"--cnbr", "PRODUCT", "cyanogen bromide: homoserine or lactone"},
                {"--missed", "N", "missed cleavages, 0..100 (default 0)"},
                {"--mass-range", "LOW-HIGH", "only peptides whose average mass lies in LOW..HIGH Da"},
                {"--charges", "LIST", "charges of the m/z columns (default 1,2,3)"},
                {"--mod", "POSITION:NAME", "a modification of the table on residue POSITION (repeatable)"},
                {"--fixed", "NAME", "a modification on every residue it may sit on (repeatable)"},
                {"--mod-file", "FILE", "the modification file to take names from instead of the settings' one"},
                {"--no-cleave-modified", "", "a modified residue starts no cut"},
                {"--hd-exchange", "", "exchangeable hydrogens weigh as deuterium (settings' exchange table)"},
                {"--columns", "LIST", "the columns to print, in this order (default all)"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--layout", "LETTERS", "rows as the peptide window copies them, with its columns A-S (\"EAFI\")"},
                {"--sort", "ORDER", "num, mass, hplc, bb, charge, pi, sequence or start (stable)"},
                {"--reverse", "", "the list in reverse order (after --sort)"},
                {"--hide-below", "MASS", "leave out peptides whose average mass is at or below MASS"},
                {"--nterm", "GROUP", "this N-terminal group on every peptide not at the sequence's N-terminus"},
                {"--cterm", "GROUP", "this C-terminal group on every peptide not at the sequence's C-terminus"},
                {"--terminals-all", "", "--nterm/--cterm on the sequence's own termini too"},
                {"--linked", "", "peptides joined by disulfide bonds (SS state): group, peptides, MH+ 1+ 2+ 3+"},
                {"--partials", "N", "unmodified and partially modified MH+ of peptide N"},
                {"--coverage", "FILE", "write the peptides as a coverage map file (replaced whole, when the run ends)"},
            },
        .run = runDigest,
    };
}

}  // namespace korva::cli
