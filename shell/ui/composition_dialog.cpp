#include "shell/ui/composition_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace korva {

TedComposDlg::TedComposDlg(const ElementTable& elements, std::string_view formula, QWidget* parent)
    : QDialog(parent), editor_(elements) {
    editor_.preset(formula);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Two columns of counters keep a full table of 32 elements on the screen.
    const int rows = (static_cast<int>(editor_.elementSlots().size()) + 1) / 2;
    int index = 0;
    for (int slot : editor_.elementSlots()) {
        auto* counter = new QSpinBox(this);
        counter->setObjectName(QStringLiteral("count%1").arg(slot));
        counter->setRange(-kMaxCompositionCount, kMaxCompositionCount);
        counter->setValue(editor_.count(slot));
        auto* label = new QLabel(qt::fromCp1252(editor_.label(slot)), this);
        label->setBuddy(counter);
        const int row = index % rows, column = index / rows * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(counter, row, column + 1);
        connect(counter, &QSpinBox::valueChanged, this, [this, slot](int value) {
            editor_.setCount(slot, value);
            refresh();
        });
        counters_[slot] = counter;
        ++index;
    }
    layout->addLayout(grid);

    auto* form = new QGridLayout;
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("composition"));
    text_->setReadOnly(true);
    masses_ = new QLabel(this);
    masses_->setObjectName(QStringLiteral("masses"));
    masses_->setFont(QFont(QStringLiteral("Monospace")));
    form->addWidget(new QLabel(QStringLiteral("Composition:"), this), 0, 0);
    form->addWidget(text_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Mass average/monoiso."), this), 1, 0);
    form->addWidget(masses_, 1, 1);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("Cle&ar"), this);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(clear, &QPushButton::clicked, this, [this] {
        editor_.clear();
        for (auto& [slot, counter] : counters_) {
            const QSignalBlocker quiet(counter);
            counter->setValue(0);
        }
        refresh();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    refresh();
}

QSpinBox* TedComposDlg::counter(int slot) const {
    const auto found = counters_.find(slot);
    return found == counters_.end() ? nullptr : found->second;
}

QString TedComposDlg::massText() const { return masses_->text(); }

void TedComposDlg::refresh() {
    text_->setText(qt::fromCp1252(editor_.text()));
    masses_->setText(qt::fromCp1252(editor_.massText()));
    setWindowTitle(qt::fromCp1252(editor_.caption()));
}

}  // namespace korva
