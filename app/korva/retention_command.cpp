// korva retention: predicted reversed-phase HPLC retention of peptides.
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/korva/cli.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "digest/retention_model.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

constexpr int kMinuteDecimals = 2;

// The codes of `residues` whose mass-table entry has no formula ("1, B"): such a residue weighs nothing, and
// the mass the model needs would silently be that of a smaller peptide.
std::string unweighableCodes(const MassTable& table, std::string_view residues) {
    std::array<bool, 256> seen{};
    std::string missing;
    for (char c : residues) {
        const auto code = static_cast<uint8_t>(c);
        if (seen[code]) continue;
        seen[code] = true;
        if (table.hasFormula(c)) continue;
        missing += missing.empty() ? "" : ", ";
        missing += c;
    }
    return missing;
}

int runRetention(Invocation& call) {
    // The model file is read before the engine's start-up changes the current folder.
    RetentionModel model = DefaultRetentionModel();
    if (const std::optional<std::string> file = call.option("--model")) {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(*file, error);
        RecordingSink quiet;   // the reasons are told as one line below, not as the dialog's message
        ScopedMessageSink scoped(quiet);
        const std::optional<RetentionModel> loaded = LoadRetentionFile(error ? *file : absolute.string());
        if (!loaded) {
            const std::string why = quiet.entries.empty() ? std::string() : ": " + quiet.entries.front().text;
            throw InputError("cannot use HPLC parameter file " + *file + cp1252ToUtf8(why));
        }
        model = *loaded;
    }
    call.loadEngine();
    const MassTable& table = globalMassTable();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);

    TableStream out({"peptide", "retention"}, call.out(), call.json());
    bool warned = false;
    for (const std::string& item : call.inputItems()) {
        std::string residues;
        for (char c : item)
            if (static_cast<uint8_t>(c) > 32) residues += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (residues.size() > static_cast<size_t>(kMaxResidues)) {
            call.err() << "korva retention: a peptide of " << residues.size() << " residues is longer than a sequence holds\n";
            warned = true;
            out.addRow({item, Fixed{std::nan(""), kMinuteDecimals}});
            continue;
        }
        if (const std::string missing = unweighableCodes(table, residues); !missing.empty()) {
            call.err() << "korva retention: " << cp1252ToUtf8(item) << ": no mass-table formula for "
                       << cp1252ToUtf8(missing) << "; no prediction\n";
            warned = true;
            out.addRow({item, Fixed{std::nan(""), kMinuteDecimals}});
            continue;
        }
        SetResidues(*record, residues);
        AssignChains(*record, false);
        // The digest passes the peptide's average mass with its free termini; so does this.
        const double mass = PeptideMass(table, *record, 1, record->length, kAverageMass);
        const std::optional<double> minutes = PredictRetention(model, *record, 1, record->length, "", mass);
        out.addRow({item, Fixed{minutes.value_or(std::nan("")), kMinuteDecimals}});
    }
    out.finish();
    return warned ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec retentionCommand() {
    return {
        .name = "retention",
        .arguments = "PEPTIDE...",
        .summary = "predicted reversed-phase HPLC retention of peptides, in minutes",
        .description =
            "Each PEPTIDE is written in one-letter codes (lower case is read as upper case); \"-\" alone reads\n"
            "peptides from standard input, one per line. The mass of the model is the peptide's average mass\n"
            "with free termini. The model is the default one unless --model names an HPLC parameter file\n"
            "(.lcp). Peptides the model cannot place (above 400 residues, very small ones, and large ones that\n"
            "would elute after the gradient's end) print \"nan\" (null in JSON): no prediction. A peptide with a\n"
            "residue the mass file gives no formula, or one longer than a sequence holds, prints \"nan\" with a\n"
            "warning on stderr and exit code 1.",
        .minArguments = 1,
        .options =
            {
                {"--model", "FILE", "HPLC parameter file (.lcp) to predict with instead of the defaults"},
            },
        .run = runRetention,
    };
}

}  // namespace korva::cli
