// korva translate: DNA translated in the six reading frames of the standard genetic code, from arguments or
// from a sequence file of any format (FastA, Swiss-Prot/EMBL, GenBank, library).
#include <filesystem>
#include <string>

#include "app/korva/cli.h"
#include "platform/text_codec.h"
#include "seqio/dna_translation.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

namespace {

void addFrames(TableStream& out, const std::string& name, std::string_view dna) {
    // A whole chromosome is no reason to stop: the command has no 20,000-base limit of the dialog.
    const SixFrames frames = TranslateSixFrames(DnaBases(dna, std::string::npos));
    for (int k = 1; k <= kReadingFrames; ++k) out.addRow({name, static_cast<long long>(k), frames[k].protein});
}

int runTranslate(Invocation& call) {
    const std::optional<std::string> file = call.option("--fasta");
    if (file && !call.arguments().empty()) throw UsageError("give DNA sequences or --fasta FILE, not both");
    if (!file && call.arguments().empty()) throw UsageError("missing DNA... or --fasta FILE");

    TableStream out({"name", "frame", "protein"}, call.out(), call.json());
    if (!file) {
        for (const std::string& item : call.inputItems()) addFrames(out, item, item);
        return kExitOk;
    }
    SequenceSource source;
    source.setResidueLimit(std::string::npos);
    source.setImportFeatures(false);
    bool opened = false;
    if (*file == "-") {
        opened = source.openStream(call.in());
    } else {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(*file, error);
        opened = source.open(error ? *file : absolute.string());
    }
    if (!opened) throw InputError(cp1252ToUtf8(source.error()));
    SequenceEntry entry;
    while (source.next(entry)) {
        const std::string name = entry.name.empty() ? "entry " + std::to_string(entry.number) : entry.name;
        addFrames(out, name, entry.residues);
    }
    out.finish();
    if (source.failed()) {
        call.err() << "korva translate: " << cp1252ToUtf8(source.error()) << '\n';
        return kExitBadInput;
    }
    return kExitOk;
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
            "standard input, .gz read directly), told apart by its content.",
        .options =
            {
                {"--fasta", "FILE", "every entry of a sequence file (FastA, Swiss-Prot/EMBL, GenBank, library)"},
            },
        .run = runTranslate,
    };
}

}  // namespace korva::cli
