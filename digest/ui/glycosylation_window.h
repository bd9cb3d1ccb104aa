#pragma once
// "Complex N-glycosylation": the glycoform masses of the digest peptides that hold a sequon (N?S, N?T, N?C),
// for the one chosen, with the copy panel that writes them for every fucose/bisecting variant and peptide.
#include <QWidget>

#include <string>
#include <vector>

#include "core/ui/base_seq_window.h"
#include "digest/glycoforms.h"
#include "digest/peptide_list.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace korva {

class TN_glycForm : public tBaseSeq {
    Q_OBJECT
public:
    // `peptides` are the digest's; those holding a sequon residue are listed, `selected` chosen when it is one.
    TN_glycForm(const std::vector<PeptideRecord>& peptides, const PeptideRecord* selected, QWidget* parent = nullptr);

    const std::vector<GlycoPeptide>& listed() const { return listed_; }
    int chosen() const;
    void choose(int row);
    void toggleMassType();
    void toggleFamily();
    void copyToClipboard();   // the copy notification: the chosen peptide and the list as shown
    void copyGlycoforms();    // the copy panel's OK
    void print();
    bool printToPdf(const QString& path);
    std::vector<std::string> lines() const { return lines_; }

    QListWidget* peptideList() const { return peptideList_; }
    QListWidget* list() const { return list_; }
    QCheckBox* fucoseBox() const { return fucose_; }
    QCheckBox* bisectingBox() const { return bisecting_; }
    QPushButton* massTypeButton() const { return massType_; }
    QPushButton* copyButton() const { return copy_; }
    QWidget* copyPanel() const { return panel_; }
    QCheckBox* panelComplex() const { return panelComplex_; }
    QCheckBox* panelVariants() const { return panelVariants_; }
    QCheckBox* panelAll() const { return panelAll_; }
    QCheckBox* panelHighMannose() const { return panelHighMannose_; }

    bool handleNotice(const qt::Notice& notice) override;

private:
    void rebuild();
    GlycoPeptide current() const;

    std::vector<PeptideRecord> records_;
    std::vector<GlycoPeptide> listed_;
    GlycanBlockTable blocks_;
    GlycoformSettings settings_;
    GlycanFamily family_ = GlycanFamily::Complex;
    std::vector<std::string> lines_;
    QListWidget* peptideList_ = nullptr;
    QListWidget* list_ = nullptr;
    QCheckBox* fucose_ = nullptr;
    QCheckBox* bisecting_ = nullptr;
    QPushButton* massType_ = nullptr;
    QPushButton* copy_ = nullptr;
    QWidget* panel_ = nullptr;
    QCheckBox* panelComplex_ = nullptr;
    QCheckBox* panelVariants_ = nullptr;
    QCheckBox* panelAll_ = nullptr;
    QCheckBox* panelHighMannose_ = nullptr;
};

// The window of the peptide window's "&N-glycosylation" (its peptides named by ScopedParentPeptides).
qt::ChildWindow* MakeGlycosylationWindow(tBaseSeq* opener);

}  // namespace korva
