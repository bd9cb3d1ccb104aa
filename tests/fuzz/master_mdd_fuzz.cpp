// Master modification files are edited by hand: any bytes must read within the section and entry limits, and
// what is written must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/master_modifications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korva;
    static const ElementTable elements = defaultElementTable();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    MasterModifications master = ReadMasterModificationsText(text);
    if (master.sections.size() > static_cast<size_t>(kMaxMasterSections)) std::abort();
    for (const MasterSection& section : master.sections) {
        if (section.name.size() > kMasterSectionNameLength) std::abort();
        if (section.entries.size() > static_cast<size_t>(kMaxMasterSectionEntries)) std::abort();
        for (const MasterEntry& entry : section.entries) {
            if (entry.name.size() > kMasterFieldLength || entry.formula.size() > kMasterFieldLength ||
                entry.residues.size() > kMasterFieldLength)
                std::abort();
            (void)ModificationFromMasterEntry(elements, entry);
        }
    }

    // Sections without a name and entries without a name are not written; everything else comes back.
    const std::string written = MasterModificationsText(master, MasterSaveMode::Save);
    if (MasterModificationsText(ReadMasterModificationsText(written), MasterSaveMode::Save) != written) std::abort();
    return 0;
}
