// korva tags: the sequence tags of a peak list, as a table or as the tag window's report.
#include <string>

#include "app/korva/cli.h"
#include "app/korva/peak_masses_option.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "ms/sequence_tags.h"
#include "platform/number_format.h"

namespace korva::cli {

namespace {

// Values are joined with commas and no spaces; an empty vector gives an empty cell.
std::string joined(const std::vector<double>& values, int decimals) {
    std::string text;
    for (double v : values) {
        if (!text.empty()) text += ',';
        text += formatFixed(v, decimals);
    }
    return text;
}

int runTags(Invocation& call) {
    // The two mass-type flags are checked against each other before the engine is loaded.
    if (call.flag("--mono") && call.flag("--average")) throw UsageError("--mono and --average exclude each other");
    call.loadEngine();
    // The SEQTAGMODE setting supplies the default precision and mass type; --precision, --mono and
    // --average then override them one by one.
    const TagWindowMode mode = DecodeTagWindowMode(globalSettings().massSearchModes.seqTagMode);
    TagOptions options{.precision = mode.precision, .type = mode.type, .caf = call.flag("--caf")};
    if (const auto text = call.option("--precision")) {
        const auto value = parseDouble(*text);
        // Text that does not parse, or a value IsTagPrecision refuses, throws with the text
        // quoted.
        if (!value || !IsTagPrecision(*value)) throw UsageError("--precision takes 0.001 to 2 Da: " + *text);
        options.precision = *value;
    }
    if (call.flag("--mono")) options.type = kMonoMass;
    if (call.flag("--average")) options.type = kAverageMass;
    const std::vector<double> masses = readPeakMasses(call, "tags", true);
    const MassTable& table = globalMassTable();
    const TagAnalysis analysis = FindSequenceTags(masses, table, options);
    // When the limit is passed the analysis still holds the first kMaxSequenceTags tags; stderr
    // only says so, and the exit code stays kExitOk.
    if (analysis.exceeded)
        call.err() << "korva tags: more tags than " << kMaxSequenceTags << "; the first " << kMaxSequenceTags
                   << " are listed\n";
    // With --report the window's report lines are printed in place of the table, and the function
    // returns before the table is built; --compact and --delta only matter here.
    if (call.flag("--report")) {
        const TagReportOptions report{.form = call.flag("--compact") ? TagReportForm::Compact : TagReportForm::Full,
                                      .massDeltas = call.flag("--delta")};
        for (const std::string& line : TagReport(analysis, table, report)) call.out() << line << '\n';
        return kExitOk;
    }
    Table out({"tag", "sequence", "first_mass", "last_mass", "precision", "anchor", "masses", "deviations"});
    // Tags are numbered from 1 in the order FindSequenceTags returns them.
    for (size_t t = 0; t < analysis.tags.size(); ++t) {
        const SequenceTag& tag = analysis.tags[t];
        std::vector<double> peaks, deviations;
        for (size_t k = 0; k < tag.elements.size(); ++k) {
            peaks.push_back(tag.elements[k].mass);
            // A deviation belongs to a step between two peaks, so the first peak has none: a tag
            // of 3 peaks lists 3 masses and 2 deviations.
            if (k > 0) deviations.push_back(tag.elements[k].deviation);
        }
        // The anchor cell holds the one-letter code of the y1 residue when y1 is set, and is empty
        // when it is 0.
        out.addRow({static_cast<long long>(t + 1), TagText(tag, table, call.flag("--b-ions")),
                    Fixed{tag.elements.front().mass, 4}, Fixed{tag.elements.back().mass, 4},
                    Fixed{TagMeanDeviation(tag), 4},
                    tag.y1 ? std::string(1, table.entries[tag.y1].code) : std::string(), joined(peaks, 4),
                    joined(deviations, 4)});
    }
    call.print(out);
    return kExitOk;
}

}  // namespace

CommandSpec tagsCommand() {
    return {
        .name = "tags",
        .arguments = "[MASS...]",
        .summary = "sequence tags: chains of peaks whose differences are residue masses",
        .description =
            "Reads the masses typed as arguments or the peaks of --masses FILE (any peak-list format; a spectrum\n"
            "file's spectrum chosen with --spectrum N or --scan N, of which the 300 most intense peaks are taken).\n"
            "Two peaks are linked when their difference is a residue mass within the precision (Leu only, never\n"
            "Ile: they weigh the same); with --caf a residue followed by G or P is a step too, written with both\n"
            "letters. A peak below 220 Da that is the y1 ion of K or R (with --caf K as homoarginine) puts that\n"
            "residue first. Every branch is a tag of its own; at most 100 tags of at most 100 peaks are made, and\n"
            "stderr says when more were there. The sequence reads from the lightest peak up (a y-ion series);\n"
            "--b-ions reverses it. masses lists every peak of a tag, deviations each step's difference minus its\n"
            "residue mass. Precision and mass type default to the settings' SEQTAGMODE.",
        .minArguments = 0,
        .options =
            {
                {"--masses", "FILE", "the peaks of a peak-list or spectrum file"},
                {"--spectrum", "N", "the N-th spectrum of a spectrum file, from 1"},
                {"--scan", "N", "the spectrum with scan number N"},
                {"--precision", "DA", "0.001 to 2 Da (default 0.1, or the settings')"},
                {"--mono", "", "monoisotopic residue masses"},
                {"--average", "", "average residue masses"},
                {"--caf", "", "chemically assisted fragmentation: steps of a residue with G or P"},
                {"--b-ions", "", "read each tag as a b-ion series (reversed)"},
                {"--report", "", "print the report of the tag window instead of the table"},
                {"--compact", "", "with --report: the compact form"},
                {"--delta", "", "with --report: step differences instead of deviations"},
            },
        .run = runTags,
    };
}

}  // namespace korva::cli
