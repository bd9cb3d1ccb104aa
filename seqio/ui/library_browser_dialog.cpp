#include "seqio/ui/library_browser_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/settings.h"
#include "platform/qt/qt_text.h"
#include "seqio/residue_text.h"

namespace korva {

namespace {

// The item's full text (with its record number) rides along in this role; the list shows only its first part.
constexpr int kItemTextRole = Qt::UserRole;

}  // namespace

TLibraryBrowserDlg::TLibraryBrowserDlg(const std::string& path, LibraryBrowserMode mode, const MassTable& table,
                                       QWidget* parent)
    : QDialog(parent), mode_(mode), table_(table) {
    loaded_ = browser_.load(path, table_);
    setWindowTitle(qt::fromCp1252(browser_.caption()));

    list_ = new QListWidget(this);
    list_->setSelectionMode(mode_ == LibraryBrowserMode::Open ? QAbstractItemView::ExtendedSelection
                                                              : QAbstractItemView::SingleSelection);
    list_->setMouseTracking(true);
    sort_ = new QCheckBox(tr("&Sort by name"), this);
    selectAll_ = new QPushButton(tr("Select &all"), this);
    selectAll_->setVisible(mode_ == LibraryBrowserMode::Open);
    preview_ = new QLabel(this);
    preview_->setWordWrap(true);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    size_ = new QLabel(qt::fromCp1252(browser_.sizeText()), status);
    share_ = new QProgressBar(status);
    share_->setRange(0, 100);
    share_->setValue(browser_.sizePercent());
    share_->setTextVisible(false);
    share_->setMaximumWidth(120);
    percent_ = new QLabel(qt::fromCp1252(browser_.percentText()), status);
    mass_ = new QLabel(status);
    status->addWidget(size_);
    status->addWidget(share_);
    status->addWidget(percent_);
    // The file is read whole before the dialog shows: an idle bar at "0 %" would only look like work not done.
    share_->hide();
    percent_->hide();
    status->addPermanentWidget(mass_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TLibraryBrowserDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TLibraryBrowserDlg::reject);
    auto* options = new QHBoxLayout;
    options->addWidget(sort_);
    options->addStretch();
    options->addWidget(selectAll_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(options);
    layout->addWidget(preview_);
    layout->addWidget(buttons);
    layout->addWidget(status);

    connect(sort_, &QCheckBox::toggled, this, &TLibraryBrowserDlg::fill);
    connect(selectAll_, &QPushButton::clicked, this, &TLibraryBrowserDlg::selectAll);
    connect(list_, &QListWidget::itemEntered, this, &TLibraryBrowserDlg::showRecord);
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) { showRecord(item); });
    connect(list_, &QListWidget::itemDoubleClicked, this, &TLibraryBrowserDlg::accept);
    fill();
    resize(620, 460);
}

void TLibraryBrowserDlg::fill() {
    list_->clear();
    for (int number : browser_.order(sort_->isChecked())) {
        const LibraryBrowserItem* item = browser_.item(number);
        const std::string shown = item->text.substr(0, item->text.find('\t'));
        auto* row = new QListWidgetItem(qt::fromCp1252(shown), list_);
        row->setData(kItemTextRole, qt::fromCp1252(item->text));
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
}

void TLibraryBrowserDlg::showRecord(QListWidgetItem* item) {
    if (!item) return;
    const int number = browser_.numberOfItem(qt::toCp1252(item->data(kItemTextRole).toString()));
    const LibraryBrowserItem* record = browser_.item(number);
    mass_->setText(record ? qt::fromCp1252(browser_.massText(number)) : QString());
    // In groups of ten, so that the preview wraps within the dialog instead of widening it past the screen.
    preview_->setText(record ? qt::fromCp1252(GroupedResidues(record->preview, 10)) : QString());
}

void TLibraryBrowserDlg::selectAll() { list_->selectAll(); }

std::vector<int> TLibraryBrowserDlg::selectedNumbers() const {
    std::vector<int> numbers;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->isSelected())
            numbers.push_back(browser_.numberOfItem(qt::toCp1252(item->data(kItemTextRole).toString())));
    }
    return numbers;
}

void TLibraryBrowserDlg::accept() {
    const std::vector<int> numbers = selectedNumbers();
    if (numbers.empty()) return;
    if (mode_ == LibraryBrowserMode::Delete) {
        if (!browser_.deleteRecord(numbers.front(), table_)) return;
        QDialog::accept();
        return;
    }
    opened_ = browser_.open(numbers, table_);
    if (opened_.empty()) return;
    globalSettings().defaults.lastSequenceLoaded = opened_.back().origin.recordNumber;
    QDialog::accept();
}

}  // namespace korva
