#pragma once
// "Edit MS-MS parameters": the twelve ion types in two panels, their kind, formula, proton count and whether
// they are shown, "Display &4 decimals" and "&Default". OK hands back the table with its masses recomputed and
// writes the section MSMS when the settings file exists.
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "core/mass_table.h"
#include "ms/ion_definitions.h"

class QCheckBox;
class QTableWidget;

namespace korva {

// "Edit elemental composition" lives with the main window's dialogs, a library this one may not link; the
// program hands it in at start (app/korva3). It returns the edited formula, nothing when cancelled. Without
// one, "&Formula" asks for the formula as a line of text.
using CompositionEditorHook =
    std::function<std::optional<std::string>(QWidget* parent, const ElementTable& elements, const std::string& formula)>;
void SetIonCompositionEditor(CompositionEditorHook hook);

class TmsmsSetupDlg : public QDialog {
    Q_OBJECT
public:
    TmsmsSetupDlg(const IonTable& ions, const ElementTable& elements, bool fourDecimals, std::string settingsFile,
                  QWidget* parent = nullptr);

    const IonTable& ions() const { return ions_; }
    bool fourDecimals() const;
    QTableWidget* grid(bool nTerminal) const { return nTerminal ? nGrid_ : cGrid_; }
    QCheckBox* decimalsBox() const { return decimals_; }
    // Fills the grids with the shipped ion types ("&Default").
    void restoreDefaults();
    // "&Formula": edits the formula of the current row through "Edit elemental composition".
    void editFormula();

public slots:
    void accept() override;

private:
    void fill(const IonTable& ions);
    // The table as the grids hold it; false (after telling the user) when a formula cannot be read.
    bool readGrids(IonTable& ions) const;

    IonTable ions_;
    const ElementTable& elements_;
    std::string settingsFile_;
    QTableWidget* nGrid_ = nullptr;
    QTableWidget* cGrid_ = nullptr;
    QCheckBox* decimals_ = nullptr;
};

}  // namespace korva
