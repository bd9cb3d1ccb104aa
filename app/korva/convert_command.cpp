// korva convert: every record of a sequence library or every entry of a FastA file, written as FastA or as a
// sequence library.
#include <memory>
#include <string>

#include "app/korva/cli.h"
#include "app/korva/library_input.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "platform/file_util.h"
#include "platform/text_case.h"
#include "platform/text_codec.h"
#include "seqio/fasta_reader.h"
#include "seqio/fasta_writer.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "seqio/residue_text.h"
#include "seqio/sequence_source.h"
#include "seqio/text_entry.h"

namespace korva::cli {

namespace {

class Converter {
public:
    Converter(Invocation& call, bool toLibrary, const MassTable& table)
        : call_(call), toLibrary_(toLibrary), table_(table) {}

    void add(const SequenceRecord& record, const tAnnotList& annotations) {
        if (toLibrary_) {
            // Highlights and annotations travel with the record: a library converted to a library loses nothing.
            bool highlighted = false;
            for (int p = 0; p < record.length && !highlighted; ++p)
                highlighted = (record.attributes[p] & (kHighlightBits | kUnderlineBit)) != 0;
            out_ += joinLinesCrLf(WriteRecordLines(record, annotations, highlighted, table_));
            return;
        }
        AppendFastaEntry(out_, record.name, record.sequence());
    }

    void warn(const std::string& text) {
        warned_ = true;
        call_.err() << "korva convert: " << cp1252ToUtf8(text) << '\n';
    }
    bool warned() const { return warned_; }
    bool toLibrary() const { return toLibrary_; }

    int finish(const std::optional<std::string>& outPath) {
        if (toLibrary_ && static_cast<int64_t>(out_.size()) > kMaxLibraryFileSize)
            throw InputError("the library would be larger than 64,000,000 bytes, which no library may be");
        if (!outPath) {
            call_.out() << out_;
            return warned_ ? kExitBadInput : kExitOk;
        }
        if (toLibrary_) {
            if (!SaveLibraryText(*outPath, out_, "File not written")) return kExitBadInput;
        } else {
            // A FastA file is no library: no size limit of one applies, and a database of any size is kept as
            // safely, backed up first and replaced whole.
            if (fileExists(*outPath))
                if (WriteResult backup = backupFile(*outPath); !backup)
                    throw InputError("file not written, no backup of the old one: " + backup.error);
            if (WriteResult written = writeFileAtomically(*outPath, out_); !written)
                throw InputError("file not written: " + written.error);
        }
        return warned_ ? kExitBadInput : kExitOk;
    }

private:
    Invocation& call_;
    bool toLibrary_;
    const MassTable& table_;
    std::string out_;
    bool warned_ = false;
};

// What a record keeps of sequence text is the rule of every reader (SequenceResidues); what it drops is said.
std::string recordResidues(std::string_view text, const MassTable& table, std::string& dropped) {
    dropped.clear();
    return SequenceResidues(text, table, &dropped);
}

std::string droppedWarning(std::string_view label, std::string_view dropped) {
    return std::string(label) + ": " + DroppedResiduesText(dropped);
}

void convertLibrary(const std::string& path, const MassTable& table, Converter& converter) {
    std::optional<LibraryText> library = LoadLibraryText(path);
    if (!library) throw InputError("cannot read " + path);
    auto record = std::make_unique<SequenceRecord>();
    tAnnotList annotations;
    for (size_t start : library->starts) {
        const RecordReadResult read = ReadRecord(library->lines, start, table, *record, annotations);
        if (read.residuesCut) converter.warn(record->name + ": more than 10000 residues; the rest was dropped");
        if (!read.droppedResidues.empty()) converter.warn(droppedWarning(record->name, read.droppedResidues));
        converter.add(*record, annotations);
    }
}

void convertFasta(const std::string& path, const MassTable& table, Converter& converter) {
    FastaReader reader;
    if (!reader.open(path)) throw InputError(reader.error());
    reader.setResidueLimit(kMaxResidues);
    auto record = std::make_unique<SequenceRecord>();
    FastaEntry entry;
    while (reader.next(entry)) {
        InitRecord(*record, table.terminals);
        record->name = entry.header.substr(0, kSequenceNameLength);
        std::string dropped;
        const std::string residues = recordResidues(entry.residues, table, dropped);
        const std::string label = entry.name().empty() ? "entry " + std::to_string(entry.number)
                                                        : std::string(entry.name());
        if (entry.truncated())
            converter.warn(label + ": " + std::to_string(entry.length) +
                           " residues, more than the 10000 a record holds; the rest was dropped");
        if (!dropped.empty()) converter.warn(droppedWarning(label, dropped));
        // A record keeps kSequenceNameLength characters of a name, for a FastA file written from it as well.
        if (entry.header.size() > kSequenceNameLength)
            converter.warn(label + ": header of " + std::to_string(entry.header.size()) + " characters cut to " +
                           std::to_string(kSequenceNameLength));
        SetResidues(*record, residues);
        converter.add(*record, tAnnotList{});
    }
    if (reader.failed()) throw InputError(reader.error());
}

// Swiss-Prot/EMBL and GenBank/GenPept entries: named by their description, the accession as id, the entry's
// lines as annotation, a Swiss-Prot entry's modified residues and disulfides in the record.
void convertFlatFile(const std::string& path, const MassTable& table, Converter& converter) {
    SequenceSource source;
    source.setMassTable(&table);
    if (!source.open(path)) throw InputError(source.error());
    SequenceEntry entry;
    std::string dropped;
    while (source.next(entry)) {
        for (const std::string& warning : entry.warnings) converter.warn(entry.name + ": " + warning);
        // The record is written with the letters the reader took; a library read back keeps only residue codes
        // (pyrrolysine's O is none in the shipped table), so those are said here, not lost without a word.
        if (converter.toLibrary()) {
            recordResidues(entry.record->sequence(), table, dropped);
            if (!dropped.empty()) converter.warn(droppedWarning(entry.name, dropped));
        }
        if (entry.truncated())
            converter.warn(entry.name + ": " + std::to_string(entry.length) +
                           " residues, more than the 10000 a record holds; the rest was dropped");
        converter.add(*entry.record, entry.annotations);
    }
    if (source.failed()) throw InputError(source.error());
}

int runConvert(Invocation& call) {
    const std::optional<std::string> target = call.option("--to");
    if (!target) throw UsageError("missing --to fasta|library");
    if (*target != "fasta" && *target != "library")
        throw UsageError("--to takes fasta or library, not \"" + cp1252ToUtf8(*target) + "\"");
    const std::string path = call.inputPath(call.rawArguments().front());
    requireInputFile(path, call.rawArguments().front());
    LibraryFileKind kind = FileKind(path);
    const bool library = kind == LibraryFileKind::SingleRecordLibrary || kind == LibraryFileKind::MultiRecordLibrary;
    if (kind == LibraryFileKind::Binary || kind == LibraryFileKind::TooLarge) {
        // A compressed file or a database bigger than any library: the sequence readers still take it.
        SequenceSource probe;
        if (probe.open(path) && probe.format() == SequenceFileFormat::Fasta) kind = LibraryFileKind::FastaText;
        else if (probe.format() == SequenceFileFormat::SwissProt || probe.format() == SequenceFileFormat::GenBank)
            kind = LibraryFileKind::PlainText;
    }
    if (!library && kind != LibraryFileKind::FastaText && kind != LibraryFileKind::SwissProtText &&
        kind != LibraryFileKind::PlainText)
        throw InputError(call.rawArguments().front() + ": " + notALibraryReason(kind) + " nor FastA");
    const std::optional<std::string> outPath = call.pathOption("--out");
    call.loadEngine();
    const MassTable& table = globalMassTable();

    Converter converter(call, *target == "library", table);
    if (library) convertLibrary(path, table, converter);
    else if (kind == LibraryFileKind::FastaText) convertFasta(path, table, converter);
    else convertFlatFile(path, table, converter);   // plain text that is no flat file is refused there
    return converter.finish(outPath);
}

}  // namespace

CommandSpec convertCommand() {
    return {
        .name = "convert",
        .arguments = "FILE",
        .summary = "every record of a sequence library or FastA file, as FastA or as a sequence library",
        .description =
            "FastA output has a \">\" line with the record's name and 60 residues per line. Library output keeps\n"
            "every field of library records (modifications, cross-links, termini, highlights, annotations);\n"
            "FastA entries become records named by their whole header line, their residues upper-cased, with\n"
            "characters that are no residue code of the mass file dropped (a warning and exit code 1 say so).\n"
            "An existing --out file is first copied to its \".BAK\" twin and then replaced in one step.",
        .minArguments = 1,
        .maxArguments = 1,
        .options =
            {
                {"--to", "FORMAT", "fasta or library"},
                {"--out", "FILE", "write to FILE instead of standard output"},
            },
        .run = runConvert,
    };
}

}  // namespace korva::cli
