#pragma once
// "Create exclusion list": the four pages that turn a peptide window's digest into a precursor list, its review,
// the copy and the save. The pages' rules live in ExclusionWizard; this binds them to controls.
#include <QDialog>

#include <array>
#include <memory>

#include "ms/exclusion_list.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace korva {

class tBaseSeq;
namespace qt {
class ChildWindow;
}

class TExclLstDlg : public QDialog {
    Q_OBJECT
public:
    TExclLstDlg(std::vector<ExclusionPeptide> peptides, const ExclusionEnvironment& environment, QWidget* parent = nullptr);

    ExclusionWizard& wizard() { return wizard_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* copyButton() const { return copy_; }
    QListWidget* review() const { return review_; }
    QLabel* pageLabel() const { return pageLabel_; }

    void nextPage();
    void previousPage();
    void copyList();

private:
    void readControls();
    void showPage();
    bool save();

    ExclusionWizard wizard_;
    QStackedWidget* pages_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* copy_ = nullptr;
    QRadioButton* partial_ = nullptr;
    QRadioButton* modifiedOnly_ = nullptr;
    QButtonGroup* variable_ = nullptr;
    std::array<QCheckBox*, kMaxExclusionCharge + 1> charges_{};
    QButtonGroup* format_ = nullptr;
    QRadioButton* average_ = nullptr;
    QLineEdit* difference_ = nullptr;
    QLabel* reviewLabel_ = nullptr;
    QListWidget* review_ = nullptr;
};

// The wizard on the peptides of the window that opens it (ParentPeptides) and that window's record; modal.
qt::ChildWindow* RunExclusionList(tBaseSeq* opener);

}  // namespace korva
