#include "seqio/peptide_list_file.h"

#include <algorithm>
#include <string>

#include "seqio/library_record.h"
#include "seqio/residue_text.h"

namespace korva {

bool ReadPeptideList(std::string_view text, std::string_view fileName, SequenceRecord& record) {
    std::string residues;
    record.cleavageList.fill(0);
    int cuts = 0;
    for (const std::string& line : SplitLines(text)) {
        for (char c : line)
            if (kPeptideListLetters.find(c) != std::string_view::npos) residues += c;
        const int length = static_cast<int>(std::min<size_t>(residues.size(), kMaxResidues));
        if (length > 0 && cuts < kMaxCleavagePositions && (cuts == 0 || record.cleavageList[cuts - 1] != length))
            record.cleavageList[cuts++] = static_cast<int16_t>(length);
    }
    record.name = "Peptide list : " + std::string(fileName);
    return SetResiduesOrSayCut(record, residues);
}

}  // namespace korva
