// Arbitrary clipboard text through the sequence editor: paste classification, then the text (pasted plain, an
// entry's residues, or the bytes themselves) rebuilt into a record that carries modifications and a link, and OK.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/mass_table.h"
#include "platform/message_sink.h"
#include "shell/sequence_editor_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    static korva::RecordingSink sink;
    static korva::ScopedMessageSink scoped(sink);
    sink.entries.clear();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    korva::SequenceRecord record;
    korva::InitRecord(record, table.terminals);
    korva::SetResidues(record, "MKSAGCCKLLSTY");
    korva::GroupSlot slot;
    korva::SetGroupFormula(slot, table.elements, "Phosphoryl", "P1O3H1");
    slot.position = 12;
    korva::AddModification(record, slot);
    korva::AddCrossLink(record, 6, 13);

    korva::SequenceEditorModel model(table, record);
    const korva::PastedText pasted = model.classifyPaste(text);
    model.setText(pasted.residues);
    model.setText(text);
    (void)model.statusMass(korva::kMonoMass);
    (void)model.elementCounts();
    (void)model.modificationLines();
    model.accept(pasted.kind == korva::PastedText::Kind::Entry ? pasted.residues : std::string(text),
                 {pasted.name, pasted.accession, 0, std::string(text.substr(0, 8))});
    if (record.length > korva::kMaxResidues) __builtin_trap();
    for (const korva::GroupSlot& s : record.modifications)
        if (s.position > record.length) __builtin_trap();
    for (int i = 0; i < korva::kMaxCrossLinks; ++i)
        if (record.linkFirst[i] > record.length || record.linkSecond[i] > record.length) __builtin_trap();
    return 0;
}
