// Peptide lists are pasted and loaded from whatever text is at hand: any bytes, as a file or as the clipboard,
// must give at most 250 peptides of 1..255 residue letters of the table with names inside their limit, and
// searches over them that never step outside a sequence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dbsearch/peptide_list_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool clipboard : {false, true}) {
        korva::PeptideListReading reading = korva::ParsePeptideList(text, table, clipboard);
        if (reading.peptides.size() > static_cast<size_t>(korva::kMaxListPeptides)) std::abort();
        for (const korva::ListPeptide& p : reading.peptides) {
            if (p.sequence.empty() || p.sequence.size() > static_cast<size_t>(korva::kMaxListPeptideResidues)) std::abort();
            if (p.name.size() > korva::kMaxListPeptideName) std::abort();
            for (char c : p.sequence)
                if (c < 'A' || c > 'Z') std::abort();
        }
        korva::ComputePeptideMasses(reading.peptides, table, "H2O1");
        korva::PeptideListSettings settings;
        settings.ppm = 200;
        const korva::PeptideListResult result =
            korva::SearchPeptideFragments(reading.peptides, {500.0, 1500.0}, table, settings);
        for (const korva::PeptideListHit& h : result.hits) {
            const auto& seq = reading.peptides[h.peptide].sequence;
            if (h.start < 1 || h.end < h.start || static_cast<size_t>(h.end) > seq.size()) std::abort();
        }
    }
    return 0;
}
