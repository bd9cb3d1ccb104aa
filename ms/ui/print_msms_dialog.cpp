#include "ms/ui/print_msms_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korva {

TPrintMsMsDlg::TPrintMsMsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print"));
    auto* orientation = new QGroupBox(QStringLiteral("Print Orientation"), this);
    portrait_ = new QRadioButton(QStringLiteral("Portrait"), orientation);
    landscape_ = new QRadioButton(QStringLiteral("Landscape"), orientation);
    portrait_->setChecked(true);
    auto* orientationLayout = new QVBoxLayout(orientation);
    orientationLayout->addWidget(portrait_);
    orientationLayout->addWidget(landscape_);
    auto* parts = new QGroupBox(QStringLiteral("Print"), this);
    backbone_ = new QCheckBox(QStringLiteral("Backbone (a,b,c,x,y,z)"), parts);
    sideChain_ = new QCheckBox(QStringLiteral("Sidechain loss"), parts);
    internal_ = new QCheckBox(QStringLiteral("Internal cleavages"), parts);
    massList_ = new QCheckBox(QStringLiteral("Sorted mass list"), parts);
    backbone_->setChecked(true);
    sideChain_->setChecked(true);
    auto* partsLayout = new QVBoxLayout(parts);
    for (QCheckBox* box : {backbone_, sideChain_, internal_, massList_}) partsLayout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(orientation);
    layout->addWidget(parts);
    layout->addWidget(buttons);
}

FragmentPrintParts TPrintMsMsDlg::parts() const {
    return {backbone_->isChecked(), sideChain_->isChecked(), internal_->isChecked(), massList_->isChecked()};
}

QPageLayout::Orientation TPrintMsMsDlg::orientation() const {
    return landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace korva
