#pragma once
// Where a command's sequences come from: its arguments ("-" reads standard input, one sequence a line), or every
// entry of the file named by --fasta (any format SequenceSource reads: FastA, also gzip-compressed, Swiss-Prot/EMBL,
// GenBank, korva library; "-" = standard input). One helper for every command that reads sequences, so that all of
// them take the same input the same way.
//
// A command uses it in a few lines:
//
//     int runDigest(Invocation& call) {
//         SequenceInput input(call, {.arguments = "SEQUENCE..."});   // usage checked, file opened
//         call.loadEngine();                                          // only after the file is open
//         TableStream out(...);
//         const bool complete = input.forEach([&](const InputSequence& sequence) {
//             out.addRow(...sequence.name..., typedResidues(sequence.text, true) ...);
//         });
//         out.finish();
//         return complete ? kExitOk : kExitBadInput;
//     }
//
// and lists kFastaOption among its options. A command with one row per sequence whose rows object has the two
// add() calls of addEach needs only `input.addEach(rows, raiseCase)` in place of forEach. The file is opened in the constructor because the engine's start-up
// (Invocation::loadEngine) changes the current folder: a relative name opened after it names another file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/korva/cli.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

// The option entry of --fasta for a command's option list.
inline constexpr OptionSpec kFastaOption = {
    "--fasta", "FILE", "every entry of a sequence file (\"-\" = standard input, .gz read directly)"};

// What a command that works on plain residue strings (no record) takes of one entry: far beyond any protein
// (titin has 34,350 residues), yet bounded so that a gigabyte-long junk line is refused rather than held whole.
inline constexpr size_t kMaxPlainResidues = size_t{1} << 26;

struct SequenceInputOptions {
    std::string_view noun = "sequences";        // in "give sequences or --fasta FILE, not both"
    std::string_view arguments = "SEQUENCE..."; // in "missing SEQUENCE... or --fasta FILE"
    // Further options that name an input file ("--in"); they exclude --fasta and the arguments. The command reads
    // such a file itself or hands it to open().
    std::vector<std::string_view> otherFileOptions = {};
    size_t residueLimit = kMaxResidues;         // SequenceSource::setResidueLimit
    bool fastaRecords = true;                   // SequenceSource::setFastaRecords
    bool importFeatures = true;                 // SequenceSource::setImportFeatures
    // False for a command whose arguments are something else (patterns): its sequences then come from --fasta,
    // or from standard input when that is not given.
    bool argumentsAreSequences = true;
};

// Residue letters of a sequence typed on the command line: bytes up to the blank dropped, and lower case raised to
// upper case when `raiseCase` (so that a "k" is a lysine rather than a code no residue has).
std::string typedResidues(std::string_view text, bool raiseCase);

// One sequence as the command gets it.
struct InputSequence {
    std::string_view name;    // the argument as given, or the entry's short name (may be empty)
    std::string_view label;   // what a warning names: the name, or "entry N" for an entry without one
    std::string_view text;    // the argument as given (blanks, case and all), or the entry's residues
    // The file entry with its length, record and annotations; null for an argument. The entry is the reader's and
    // read afresh for the next one, so a command may change its record in place.
    SequenceEntry* entry = nullptr;
};

class SequenceInput {
public:
    // Checks that exactly one source is given (UsageError otherwise) and opens a --fasta file (InputError when it
    // cannot be read or holds no sequence format).
    SequenceInput(Invocation& call, SequenceInputOptions options = {});

    // The other file option that was given ("--in"), empty when none was.
    std::string_view otherFileOption() const { return otherOption_; }
    // Opens `name` ("-" = standard input; a relative name is taken from the folder korva was started in), for a
    // file the command found through one of otherFileOptions. Throws InputError when it cannot be read.
    void open(const std::string& name);
    bool fromFile() const { return fromFile_; }
    // The reader of the file, to set what the options do not (the mass table, once the engine is loaded).
    SequenceSource& source() { return source_; }

    // Calls `visit` for every argument or every entry of the file, in order. False when the file turned out
    // broken part-way; the reason is then on stderr as "korva COMMAND: ...", after the entries read before it. False
    // too when an entry came with a warning (a flat-file entry without "//"), said on stderr before its visit.
    bool forEach(const std::function<void(const InputSequence&)>& visit);

    // forEach for a command that makes one row per sequence through two calls of `rows`:
    //   rows.add(name, residues, length, label)  a typed sequence (blanks dropped, lower case raised when
    //                                            `raiseTypedCase`) or a FastA entry (residues alone, the lean
    //                                            path that keeps large databases fast)
    //   rows.add(name, entry, label)             an entry that comes with its record (library, flat file)
    template <class Rows>
    bool addEach(Rows& rows, bool raiseTypedCase) {
        return forEach([&](const InputSequence& sequence) {
            if (!sequence.entry) {
                const std::string residues = typedResidues(sequence.text, raiseTypedCase);
                rows.add(sequence.name, residues, residues.size(), sequence.label);
            } else if (sequence.entry->format == SequenceFileFormat::Fasta) {
                rows.add(sequence.name, sequence.text, sequence.entry->length, sequence.label);
            } else {
                rows.add(sequence.name, *sequence.entry, sequence.label);
            }
        });
    }

private:
    Invocation& call_;
    SequenceInputOptions options_;
    SequenceSource source_;
    std::string otherOption_;
    bool fromFile_ = false;
};

// A file name from the command line, absolute against the current folder (unchanged when that cannot be found).
// Only for names read before Invocation::loadEngine; later ones go through Invocation::inputPath.
std::string absolutePath(const std::string& name);

// For a command whose --in FILE may also be a korva library it reads record by record: the library's path when
// --in names one, else nothing, the file then opened in `input` as a sequence file. Throws InputError when the
// file cannot be read.
std::optional<std::string> openInOrFindLibrary(Invocation& call, SequenceInput& input);

}  // namespace korva::cli
