/*
 * Turns the --mod and --mod-file options into a list of (position, name) requests, installs the
 * chosen modification table, and puts the requests on sequence records. The constructor only
 * parses and range-checks. load() must run before apply() or addTo(), because both look names up
 * in the global table that load() may replace. Bad options throw UsageError or InputError, while
 * problems with a particular record come back as a message string so the caller decides what to
 * do.
 */
#include "app/korva/modification_options.h"

#include "core/modification_apply.h"
#include "platform/file_util.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_codec.h"

namespace korva::cli {

// Each value is split at its first colon: "12:Phospho" gives position 12 and name "Phospho", and
// "1:>Acetyl" gives position 1 and name "Acetyl". A value with no colon, such as "Phospho", has no
// position and is rejected.
ModificationOptions::ModificationOptions(Invocation& call, int64_t maxPosition) : call_(call) {
    // file_ is the path that gets opened; fileAsGiven_ is the user's own spelling and is used only
    // in messages.
    file_ = call.pathOption("--mod-file");
    fileAsGiven_ = call.option("--mod-file");
    for (const std::string& value : call.optionValues("--mod")) {
        const size_t colon = value.find(':');
        const std::optional<long long> position =
            colon == std::string::npos ? std::nullopt : parseInteger(value.substr(0, colon));
        std::string name = colon == std::string::npos ? std::string() : value.substr(colon + 1);
        // The listing of "korva mods" shows first- and last-residue entries with their mark; both spellings work.
        if (!name.empty() && (name.front() == '>' || name.front() == '<')) name.erase(0, 1);
        // The range check runs on the long long, so the int cast below only ever sees values from
        // 1 to maxPosition.
        if (!position || *position < 1 || *position > maxPosition || name.empty())
            throw UsageError("--mod takes POSITION:NAME (a residue number from 1 and a modification name), not \"" +
                             cp1252ToUtf8(value) + "\"");
        requests_.push_back({static_cast<int>(*position), name});
    }
}

void ModificationOptions::warnOnOxidisedCysteine(const MassTable& table, std::string_view residues) const {
    // cysteineWarned_ makes the warning appear at most once per object. The check goes ahead only
    // when CysState of the table is 0.
    if (cysteineWarned_ || CysState(table) != 0) return;
    for (const Request& request : requests_) {
        // The length test comes before the index, and positions are at least 1 from the
        // constructor, so residues[position - 1] stays in bounds. Positions past this sequence's
        // end are skipped.
        if (static_cast<size_t>(request.position) > residues.size() || residues[request.position - 1] != 'C') continue;
        cysteineWarned_ = true;
        call_.err() << "korva " << call_.command().name << ": --mod " << request.position << ':'
                    << cp1252ToUtf8(request.name) << " sits on a cysteine, but the mass table weighs cysteine oxidised "
                    << "(S-S, one hydrogen less than a free thiol); give --cys reduced for a modified free cysteine\n";
        return;
    }
}

const ModificationTable& ModificationOptions::load() {
    // table refers to the global, so the assignment further down replaces the global table in
    // place, and the returned reference is that global.
    ModificationTable& table = globalModificationTable();
    if (file_) {
        requireInputFile(*file_, "modification file " + *fileAsGiven_);
        std::optional<std::string> text = readWholeFile(*file_);
        if (!text) throw InputError("cannot read modification file " + *fileAsGiven_);
        // The file is parsed into a local table first, so an unreadable or malformed file throws
        // and leaves the global table unchanged.
        ModificationTable loaded;
        if (ReadModificationFileText(loaded, globalMassTable().elements, *text) != ModificationReadResult::Loaded)
            throw InputError(*fileAsGiven_ + " is not a modification file (first line \"" +
                             std::string(kModificationFileHeader) + "\" missing)");
        // The stored name is cut to kModificationFileNameLength characters.
        loaded.fileName = fileNameOf(*file_).substr(0, kModificationFileNameLength);
        loaded.path = *file_;
        table = loaded;
    }
    for (const Request& request : requests_) {
        bool known = false;
        // Names match without regard to case. With an empty table every request fails, and the
        // message says whether any file was loaded.
        for (int e = 0; e < table.count && !known; ++e) known = equalsNoCase(table.entries[e].name, request.name);
        if (!known)
            throw InputError("--mod: no modification \"" + cp1252ToUtf8(request.name) + "\" in " +
                             (table.path.empty() ? std::string("the modification table (none loaded: use --mod-file)")
                                                 : cp1252ToUtf8(table.path)));
    }
    return table;
}

std::string ModificationOptions::apply(SequenceRecord& record) const {
    if (requests_.empty()) return {};   // the record never held a slot: nothing to clear on a long FastA run
    // Clearing first keeps repeated calls on the same record from piling up modifications.
    ClearModifications(record);
    return addTo(record);
}

// Stops at the first request that fails. Requests placed before it stay on the record.
std::string ModificationOptions::addTo(SequenceRecord& record) const {
    const ModificationTable& table = globalModificationTable();
    for (const Request& request : requests_) {
        const std::string what = cp1252ToUtf8(request.name) + " at " + std::to_string(request.position);
        switch (ApplyModificationByName(record, request.position, table, request.name)) {
            case ApplyModificationResult::Applied: break;
            case ApplyModificationResult::UnknownModification: return "--mod " + what + ": no such modification";
            case ApplyModificationResult::PositionOutOfRange:
                return "--mod " + what + ": the sequence has " + std::to_string(record.length) + " residues";
            case ApplyModificationResult::WrongResidue:
                return "--mod " + what + ": does not sit on " + cp1252ToUtf8(std::string(1, record.residueAt(request.position))) +
                       " there";
            case ApplyModificationResult::NoFreeSlot:
                return "--mod " + what + ": a sequence holds at most " + std::to_string(kMaxModifications) +
                       " modified residues";
        }
    }
    return {};
}

}  // namespace korva::cli
