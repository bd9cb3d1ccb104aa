#include "core/ui/formula_editor_hook.h"

namespace korva {

namespace {

FormulaEditorHook& editorHook() {
    static FormulaEditorHook hook;
    return hook;
}

}  // namespace

void SetFormulaEditor(FormulaEditorHook hook) { editorHook() = std::move(hook); }

const FormulaEditorHook& formulaEditor() { return editorHook(); }

}  // namespace korva
