// Modification files come from users and other installations: any bytes must load without reading or writing
// outside the table, the loaded table must keep its invariants, and what it writes must read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/modification_apply.h"
#include "core/modification_table.h"
#include "platform/message_sink.h"

namespace {

class QuietSink : public korva::MessageSink {
public:
    korva::MessageAnswer show(korva::MessageKind, std::string_view, korva::MessageButtons) override {
        return korva::MessageAnswer::Ok;
    }
    void showTransient(std::string_view, int) override {}
};

void checkInvariants(const korva::ModificationTable& table) {
    using namespace korva;
    if (table.count < 0 || table.count > kMaxModificationEntries) std::abort();
    for (int e = 0; e < kMaxModificationEntries; ++e) {
        const ModificationEntry& entry = table.entries[e];
        if (e < table.count && !IsUsableModification(entry)) std::abort();
        if (e >= table.count && !entry.name.empty()) std::abort();
        if (entry.chargeCode < kChargeAcidic || entry.chargeCode > kChargeBasic) std::abort();
        if (entry.terminalKind < kAnyResidue || entry.terminalKind > kLastResidueOnly) std::abort();
        if (entry.name.size() > kModificationNameLength || entry.formula.size() > kModificationFormulaLength ||
            entry.residues.size() > kModificationResiduesLength)
            std::abort();
        if (entry.residueMask & ~ResidueMaskFromText("")) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietSink sink;
    static korva::ScopedMessageSink scope(sink);
    static const korva::MassTable masses = korva::defaultMassTable();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    korva::ModificationTable table;
    if (korva::ReadModificationFileText(table, masses.elements, text) != korva::ModificationReadResult::Loaded)
        return 0;
    checkInvariants(table);

    korva::ModificationTable again;
    if (korva::ReadModificationFileText(again, masses.elements, korva::ModificationFileText(table)) !=
        korva::ModificationReadResult::Loaded)
        std::abort();
    checkInvariants(again);
    if (again.count != table.count) std::abort();
    for (int e = 0; e < table.count; ++e) {
        const korva::ModificationEntry& a = table.entries[e];
        const korva::ModificationEntry& b = again.entries[e];
        if (a.name != b.name || a.residueMask != b.residueMask || a.chargeCode != b.chargeCode) std::abort();
        if (a.massOnly && (a.averageMass != b.averageMass || a.monoMass != b.monoMass)) std::abort();
    }

    // Every entry on the first residue of its own residues text, by name, as the command line does it.
    auto record = std::make_unique<korva::SequenceRecord>();
    korva::InitRecord(*record, masses.terminals);
    for (int e = 0; e < table.count; ++e) {
        korva::SetResidues(*record, table.entries[e].residues);
        (void)korva::ApplyModificationByName(*record, 1, table, table.entries[e].name);
    }
    return 0;
}
