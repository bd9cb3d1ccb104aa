/*
 * Gathers the masses for a search command, either from typed arguments or from the peaks of one
 * file named by --masses, where --spectrum or --scan chooses a spectrum. The file is read through
 * PeakInput while a RecordingSink catches the engine's messages. An error among them fails the
 * command, and the other messages are echoed to stderr under the command's name. Only enabled
 * peaks with a positive mass are returned.
 */
#include "app/korva/peak_masses_option.h"

#include <memory>

#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "seqio/peak_file.h"

namespace korva::cli {

namespace {

long long positiveNumber(Invocation& call, std::string_view option) {
    const auto text = call.option(option);
    const auto value = text ? parseInteger(*text) : std::nullopt;
    if (!value || *value <= 0) throw UsageError(std::string(option) + " takes a number from 1: " + text.value_or(""));
    return *value;
}

SpectrumChoice spectrumChoice(Invocation& call) {
    if (call.option("--spectrum") && call.option("--scan")) throw UsageError("--spectrum and --scan exclude each other");
    if (call.option("--spectrum")) return {SpectrumChoice::By::Position, positiveNumber(call, "--spectrum")};
    if (call.option("--scan")) return {SpectrumChoice::By::Scan, positiveNumber(call, "--scan")};
    return {};
}

}  // namespace

// Typed masses must parse and lie in (0, kMaxPeakMass]; NaN fails the > 0 test, and the typed
// order is kept.
std::vector<double> readPeakMasses(Invocation& call, const std::string& command, bool argumentsAllowed) {
    std::vector<double> masses;
    const auto file = call.rawOption("--masses");
    const SpectrumChoice choice = spectrumChoice(call);
    if (!file) {
        // With argumentsAllowed false the file is the only source, even when arguments were typed.
        if (!argumentsAllowed || call.arguments().empty()) throw UsageError("give the masses with --masses FILE");
        if (choice.by != SpectrumChoice::By::None) throw UsageError("--spectrum and --scan choose from --masses FILE");
        for (const std::string& text : call.arguments()) {
            const auto value = parseDouble(text);
            if (!value || !(*value > 0) || *value > kMaxPeakMass) throw InputError("no mass: " + text);
            masses.push_back(*value);
        }
        return masses;
    }
    // Arguments beside --masses are refused whatever argumentsAllowed says.
    if (!call.arguments().empty()) throw UsageError("give masses as arguments or --masses FILE, not both");
    const std::string path = *call.pathOption("--masses");
    requireInputFile(path, *file);
    PeakInput input;
    if (!input.open(path)) throw InputError(*file + ": " + oneLine(input.error()));
    if (choice.by != SpectrumChoice::By::None && !IsSpectrumType(input.type()))
        throw UsageError(*file + ": --spectrum and --scan need a spectrum file, not a " +
                         std::string(PeakFileTypeName(input.type())));
    auto list = std::make_unique<PeakList>();
    RecordingSink sink;
    {
        ScopedMessageSink scoped(sink);
        input.read(*list, false, choice);
    }
    // Entries are handled in order, so notices before the first error are printed and those after
    // it are not.
    for (const auto& entry : sink.entries) {
        if (entry.kind == MessageKind::Error) throw InputError(*file + ": " + oneLine(entry.text));
        call.err() << "korva " << command << ": " << *file << ": " << oneLine(entry.text) << '\n';
    }
    for (const Peak& peak : list->entries)
        if (peak.on && peak.mass > 0) masses.push_back(peak.mass);
    if (masses.empty()) throw InputError(*file + ": no peaks");
    return masses;
}

}  // namespace korva::cli
