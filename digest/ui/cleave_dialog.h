#pragma once
// The cleavage dialog: page "&Automatic digest" picks an enzyme of the list with its missed cleavages, options and
// mass window; page "&Other cleavages" offers cyanogen bromide, manual cleavage or a rule typed in. OK hands back
// the DigestRequest its CleaveDialogModel builds. One dialog serves the whole program and keeps its mass limits
// and options between uses.
#include <QDialog>

#include <optional>

#include "core/mass_table.h"
#include "digest/digest_request.h"
#include "digest/enzyme_list.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;

namespace korva {

class TCleaveBox : public QDialog {
    Q_OBJECT
public:
    // `enzymes` is edited in place by the Edit button (the caller stores it in the settings).
    TCleaveBox(const MassTable& table, EnzymeList& enzymes, QWidget* parent = nullptr);

    // Every opening: resets partials, radio item, row and terminal groups, shows `page` and refills the rows.
    void activate(CleaveDialogModel::Page page);
    // The request of the last OK.
    const std::optional<DigestRequest>& request() const { return request_; }
    CleaveDialogModel& model() { return model_; }
    const EnzymeList& enzymes() const { return enzymes_; }

    QTabWidget* pages() const { return pages_; }
    QListWidget* autoEnzymeBox() const { return enzymeBox_; }
    QSpinBox* partialEdit() const { return partials_; }
    QSpinBox* lowMassField() const { return low_; }
    QSpinBox* highMassField() const { return high_; }
    QCheckBox* modifChk() const { return modifChk_; }
    QCheckBox* limitMassChk() const { return limitMassChk_; }
    QCheckBox* preManualChk() const { return preManualChk_; }
    QCheckBox* hyXChk() const { return hyXChk_; }
    QButtonGroup* cleaveRadio() const { return radio_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* paramEdit() const { return param_; }

public slots:
    void accept() override;
    // The Edit button: TeditEnzymeDlg on the selected slot; OK stores both texts and rebuilds the rows.
    void editEnzyme();
    // The Terminals button: the terminal groups of the digest from the terminal-group table.
    void chooseTerminals();

private:
    void fillRows();
    void readControls();

    const MassTable& table_;
    EnzymeList& enzymes_;
    CleaveDialogModel model_;
    std::optional<DigestRequest> request_;
    QTabWidget* pages_;
    QListWidget* enzymeBox_;
    QSpinBox* partials_;
    QSpinBox* low_;
    QSpinBox* high_;
    QCheckBox* modifChk_;
    QCheckBox* limitMassChk_;
    QCheckBox* preManualChk_;
    QCheckBox* hyXChk_;
    QButtonGroup* radio_;
    QLineEdit* name_;
    QLineEdit* param_;
};

}  // namespace korva
