#pragma once
// "Edit elemental composition" (TedComposDlg): a counter per element of the element table, the formula they make
// and its masses. Used by the modification dialog and the "&Composition calculator".
#include <QDialog>

#include <map>
#include <string>
#include <string_view>

#include "shell/composition_editor.h"

class QLabel;
class QLineEdit;
class QSpinBox;

namespace korva {

class TedComposDlg : public QDialog {
    Q_OBJECT
public:
    // Preset from `formula`; `elements` must outlive the dialog.
    TedComposDlg(const ElementTable& elements, std::string_view formula, QWidget* parent = nullptr);

    // The formula text; read after OK.
    std::string formula() const { return editor_.text(); }
    QSpinBox* counter(int slot) const;
    QString massText() const;

private:
    void refresh();

    CompositionEditor editor_;
    std::map<int, QSpinBox*> counters_;
    QLineEdit* text_ = nullptr;
    QLabel* masses_ = nullptr;
};

}  // namespace korva
