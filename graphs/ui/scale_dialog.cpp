#include "graphs/ui/scale_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "platform/qt/user_dialogs.h"

namespace korva::graphs {

namespace {

QLineEdit* numberField(QWidget* parent, int value, int digits, bool negative,
                       ScaleDialogOptions::Limits limits = {-99999, 99999}) {
    auto* field = new QLineEdit(QString::number(value), parent);
    int largest = 1;
    for (int d = 0; d < digits; ++d) largest *= 10;
    const int low = std::max(negative ? -(largest - 1) : 0, limits.low);
    const int high = std::min(largest - 1, limits.high);
    field->setValidator(new QIntValidator(low, high, field));
    field->setMaxLength(digits + (negative ? 1 : 0));
    return field;
}

int fieldValue(const QLineEdit* field, int fallback, ScaleDialogOptions::Limits limits) {
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return std::clamp(ok ? value : fallback, limits.low, limits.high);
}

}  // namespace

ScaleDialog::ScaleDialog(const GraphRange& current, QWidget* parent, const ScaleDialogOptions& options)
    : QDialog(parent), preset_(current), options_(options) {
    setWindowTitle(QStringLiteral("Set graph scale"));
    auto* layout = new QVBoxLayout(this);
    auto* axes = new QHBoxLayout;
    auto* xBox = new QGroupBox(options.xCaption, this);
    auto* xForm = new QFormLayout(xBox);
    first_ = numberField(xBox, current.firstX, 4, true, options.firstLimits);
    last_ = numberField(xBox, current.lastX, 4, true, options.lastLimits);
    xForm->addRow(QStringLiteral("&First:"), first_);
    xForm->addRow(QStringLiteral("&Last:"), last_);
    auto* yBox = new QGroupBox(options.yCaption, this);
    auto* yForm = new QFormLayout(yBox);
    low_ = numberField(yBox, current.lowY, 5, true, options.lowLimits);
    high_ = numberField(yBox, current.highY, 5, true, options.highLimits);
    yForm->addRow(QStringLiteral("Lo&w:"), low_);
    yForm->addRow(QStringLiteral("&High:"), high_);
    axes->addWidget(xBox);
    axes->addWidget(yBox);
    layout->addLayout(axes);
    auto* windowRow = new QHBoxLayout;
    windowLabel_ = new QLabel(QStringLiteral("Wi&ndow:"), this);
    window_ = numberField(this, 7, 2, false);
    windowLabel_->setBuddy(window_);
    windowRow->addWidget(windowLabel_);
    windowRow->addWidget(window_);
    layout->addLayout(windowRow);
    windowLabel_->hide();
    window_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

GraphRange ScaleDialog::range() const {
    return MakeGraphRange(fieldValue(first_, preset_.firstX, options_.firstLimits),
                          fieldValue(last_, preset_.lastX, options_.lastLimits),
                          fieldValue(low_, preset_.lowY, options_.lowLimits),
                          fieldValue(high_, preset_.highY, options_.highLimits));
}

std::optional<GraphRange> askScale(QWidget* parent, const GraphRange& current) {
    ScaleDialog dialog(current, parent);
    if (qt::runModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.range();
}

}  // namespace korva::graphs
