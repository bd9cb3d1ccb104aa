#pragma once
// "Search for mass": the measured masses (typed, pasted or loaded from any peak-list or spectrum file) and the
// options of a mass search. OK hands back a MassSearchRequest with every entry brought to the chosen ion type.
#include <QDialog>

#include <string>
#include <vector>

#include "ms/mass_search.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace korva {

class TMSsearchDlg : public QDialog {
    Q_OBJECT
public:
    // Shows `initial` (its entries in the grid, its options in the controls). The enzyme names, the modification
    // files of the system folder and the precision unit come from the settings.
    explicit TMSsearchDlg(const MassSearchRequest& initial, QWidget* parent = nullptr);

    // The request OK built; meaningful after the dialog was accepted.
    const MassSearchRequest& request() const { return request_; }

    // Grid rows: mass, OK (the row takes part), label.
    void setMasses(const std::vector<double>& masses);
    void pasteMasses();
    // "MS di&ff": the difference table of the grid's masses.
    void openDifferenceTable();
    // Any peak-list file; spectrum files give the precursors of their MS/MS spectra (MH+). False when nothing read.
    bool loadMasses(const QString& path);
    bool saveMasses(const QString& path);
    void editMasses();
    void copyMasses();
    void clearMasses();
    enum class RowCommand { CheckAll, InvertChecks, InsertLine, DeleteLine, ClearTable };
    void rowCommand(RowCommand command);

    QTableWidget* massGrid() const { return grid_; }
    QLineEdit* infoField() const { return info_; }
    QRadioButton* averageButton() const { return average_; }
    QRadioButton* monoButton() const { return mono_; }
    QRadioButton* ionButton(SearchIon ion) const { return ions_[static_cast<int>(ion)]; }
    QCheckBox* multiChargedBox() const { return multiCharged_; }
    QDoubleSpinBox* precisionField() const { return precision_; }
    QComboBox* enzymeChoice() const { return enzyme_; }
    QRadioButton* markFitsButton() const { return markFits_; }
    QComboBox* modificationChoice() const { return modFile_; }
    QSpinBox* maxModificationsField() const { return maxMods_; }
    QSpinBox* switchMassField() const { return switchMass_; }
    // "Search all &windows": the request goes to the multi-window search instead of a result window.
    QCheckBox* allWindowsBox() const { return allWindows_; }
    bool searchAllWindows() const;

public slots:
    void accept() override;

private:
    void build();
    void showRequest(const MassSearchRequest& request);
    void showEntries(const PeakList& list);
    PeakList gridList() const;
    // The rows' masses as they stand: a row typed by hand is in the ion type the dialog shows.
    std::vector<Peak> usableEntries() const;

    MassSearchRequest request_;
    bool ppm_ = false;
    std::string systemFolder_;
    QTableWidget* grid_ = nullptr;
    QLineEdit* info_ = nullptr;
    QRadioButton* average_ = nullptr;
    QRadioButton* mono_ = nullptr;
    QRadioButton* ions_[3] = {};
    QCheckBox* multiCharged_ = nullptr;
    QCheckBox* allWindows_ = nullptr;
    QDoubleSpinBox* precision_ = nullptr;
    QComboBox* enzyme_ = nullptr;
    QRadioButton* exactFits_ = nullptr;
    QRadioButton* markFits_ = nullptr;
    QComboBox* modFile_ = nullptr;
    QSpinBox* maxMods_ = nullptr;
    QSpinBox* switchMass_ = nullptr;
};

}  // namespace korva
