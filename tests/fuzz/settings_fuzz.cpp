// Settings files are edited by hand and copied between installations, so the reader must take any bytes.
// Beyond not crashing, the values must settle: once a document has been read and written, writing and reading
// it again changes nothing but the run counter. The MS/MS ion table kept in the same file settles the same way.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "ms/ion_definitions.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"

namespace {

bool sameMass(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool sameElements(const korva::ElementTable& a, const korva::ElementTable& b) {
    for (int slot = 1; slot <= korva::kElementSlots; ++slot) {
        if (a.symbol[slot] != b.symbol[slot] || a.name[slot] != b.name[slot]) return false;
        if (!sameMass(a.averageMass[slot], b.averageMass[slot]) || !sameMass(a.monoMass[slot], b.monoMass[slot]))
            return false;
    }
    return a.protonMass == b.protonMass && a.symbolLine == b.symbolLine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korva;
    static RecordingSink sink;
    static ScopedMessageSink scope(sink);
    sink.entries.clear();

    IniFile document;
    document.parse(std::string_view(reinterpret_cast<const char*>(data), size));

    // Two rounds settle the values: the first cuts texts and drops refused values; the second stores the
    // shipped element table at file precision when the first left no element.
    Settings settings;
    ElementTable elements;
    for (int round = 0; round < 2; ++round) {
        ApplySettingsDocument(settings, elements, document);
        document = SettingsDocument(settings, elements, document);
    }
    ApplySettingsDocument(settings, elements, document);
    IniFile again = SettingsDocument(settings, elements, document);

    Settings reread;
    ElementTable rereadElements;
    ApplySettingsDocument(reread, rereadElements, again);
    int32_t& runs = settings.defaults.runCount;
    if (runs < std::numeric_limits<int32_t>::max()) ++runs;
    if (!(reread == settings) || !sameElements(rereadElements, elements)) std::abort();

    const IonTable ions = ReadIonTable(again, elements);
    WriteIonTable(again, ions);
    const IonTable rereadIons = ReadIonTable(again, elements);
    for (int k = 0; k < kIonSlots; ++k) {
        const IonDefinition& a = ions[k];
        const IonDefinition& b = rereadIons[k];
        if (a.label != b.label || a.formula != b.formula || a.protons != b.protons || a.shown != b.shown ||
            a.kind != b.kind || a.protons < 0 || a.protons > kMaxIonProtons || a.kind < 0 || a.kind > kChainLossV)
            std::abort();
    }
    std::vector<double> losses = ReadRecentLosses(again);
    RememberLoss(losses, 18.0106);
    if (losses.size() > static_cast<size_t>(kMaxRecentLosses)) std::abort();
    return 0;
}
