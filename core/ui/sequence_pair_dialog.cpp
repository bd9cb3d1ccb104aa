#include "core/ui/sequence_pair_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/ui/base_seq_window.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

constexpr size_t kMaxPairChoices = 20;

}  // namespace

std::vector<tBaseSeq*> OpenSequenceWindows() {
    std::vector<tBaseSeq*> windows;
    for (QWidget* child : qt::router().children()) {
        // Result windows hold copies of their parents' records; only the sequence windows are offered.
        auto* window = qobject_cast<tBaseSeq*>(child);
        if (window && window->isDocument() && windows.size() < kMaxPairChoices) windows.push_back(window);
    }
    return windows;
}

TDotPlotDlg::TDotPlotDlg(const std::vector<tBaseSeq*>& windows, Purpose purpose, QWidget* parent)
    : QDialog(parent), windows_(windows) {
    const bool dotPlot = purpose == Purpose::DotPlot;
    setObjectName(QStringLiteral("TDotPlotDlg"));
    setWindowTitle(dotPlot ? QStringLiteral("Select sequences for dot-plot")
                           : QStringLiteral("Select sequences for cross-linking"));
    auto* layout = new QGridLayout(this);
    first_ = new QListWidget(this);
    first_->setObjectName(QStringLiteral("firstList"));
    second_ = new QListWidget(this);
    second_->setObjectName(QStringLiteral("secondList"));
    auto* firstLabel = new QLabel(dotPlot ? QStringLiteral("X-axis:") : QStringLiteral("Protein A:"), this);
    auto* secondLabel = new QLabel(dotPlot ? QStringLiteral("Y-axis:") : QStringLiteral("Protein B:"), this);
    firstLabel->setBuddy(first_);
    secondLabel->setBuddy(second_);
    layout->addWidget(firstLabel, 0, 0);
    layout->addWidget(secondLabel, 0, 1);
    layout->addWidget(first_, 1, 0);
    layout->addWidget(second_, 1, 1);
    for (tBaseSeq* window : windows_) {
        // The caption as the frame shows it, without the placeholder of the changed mark.
        QString caption = window->windowTitle();
        caption.remove(QStringLiteral("[*]"));
        first_->addItem(caption);
        second_->addItem(caption);
    }
    if (!windows_.empty()) {
        first_->setCurrentRow(0);
        second_->setCurrentRow(windows_.size() > 1 ? 1 : 0);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    auto updateOk = [this, ok] { ok->setEnabled(firstWindow() && secondWindow()); };
    connect(first_, &QListWidget::currentRowChanged, this, updateOk);
    connect(second_, &QListWidget::currentRowChanged, this, updateOk);
    updateOk();
}

tBaseSeq* TDotPlotDlg::firstWindow() const {
    const int row = first_->currentRow();
    return row >= 0 && row < static_cast<int>(windows_.size()) ? windows_[static_cast<size_t>(row)] : nullptr;
}

tBaseSeq* TDotPlotDlg::secondWindow() const {
    const int row = second_->currentRow();
    return row >= 0 && row < static_cast<int>(windows_.size()) ? windows_[static_cast<size_t>(row)] : nullptr;
}

std::optional<std::pair<tBaseSeq*, tBaseSeq*>> ChooseSequencePair(TDotPlotDlg::Purpose purpose, QWidget* parent) {
    const std::vector<tBaseSeq*> windows = OpenSequenceWindows();
    if (windows.empty()) return std::nullopt;
    TDotPlotDlg dialog(windows, purpose, parent);
    if (qt::runModal(dialog) != QDialog::Accepted) return std::nullopt;
    tBaseSeq* first = dialog.firstWindow();
    tBaseSeq* second = dialog.secondWindow();
    if (!first || !second) return std::nullopt;
    return std::make_pair(first, second);
}

}  // namespace korva
