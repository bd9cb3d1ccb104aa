#pragma once
// TSeqInfoDlg, the sequence information dialog of a sequence window: five pages over one SequenceInfo, with copy
// and print of the page shown. Opened modally through WindowKind::SequenceInformation.
#include <QDialog>

#include "shell/sequence_info.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace korva {

class WindowFactory;
namespace qt {
class StickChart;
}

// The page the dialog opens on, carried as a property of the opening window while the maker runs (an int 0..4,
// SequenceInfoPage); without it the first page.
constexpr const char* kSequenceInfoPageProperty = "korvaSequenceInfoPage";

class TSeqInfoDlg : public QDialog {
    Q_OBJECT
public:
    TSeqInfoDlg(SequenceInfo info, SequenceInfoPage first, QWidget* parent = nullptr);

    const SequenceInfo& info() const { return info_; }
    SequenceInfoPage currentPage() const;
    void showPage(SequenceInfoPage page);
    bool negative() const { return negative_; }
    // "+" / "-" of the mass values page.
    void toggleSign();
    // The copy button: the current page's text; on the isotope page first "Yes = Copy graphics, No = Copy list".
    void copyToClipboard();
    // The print button: the current page's lines after "Printing options".
    void print();

    QTabWidget* tabs() const { return tabs_; }
    QTableWidget* ionTable() const { return ions_; }
    QTableWidget* isotopeTable() const { return isotopeList_; }
    qt::StickChart* isotopeChart() const { return isotopeChart_; }
    QChartView* pieChart() const { return pie_; }
    QComboBox* conversionChoice() const { return conversion_; }
    QLineEdit* amountInput() const { return amount_; }
    QLineEdit* absorbanceInput() const { return absorbance_; }
    QLabel* conversionResult() const { return conversionResult_; }
    QLabel* concentration() const { return concentration_; }

private:
    QWidget* sequencePage();
    QWidget* compositionPage();
    QWidget* massPage();
    QWidget* calculationsPage();
    QWidget* isotopePage();
    void fillIons();
    void updateConversion();
    void pageChanged(int index);

    SequenceInfo info_;
    bool negative_ = false;
    bool toldTooBig_ = false;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* ions_ = nullptr;
    QLabel* ionHeader_ = nullptr;
    QPushButton* signButton_ = nullptr;
    QComboBox* conversion_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLabel* conversionResult_ = nullptr;
    std::array<QLabel*, 3> references_{};
    QLineEdit* absorbance_ = nullptr;
    QLabel* concentration_ = nullptr;
    QTableWidget* isotopeList_ = nullptr;
    qt::StickChart* isotopeChart_ = nullptr;
    QChartView* pie_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
};

// Registers the maker of WindowKind::SequenceInformation: over a sequence window opener, the dialog runs modally
// on the record's information (the tables and settings of the moment, the isotope tables of the system folder)
// and the maker returns null, since nothing stays open.
void RegisterSequenceInformation(WindowFactory& factory);

}  // namespace korva
