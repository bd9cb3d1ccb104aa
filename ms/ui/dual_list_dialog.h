#pragma once
// "Enable/disable peptide masses": the masses of a peak list in two lists, enabled on the left and disabled on the
// right, moved by the four arrow buttons or a double click, and pre-screened against a background peptide list or
// an adduct file of the system folder. OK copies the flags (or, with "Delete disabled items", the surviving
// entries) back into the caller's list; Cancel leaves it alone.
#include <QDialog>

#include "ms/peak_enable.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace korva {

class TDualListDlg : public QDialog {
    Q_OBJECT
public:
    // `systemFolder` is where the "*.PEP" and "*.MOD" files of the pre-screens are listed from; the tolerance is
    // in percent (the settings' SEARCH TOLERANCE).
    TDualListDlg(PeakList& list, const std::string& systemFolder, double tolerancePercent, QWidget* parent = nullptr);

    // The mass type adduct masses are taken in; average until the caller says otherwise.
    void setAdductMassType(PeakMassType type) { adductMassType_ = type; }

    QListWidget* enabledList() const { return enabledList_; }
    QListWidget* disabledList() const { return disabledList_; }
    QPushButton* disableButton() const { return disable_; }
    QPushButton* enableButton() const { return enable_; }
    QPushButton* disableAllButton() const { return disableAll_; }
    QPushButton* enableAllButton() const { return enableAll_; }
    QComboBox* backgroundChoice() const { return backgroundChoice_; }
    QComboBox* adductChoice() const { return adductChoice_; }
    QPushButton* backgroundButton() const { return background_; }
    QPushButton* adductButton() const { return adducts_; }
    QCheckBox* deleteDisabledBox() const { return deleteDisabled_; }

public slots:
    void accept() override;

private:
    void showLists();
    void moveSelected(bool toDisabled);
    void screenBackground();
    void screenAdducts();
    std::string chosenPath(const QComboBox* choice) const;

    PeakList& list_;
    PeakEnableModel model_;
    std::string systemFolder_;
    double tolerancePercent_;
    PeakMassType adductMassType_ = kPeakMassAverage;
    QListWidget* enabledList_ = nullptr;
    QListWidget* disabledList_ = nullptr;
    QPushButton* disable_ = nullptr;
    QPushButton* enable_ = nullptr;
    QPushButton* disableAll_ = nullptr;
    QPushButton* enableAll_ = nullptr;
    QComboBox* backgroundChoice_ = nullptr;
    QComboBox* adductChoice_ = nullptr;
    QPushButton* background_ = nullptr;
    QPushButton* adducts_ = nullptr;
    QCheckBox* deleteDisabled_ = nullptr;
};

}  // namespace korva
