// korva list: the records of a sequence library file, one row each.
#include <memory>
#include <string>

#include "app/korva/cli.h"
#include "app/korva/library_input.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

namespace {

constexpr int kMassDecimals = 2;

// Any other sequence file (FastA, Swiss-Prot/EMBL, GenBank, compressed): every entry, told apart by content.
int listSequenceFile(Invocation& call, const std::string& path, LibraryFileKind kind) {
    if (kind == LibraryFileKind::Missing)
        throw InputError(call.rawArguments().front() + ": " + notALibraryReason(kind));
    SequenceSource source;
    if (!source.open(path)) throw InputError(source.error());   // the error names the file
    call.loadEngine();
    const MassTable& table = globalMassTable();
    TableStream out({"number", "name", "length", "average"}, call.out(), call.json());
    SequenceEntry entry;
    while (source.next(entry)) {
        out.addRow({static_cast<long long>(entry.number), entry.record->name, static_cast<long long>(entry.record->length),
                    Fixed{ProteinMass(table, *entry.record, kAverageMass), kMassDecimals}});
    }
    out.finish();
    if (source.failed()) throw InputError(source.error());
    return kExitOk;
}

int runList(Invocation& call) {
    const std::string path = call.inputPath(call.rawArguments().front());
    const LibraryFileKind kind = FileKind(path);
    if (kind != LibraryFileKind::SingleRecordLibrary && kind != LibraryFileKind::MultiRecordLibrary)
        return listSequenceFile(call, path, kind);
    call.loadEngine();
    const MassTable& table = globalMassTable();
    std::optional<LibraryText> library = LoadLibraryText(path);
    if (!library) throw InputError(call.rawArguments().front() + ": cannot be read");

    TableStream out({"number", "name", "length", "average"}, call.out(), call.json());
    auto record = std::make_unique<SequenceRecord>();
    tAnnotList annotations;
    for (size_t k = 0; k < library->starts.size(); ++k) {
        ReadRecord(library->lines, library->starts[k], table, *record, annotations);
        AssignChains(*record, false);
        out.addRow({static_cast<long long>(k + 1), record->name, static_cast<long long>(record->length),
                    Fixed{ProteinMass(table, *record, kAverageMass), kMassDecimals}});
    }
    out.finish();
    return kExitOk;
}

}  // namespace

CommandSpec listCommand() {
    return {
        .name = "list",
        .arguments = "FILE",
        .summary = "the records of a sequence library file: number, name, length, average mass",
        .description = "Records are numbered from 1 in file order, as Save in place and the library browser count them.",
        .minArguments = 1,
        .maxArguments = 1,
        .run = runList,
    };
}

}  // namespace korva::cli
