// korva motif: where short residue patterns occur in sequences, with the matcher of the sequence window's quick
// highlights ("?" = any residue, isobaric pairs, patterns read backwards).
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "app/korva/table_writer.h"
#include "platform/text_codec.h"
#include "shell/quick_highlight.h"

namespace korva::cli {

namespace {

// Finds every occurrence of short residue patterns in whole input sequences and writes one row per
// match. Patterns come from the arguments, upper-cased and checked, followed by those of a named
// quick-highlight preset. The --invert, --li, --qk and --fm flags become one HighlightOptions that
// every search shares. Each sequence is searched with each pattern in turn through FindMotif, so
// rows follow sequence order, then pattern order, then the order FindMotif returns. The exit
// status tells whether the input was read to its end.
struct Preset {
    std::string_view name;
    int command;
};

// The names --preset accepts, each tied to the quick-highlight command whose patterns
// QuickHighlightPatterns returns; the usage message below and the help text list the same four
// names by hand, so all three change together.
constexpr Preset kPresets[] = {
    {"basic", kQuickBasic},
    {"acidic", kQuickAcidic},
    {"aromatic", kQuickAromatic},
    {"nglyc", kQuickNGlycosylation},
};

// Typed patterns keep their argument order and come before the preset's, and nothing removes
// duplicates, so a pattern given twice reports each match twice. Each character is kept one for
// one, so "nk?s" becomes "NK?S" and the length check sees the typed length. Preset patterns skip
// these checks.
std::vector<std::string> readPatterns(const Invocation& call) {
    std::vector<std::string> patterns;
    for (const std::string& argument : call.arguments()) {
        std::string pattern;
        for (char c : argument) {
            // The cast keeps bytes above 127 from reaching isalpha and toupper as negative values,
            // which those functions do not accept.
            const unsigned char u = static_cast<unsigned char>(c);
            if (!std::isalpha(u) && c != kPatternWildcard)
                throw UsageError("a pattern holds residue letters and \"?\", not \"" + cp1252ToUtf8(argument) + "\"");
            pattern += static_cast<char>(std::toupper(u));
        }
        // An empty argument passes the loop untouched and is refused only here.
        if (pattern.empty()) throw UsageError("an empty pattern matches nothing");
        if (pattern.size() > kMaxPatternLength)
            throw UsageError("a pattern has at most " + std::to_string(kMaxPatternLength) + " characters, not \"" +
                             cp1252ToUtf8(argument) + "\"");
        patterns.push_back(pattern);
    }
    if (const std::optional<std::string> name = call.option("--preset")) {
        bool found = false;
        for (const Preset& preset : kPresets) {
            if (preset.name != *name) continue;
            found = true;
            for (std::string& pattern : QuickHighlightPatterns(preset.command)) patterns.push_back(std::move(pattern));
        }
        if (!found)
            throw UsageError("--preset takes basic, acidic, aromatic or nglyc, not \"" + cp1252ToUtf8(*name) + "\"");
    }
    // Nothing is left only when no argument was given and either no preset was named or the preset
    // gave no patterns.
    if (patterns.empty()) throw UsageError("missing PATTERN... or --preset NAME");
    return patterns;
}

int runMotif(Invocation& call) {
    const std::vector<std::string> patterns = readPatterns(call);
    const HighlightOptions options{.invert = call.flag("--invert"),
                                   .isobaricLI = call.flag("--li"),
                                   .isobaricQK = call.flag("--qk"),
                                   .isobaricFM = call.flag("--fm")};
    // Whole entries: a motif search has no reason to stop at what a sequence window holds.
    SequenceInput input(call, {.residueLimit = SIZE_MAX, .fastaRecords = false, .argumentsAreSequences = false});
    // Pattern and flag errors are raised before the engine is loaded.
    call.loadEngine();
    TableStream out({"name", "pattern", "start", "end", "matched"}, call.out(), call.json());
    // forEach tells whether every entry was read; that answer both closes the table and picks
    // kExitBadInput over kExitOk.
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        const std::string name = cp1252ToUtf8(sequence.name);
        for (const std::string& pattern : patterns) {
            // Built once per pattern and shown in place of the pattern for matches FindMotif flags
            // as reversed: "NK?S" shows as "S?KN".
            const std::string reversed(pattern.rbegin(), pattern.rend());
            for (const MotifMatch& match : FindMotif(sequence.text, pattern, options)) {
                // first and last are inclusive residue numbers from 1, so a match from 3 to 6
                // takes substr(2, 4), residues 3, 4, 5 and 6.
                const std::string_view matched =
                    sequence.text.substr(static_cast<size_t>(match.first - 1),
                                         static_cast<size_t>(match.last - match.first + 1));
                out.addRow({name, match.reversed ? reversed : pattern, static_cast<long long>(match.first),
                            static_cast<long long>(match.last), cp1252ToUtf8(matched)});
            }
        }
    });
    out.finish(complete);
    return complete ? kExitOk : kExitBadInput;
}

}  // namespace

// The help text gives the 12-character limit and the preset names in words, so it must change with
// kMaxPatternLength and kPresets.
CommandSpec motifCommand() {
    return {
        .name = "motif",
        .arguments = "[PATTERN...]",
        .summary = "where residue patterns occur in sequences, as the sequence window highlights them",
        .description =
            "Each PATTERN is residue letters (lower case read as upper case) and \"?\" for any residue other\n"
            "than the chain separator, at most 12 characters. Every entry of the --fasta file (any sequence\n"
            "format; standard input when --fasta is not given) is searched whole; a row per match, overlapping\n"
            "matches included, in the order of the patterns and then of the start. start and end are residue\n"
            "numbers from 1. --invert also matches every pattern read backwards (the pattern column shows it\n"
            "reversed); --li, --qk and --fm treat I as L, Q as K and M as F, in the pattern and the sequence.",
        .options =
            {
                kFastaOption,
                {"--preset", "NAME", "add the patterns of a quick highlight: basic, acidic, aromatic or nglyc"},
                {"--li", "", "I and L are the same residue"},
                {"--qk", "", "Q and K are the same residue"},
                {"--fm", "", "M (oxidised) and F are the same residue"},
                {"--invert", "", "also match the patterns read backwards"},
            },
        .run = runMotif,
    };
}

}  // namespace korva::cli
