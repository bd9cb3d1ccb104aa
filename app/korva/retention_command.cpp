// korva retention: predicted reversed-phase HPLC retention of peptides.
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "digest/retention_model.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// Retention minutes are printed to two decimals; the "nan" rows of refused peptides use the same
// format.
constexpr int kMinuteDecimals = 2;

// The order of steps matters. The --model file and the peptide input are opened before loadEngine,
// and the record is set up after it. A peptide the model cannot place prints nan but leaves the
// exit code at kExitOk. Only refused peptides or a broken input file give kExitBadInput.
int runRetention(Invocation& call) {
    // The model file is read before the engine's start-up changes the current folder.
    RetentionModel model = DefaultRetentionModel();
    // File names keep the system's bytes: engine text (CP1252) would name another file.
    if (const std::optional<std::string> file = call.rawOption("--model")) {
        RecordingSink quiet;   // the reasons are told as one line below, not as the dialog's message
        ScopedMessageSink scoped(quiet);
        // While `scoped` lives, the loader's messages go to `quiet` and not to the usual sink.
        // Only the first recorded message is used as the reason.
        const std::optional<RetentionModel> loaded = LoadRetentionFile(*call.pathOption("--model"));
        if (!loaded) {
            // If the loader failed without recording a message, the error ends at the file name.
            // The reason is engine text, so it is converted from CP1252 before it joins the UTF-8
            // message.
            const std::string why = quiet.entries.empty() ? std::string() : ": " + quiet.entries.front().text;
            throw InputError("cannot use HPLC parameter file " + *file + cp1252ToUtf8(why));
        }
        model = *loaded;
    }
    SequenceInput input(call, {.noun = "peptides", .arguments = "PEPTIDE...", .fastaRecords = false});
    call.loadEngine();
    const MassTable& table = globalMassTable();
    // One record serves every peptide. InitRecord sets its terminals once, and SetResidues
    // replaces the residues for each peptide.
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);

    TableStream out({"peptide", "retention"}, call.out(), call.json());
    bool warned = false;
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        // A file entry is shown by its label ("entry N" when it has no name); an argument is shown
        // as it was typed.
        const std::string shown(sequence.entry ? sequence.label : sequence.name);
        const std::string residues = typedResidues(sequence.text, true);
        // For a file entry this is the entry's full length, which can be more than its residues
        // that were read. For an argument it is the count of typed letters after blanks are
        // dropped.
        const uint64_t length = sequence.entry ? sequence.entry->length : residues.size();
        if (length > static_cast<uint64_t>(kMaxResidues)) {
            call.err() << "korva retention: a peptide of " << length << " residues is longer than a sequence holds\n";
            warned = true;
            out.addRow({shown, Fixed{std::nan(""), kMinuteDecimals}});
            return;
        }
        // codesWithoutFormula returns the residue codes that have no formula. If any are present,
        // the peptide gets no prediction and the run exits with kExitBadInput.
        if (const std::string missing = table.codesWithoutFormula(residues); !missing.empty()) {
            call.err() << "korva retention: " << cp1252ToUtf8(sequence.label) << ": no mass-table formula for "
                       << cp1252ToUtf8(missing) << "; no prediction\n";
            warned = true;
            out.addRow({shown, Fixed{std::nan(""), kMinuteDecimals}});
            return;
        }
        SetResidues(*record, residues);
        AssignChains(*record, false);
        // The digest passes the peptide's average mass with its free termini; so does this.
        const double mass = PeptideMass(table, *record, 1, record->length, kAverageMass);
        // A nullopt from PredictRetention becomes nan without a warning, so it does not change the
        // exit code.
        const std::optional<double> minutes = PredictRetention(model, *record, 1, record->length, "", mass);
        out.addRow({shown, Fixed{minutes.value_or(std::nan("")), kMinuteDecimals}});
    });
    out.finish(complete);
    // A file that broke part-way counts the same as a refused peptide: exit kExitBadInput.
    if (!complete) warned = true;
    return warned ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec retentionCommand() {
    return {
        .name = "retention",
        .arguments = "[PEPTIDE...]",
        .summary = "predicted reversed-phase HPLC retention of peptides, in minutes",
        .description =
            "Each PEPTIDE is written in one-letter codes (lower case is read as upper case); \"-\" alone reads\n"
            "peptides from standard input, one per line; --fasta reads every entry of a sequence file. The mass\n"
            "of the model is the peptide's average mass with free termini. The model is the default one unless\n"
            "--model names an HPLC parameter file (.lcp). Peptides the model cannot place (above 400 residues,\n"
            "very small ones, and large ones that would elute after the gradient's end) print \"nan\" (null in JSON): no prediction. A peptide with a\n"
            "residue the mass file gives no formula, or one longer than a sequence holds, prints \"nan\" with a\n"
            "warning on stderr and exit code 1.",
        .options =
            {
                kFastaOption,
                {"--model", "FILE", "HPLC parameter file (.lcp) to predict with instead of the defaults"},
            },
        .run = runRetention,
    };
}

}  // namespace korva::cli
