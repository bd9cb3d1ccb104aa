#pragma once
// The elemental composition editor, for windows whose library may not link the dialog's: the program hands it
// in at start. Without it a window offers the formula as a line of text only.
#include <functional>
#include <optional>
#include <string>

#include "core/element_table.h"

class QWidget;

namespace korva {

// The edited formula, or nothing when the user cancelled.
using FormulaEditorHook =
    std::function<std::optional<std::string>(QWidget* parent, const ElementTable& elements, const std::string& formula)>;

void SetFormulaEditor(FormulaEditorHook hook);
// Empty when the program handed none in.
const FormulaEditorHook& formulaEditor();

}  // namespace korva
