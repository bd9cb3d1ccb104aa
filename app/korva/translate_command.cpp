// korva translate: DNA translated in the six reading frames of the standard genetic code, from arguments or
// from a sequence file of any format (FastA, Swiss-Prot/EMBL, GenBank, library).
#include <string>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "platform/text_codec.h"
#include "seqio/dna_translation.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

namespace {

// Beyond every bacterial chromosome; a longer entry (a whole human chromosome) would take gigabytes to translate.
constexpr size_t kMaxTranslatedBases = kMaxInputLine;

void addFrames(TableStream& out, const std::string& name, std::string_view dna) {
    // A whole chromosome is no reason to stop: the command has no 20,000-base limit of the dialog.
    const SixFrames frames = TranslateSixFrames(DnaBases(dna, std::string::npos));
    for (int k = 1; k <= kReadingFrames; ++k) out.addRow({name, static_cast<long long>(k), frames[k].protein});
}

int runTranslate(Invocation& call) {
    // Six frames take about six times the entry's bytes: an entry past kMaxTranslatedBases is refused, never held.
    SequenceInput input(call, {.noun = "DNA sequences", .arguments = "DNA...", .residueLimit = kMaxTranslatedBases,
                               .importFeatures = false});
    TableStream out({"name", "frame", "protein"}, call.out(), call.json());
    bool refused = false;
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        if (sequence.entry && sequence.entry->length > kMaxTranslatedBases) {
            call.err() << "korva translate: " << cp1252ToUtf8(sequence.label) << ": " << sequence.entry->length
                       << " bases, more than the " << kMaxTranslatedBases << " translate takes; not translated\n";
            refused = true;
            return;
        }
        addFrames(out, std::string(sequence.entry ? sequence.label : sequence.name), sequence.text);
    });
    out.finish(complete && !refused);
    return complete && !refused ? kExitOk : kExitBadInput;
}

}  // namespace

CommandSpec translateCommand() {
    return {
        .name = "translate",
        .arguments = "DNA...",
        .summary = "DNA translated in six reading frames (standard genetic code)",
        .description =
            "Prints one row per reading frame: frames 1, 2 and 3 read the strand as given from its first, second\n"
            "and third base; frames 4, 5 and 6 read the reverse complement from its first, second and third base.\n"
            "Stops translate to X, and so does a codon with a base other than A, C, G, T or U (N and the other\n"
            "ambiguity letters keep their place, so the frame never shifts); lower case is read as upper case;\n"
            "blanks, digits and punctuation are skipped. \"-\" alone reads sequences from standard input, one per\n"
            "line. --fasta reads every entry of a FastA, Swiss-Prot/EMBL, GenBank or library file (\"-\" =\n"
            "standard input, .gz read directly), told apart by its content. An entry or line of more than\n"
            "67,108,864 bases is refused with a message.",
        .options =
            {
                {"--fasta", "FILE", "every entry of a sequence file (FastA, Swiss-Prot/EMBL, GenBank, library)"},
            },
        .run = runTranslate,
    };
}

}  // namespace korva::cli
