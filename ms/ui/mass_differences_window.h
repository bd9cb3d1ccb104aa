#pragma once
// "Mass differences": what residue masses alone say about a mass, on three pages: the residue exchanges that
// explain a mass difference, the matrix of differences between residues, and the residue compositions that fit a
// mass.
#include <string>
#include <vector>

#include "ms/residue_differences.h"
#include "platform/qt/child_window.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace korva {

// The composition fit's precision steps by 0.01 up to 0.2 and by 0.1 above.
class FitPrecisionBox;

class TmassDiffDlg : public qt::ChildWindow {
    Q_OBJECT
public:
    explicit TmassDiffDlg(QWidget* parent = nullptr);
    ~TmassDiffDlg() override;

    enum Page { ExchangePage = 0, MatrixPage = 1, FitPage = 2 };
    QTabWidget* pages() const { return pages_; }
    // Exchange page.
    QLineEdit* differenceEdit() const { return difference_; }
    QListWidget* exchangeList() const { return exchanges_; }
    void searchExchanges();
    void invertDifference();
    // Matrix page.
    QTableWidget* matrix() const { return matrix_; }
    QSpinBox* decimalsBox() const { return decimals_; }
    // Fit page.
    QLineEdit* residuesEdit() const { return residues_; }
    QLineEdit* knownEdit() const { return known_; }
    QSpinBox* maxBox() const { return maxResidues_; }
    QComboBox* fragmentChoice() const { return fragment_; }
    QDoubleSpinBox* precisionBox() const;
    QDoubleSpinBox* massBox() const { return mass_; }
    QRadioButton* monoButton() const { return mono_; }
    QLabel* counter() const { return counter_; }
    QListWidget* fitList() const { return fitList_; }
    QPushButton* fitButton() const { return fitButton_; }
    const CompositionFit& fit() const { return fit_; }
    CompositionFitRequest fitRequest() const;
    // Runs the fit; the button reads "&Stop" meanwhile and a click on it cancels. False when nothing ran.
    bool runFit();
    void cancelFit() { cancel_ = true; }

    // The current page's text for the clipboard and for printing.
    std::string copyText() const;
    std::vector<std::string> printedLines() const;
    void copy() const;
    void print();
    bool printToPdf(const QString& path);

private:
    void showMatrix();
    QWidget* exchangePage();
    QWidget* matrixPage();
    QWidget* fitPage();

    QTabWidget* pages_ = nullptr;
    QLineEdit* difference_ = nullptr;
    QListWidget* exchanges_ = nullptr;
    std::vector<ResidueExchange> found_;
    QTableWidget* matrix_ = nullptr;
    QSpinBox* decimals_ = nullptr;
    QLineEdit* residues_ = nullptr;
    QLineEdit* known_ = nullptr;
    QSpinBox* maxResidues_ = nullptr;
    QComboBox* fragment_ = nullptr;
    FitPrecisionBox* precision_ = nullptr;
    QDoubleSpinBox* mass_ = nullptr;
    QRadioButton* mono_ = nullptr;
    QRadioButton* average_ = nullptr;
    QLabel* counter_ = nullptr;
    QListWidget* fitList_ = nullptr;
    QPushButton* fitButton_ = nullptr;
    CompositionFit fit_;
    CompositionFitRequest fitRequest_;
    bool running_ = false;
    bool cancel_ = false;
};

}  // namespace korva
