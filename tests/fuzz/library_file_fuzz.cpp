// Feeds arbitrary bytes to the library reader and the file-kind test. Whatever the text, every record read
// keeps its positions inside its residues and its tables within their capacities, and what the writer makes
// of a record read back is a fixed point: writing and reading it again changes nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "platform/file_util.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void checkRecord(const korva::SequenceRecord& r) {
    check(r.length >= 0 && r.length <= korva::kMaxResidues);
    check(r.markCount >= 0 && r.markCount <= korva::kMaxMarks);
    for (int k = 0; k < r.markCount; ++k) check(r.marks[k] >= 1 && r.marks[k] <= r.length);
    for (const korva::GroupSlot& slot : r.modifications) {
        check(slot.position >= 0 && slot.position <= r.length);
        if (slot.position) check((r.attributes[slot.position - 1] & korva::kModifiedBit) != 0);
        check(slot.name.size() <= korva::kGroupNameLength && slot.formula.size() <= korva::kGroupFormulaLength);
    }
    for (int k = 0; k < korva::kMaxCrossLinks; ++k) {
        check(r.linkFirst[k] <= r.length && r.linkSecond[k] <= r.length);
        check((r.linkFirst[k] == 0) == (r.linkSecond[k] == 0));
    }
    check(r.name.size() <= korva::kSequenceNameLength && r.id.size() <= korva::kLibraryIdLength);
    check(r.chainLetters.size() == korva::kChainLetterCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = korva::SplitLines(bytes);
    auto record = std::make_unique<korva::SequenceRecord>();
    auto again = std::make_unique<korva::SequenceRecord>();
    korva::tAnnotList annotations, againAnnotations;
    for (size_t start : korva::FindRecordStarts(lines)) {
        korva::ReadRecord(lines, start, table, *record, annotations);
        checkRecord(*record);
        const std::vector<std::string> written = korva::WriteRecordLines(*record, annotations, true, table);
        check(korva::FindRecordStarts(written).size() == 1);
        korva::ReadRecord(written, 0, table, *again, againAnnotations);
        checkRecord(*again);
        const std::vector<std::string> rewritten = korva::WriteRecordLines(*again, againAnnotations, true, table);
        korva::ReadRecord(rewritten, 0, table, *record, annotations);
        check(korva::WriteRecordLines(*record, annotations, true, table) == rewritten);
    }

    static const std::string path = "/tmp/korva-library-fuzz-" + std::to_string(getpid());
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        korva::FileKind(path);
    }
    return 0;
}
