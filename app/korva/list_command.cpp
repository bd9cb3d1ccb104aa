// korva list: the records of a sequence library file, one row each.
#include <cmath>
#include <memory>
#include <string>

#include "app/korva/cli.h"
#include "app/korva/library_input.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "platform/text_codec.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "seqio/residue_text.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

namespace {

// Average masses print with two decimals.
constexpr int kMassDecimals = 2;

// One row per record. A record cut to what a sequence holds, or with a residue that has no formula, gets its true
// length, "nan" for the mass and a warning: the mass of part of a protein is no mass of it.
class ListRows {
public:
    // Columns are number, name, length and average, in JSON or TSV as the call asks.
    ListRows(Invocation& call, const MassTable& table)
        : call_(call), table_(table), out_({"number", "name", "length", "average"}, call.out(), call.json()) {}

    // Checks run in order: length beyond what the record holds, then the cut flag, then codes
    // without a formula. The first that holds gives the one warning; for example, a 12000-residue
    // entry names 12000.
    void add(long long number, const SequenceRecord& record, uint64_t length, bool cut) {
        // An unnamed record is labelled by its number, for example "record 3".
        const std::string label = record.name.empty() ? "record " + std::to_string(number) : record.name;
        std::string problem;
        if (length > static_cast<uint64_t>(record.length))
            problem = std::to_string(length) + " residues, more than the " + std::to_string(kMaxResidues) +
                      " a sequence holds; no mass printed";
        else if (cut)
            problem = "more than the " + std::to_string(kMaxResidues) + " residues a sequence holds; no mass printed";
        else if (const std::string missing = table_.codesWithoutFormula(record.sequence()); !missing.empty())
            problem = "no mass-table formula for " + missing + "; no mass printed";
        if (!problem.empty()) {
            warned_ = true;
            call_.err() << "korva list: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(problem) << '\n';
        }
        // ProteinMass runs only when there is no problem; otherwise the mass is NaN, printed as
        // the description states.
        const double mass = problem.empty() ? ProteinMass(table_, record, kAverageMass) : std::nan("");
        // The row is written in every case, with the full length.
        out_.addRow({number, record.name, static_cast<long long>(length), Fixed{mass, kMassDecimals}});
    }
    // A warning of the reader for one record: the row stays, the exit code tells.
    void note(long long number, const SequenceRecord& record, const std::string& text) {
        warned_ = true;
        const std::string label = record.name.empty() ? "record " + std::to_string(number) : record.name;
        call_.err() << "korva list: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    }
    void finish() { out_.finish(); }
    bool warned() const { return warned_; }

private:
    Invocation& call_;
    const MassTable& table_;
    TableStream out_;
    bool warned_ = false;
};

// Any other sequence file (FastA, Swiss-Prot/EMBL, GenBank, compressed): every entry, told apart by content.
int listSequenceFile(Invocation& call, const std::string& path, LibraryFileKind kind) {
    // A missing file fails here; every other non-library kind goes to SequenceSource.
    if (kind == LibraryFileKind::Missing)
        throw InputError(call.rawArguments().front() + ": " + notALibraryReason(kind));
    SequenceSource source;
    if (!source.open(path)) throw InputError(source.error());   // the error names the file
    // The engine loads only after the file has opened.
    call.loadEngine();
    const MassTable& table = globalMassTable();
    ListRows rows(call, table);
    SequenceEntry entry;
    // An entry's reader warnings come before its row, each as its own stderr line.
    while (source.next(entry)) {
        for (const std::string& warning : entry.warnings) rows.note(static_cast<long long>(entry.number), *entry.record, warning);
        rows.add(static_cast<long long>(entry.number), *entry.record, entry.length, entry.cut);
    }
    // A read failure ends the command with an InputError.
    if (source.failed()) throw InputError(source.error());
    rows.finish();
    return rows.warned() ? kExitBadInput : kExitOk;
}

// Library files are read record by record here; every other kind is handed to listSequenceFile.
int runList(Invocation& call) {
    const std::string path = call.inputPath(call.rawArguments().front());
    requireInputFile(path, call.rawArguments().front());
    const LibraryFileKind kind = FileKind(path);
    if (kind != LibraryFileKind::SingleRecordLibrary && kind != LibraryFileKind::MultiRecordLibrary)
        return listSequenceFile(call, path, kind);
    call.loadEngine();
    const MassTable& table = globalMassTable();
    std::optional<LibraryText> library = LoadLibraryText(path);
    if (!library) throw InputError(call.rawArguments().front() + ": cannot be read");

    ListRows rows(call, table);
    auto record = std::make_unique<SequenceRecord>();
    tAnnotList annotations;
    // Records are numbered k + 1 in file order; starts holds where each record begins in lines.
    for (size_t k = 0; k < library->starts.size(); ++k) {
        // ReadRecord refills the reused record and annotation list. AssignChains then works on the
        // record before its length is taken.
        const RecordReadResult read = ReadRecord(library->lines, library->starts[k], table, *record, annotations);
        AssignChains(*record, false);
        if (!read.droppedResidues.empty())
            rows.note(static_cast<long long>(k + 1), *record, DroppedResiduesText(read.droppedResidues));
        // The length passed is the record's own, so the first check in add cannot hold here; only
        // the cut flag or a missing formula warns.
        rows.add(static_cast<long long>(k + 1), *record, static_cast<uint64_t>(record->length), read.residuesCut);
    }
    rows.finish();
    return rows.warned() ? kExitBadInput : kExitOk;
}

}  // namespace

// Registration of the command: exactly one FILE argument.
CommandSpec listCommand() {
    return {
        .name = "list",
        .arguments = "FILE",
        .summary = "the records of a sequence library file: number, name, length, average mass",
        .description =
            "Records are numbered from 1 in file order, as Save in place and the library browser count them.\n"
            "A record longer than the 10000 residues a sequence holds, or with a residue the mass file gives no\n"
            "formula, shows its whole length and \"nan\" (null in JSON) with a warning on stderr and exit code 1.",
        .minArguments = 1,
        .maxArguments = 1,
        .run = runList,
    };
}

}  // namespace korva::cli
