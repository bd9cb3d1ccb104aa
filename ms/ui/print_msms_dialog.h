#pragma once
// The choices before the MS/MS table is printed: the orientation and which parts go on paper.
#include <QDialog>
#include <QPageLayout>

#include "ms/fragment_texts.h"

class QCheckBox;
class QRadioButton;

namespace korva {

class TPrintMsMsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPrintMsMsDlg(QWidget* parent = nullptr);
    FragmentPrintParts parts() const;
    QPageLayout::Orientation orientation() const;
    QCheckBox* backboneBox() const { return backbone_; }
    QCheckBox* sideChainBox() const { return sideChain_; }
    QCheckBox* internalBox() const { return internal_; }
    QCheckBox* massListBox() const { return massList_; }
    QRadioButton* landscapeButton() const { return landscape_; }

private:
    QCheckBox* backbone_ = nullptr;
    QCheckBox* sideChain_ = nullptr;
    QCheckBox* internal_ = nullptr;
    QCheckBox* massList_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
};

}  // namespace korva
