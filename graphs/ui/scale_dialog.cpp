#include "graphs/ui/scale_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

#include "platform/qt/user_dialogs.h"

namespace korva::graphs {

namespace {

QLineEdit* numberField(QWidget* parent, int value, int digits, bool negative) {
    auto* field = new QLineEdit(QString::number(value), parent);
    int largest = 1;
    for (int d = 0; d < digits; ++d) largest *= 10;
    field->setValidator(new QIntValidator(negative ? -(largest - 1) : 0, largest - 1, field));
    field->setMaxLength(digits + (negative ? 1 : 0));
    return field;
}

int fieldValue(const QLineEdit* field, int fallback) {
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

ScaleDialog::ScaleDialog(const GraphRange& current, QWidget* parent) : QDialog(parent), preset_(current) {
    setWindowTitle(QStringLiteral("Set graph scale"));
    auto* layout = new QVBoxLayout(this);
    auto* axes = new QHBoxLayout;
    auto* xBox = new QGroupBox(QStringLiteral("X-axis"), this);
    auto* xForm = new QFormLayout(xBox);
    first_ = numberField(xBox, current.firstX, 4, true);
    last_ = numberField(xBox, current.lastX, 4, true);
    xForm->addRow(QStringLiteral("&First:"), first_);
    xForm->addRow(QStringLiteral("&Last:"), last_);
    auto* yBox = new QGroupBox(QStringLiteral("Y-axis"), this);
    auto* yForm = new QFormLayout(yBox);
    low_ = numberField(yBox, current.lowY, 5, true);
    high_ = numberField(yBox, current.highY, 5, true);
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
    return MakeGraphRange(fieldValue(first_, preset_.firstX), fieldValue(last_, preset_.lastX),
                          fieldValue(low_, preset_.lowY), fieldValue(high_, preset_.highY));
}

std::optional<GraphRange> askScale(QWidget* parent, const GraphRange& current) {
    ScaleDialog dialog(current, parent);
    if (qt::runModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.range();
}

}  // namespace korva::graphs
