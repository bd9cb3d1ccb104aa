#pragma once
// "Ladder sequence": the N- and C-terminal ladders of a peptide typed or taken from the sequence window's
// selection, with its mass type, charge, decimals and parent termini; copied and printed as listed.
#include <QDialog>

#include <string>
#include <vector>

#include "core/ui/base_seq_window.h"
#include "digest/ladder.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;

namespace korva {

// "Set peptide parameters": whether the parent's termini replace the free ones.
class TSetPepParam : public QDialog {
    Q_OBJECT
public:
    TSetPepParam(const std::string& parentName, bool parentN, bool parentC, QWidget* parent = nullptr);
    bool parentN() const;
    bool parentC() const;
    QCheckBox* nBox() const { return n_; }
    QCheckBox* cBox() const { return c_; }

private:
    QCheckBox* n_ = nullptr;
    QCheckBox* c_ = nullptr;
};

class TLadderSeqForm : public tBaseSeq {
    Q_OBJECT
public:
    TLadderSeqForm(int first, int last, QWidget* parent = nullptr);

    // Takes residues first..last of the parent and the modifications inside them.
    void showRange(int first, int last);
    void setPeptide(const std::string& residues);
    void cycleCharge();
    void setCharge(int charge);
    void toggleMassType();
    void toggleDecimals();
    void setParentTermini(bool n, bool c);
    void setup();   // the dialog
    void copyToClipboard();
    void print();
    bool printToPdf(const QString& path);

    const LadderInput& input() const { return input_; }
    QListWidget* list() const { return list_; }
    QLineEdit* peptideEdit() const { return peptide_; }
    QLabel* massPanel() const { return mass_; }
    QPushButton* chargeButton() const { return charge_; }
    QPushButton* decimalsButton() const { return decimals_; }
    QPushButton* massTypeButton() const { return massType_; }
    std::vector<std::string> lines() const { return lines_; }

    bool handleNotice(const qt::Notice& notice) override;

private:
    void recompute();
    void buildMenu();

    LadderInput input_;
    std::vector<std::string> lines_;
    QLineEdit* peptide_ = nullptr;
    QLabel* mass_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* decimals_ = nullptr;
    QPushButton* massType_ = nullptr;
    QPushButton* charge_ = nullptr;
    QListWidget* list_ = nullptr;
};

qt::ChildWindow* MakeLadderWindow(tBaseSeq* opener);

}  // namespace korva
