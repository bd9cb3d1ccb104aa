// Peptide lists, bare residue files and clipboard text come from anywhere: any bytes must give a record within
// its limits, with cleavage positions rising inside the sequence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/mass_table.h"
#include "platform/message_sink.h"
#include "seqio/ascii_buffer.h"
#include "seqio/peptide_list_file.h"
#include "seqio/residue_text.h"

namespace {

class QuietSink : public korva::MessageSink {
public:
    korva::MessageAnswer show(korva::MessageKind, std::string_view, korva::MessageButtons) override {
        return korva::MessageAnswer::Ok;
    }
    void showTransient(std::string_view, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietSink sink;
    static korva::ScopedMessageSink scope(sink);
    static const korva::MassTable table = korva::defaultMassTable();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    static korva::SequenceRecord record;
    korva::InitRecord(record, table.terminals);
    korva::ReadPeptideList(text, "fuzz.txt", record);
    if (record.length < 0 || record.length > korva::kMaxResidues) std::abort();
    int previous = 0;
    for (int16_t position : record.cleavageList) {
        if (position == 0) break;
        if (position <= previous || position > record.length) std::abort();
        previous = position;
    }

    for (char c : korva::PlainTextResidues(text, table))
        if (!table.isResidueCode(c)) std::abort();
    const auto entries = korva::ClipboardFastaEntries(text, table);
    if (entries.size() > static_cast<size_t>(korva::kMaxFastaTextEntries)) std::abort();
    for (const auto& entry : entries)
        if (entry.residues.empty() || entry.residues.size() > static_cast<size_t>(korva::kMaxResidues)) std::abort();
    return 0;
}
