#include "ms/ui/cys_link_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "digest/parent_peptides.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

TxLinkForm::TxLinkForm(QWidget* parent) : tBaseSeq(Source::Parent, parent) {
    setWindowTitle(qt::fromCp1252(kCysCaption));
    if (const std::vector<PeptideRecord>* list = ParentPeptides()) {
        PeptideList copy;
        copy.peptides = *list;
        peptides_ = CollectCysPeptides(record().sequence(), copy);
    }

    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("Max. # of peptides to combine"), this);
    auto* boxLayout = new QVBoxLayout(box);
    maxGroup_ = new QButtonGroup(this);
    for (int n = 2; n <= 4; ++n) {
        auto* radio = new QRadioButton(QStringLiteral("%1 peptides").arg(n), box);
        maxGroup_->addButton(radio, n);
        boxLayout->addWidget(radio);
    }
    maxGroup_->button(2)->setChecked(true);
    controls->addWidget(box);
    auto* limits = new QVBoxLayout;
    even_ = new QCheckBox(QStringLiteral("Only even # of Cys"), this);
    limits->addWidget(even_);
    auto spin = [&](const QString& label) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, this));
        auto* s = new QSpinBox(this);
        s->setRange(0, 10'000'000);
        s->setSingleStep(100);
        row->addWidget(s);
        limits->addLayout(row);
        return s;
    };
    low_ = spin(QStringLiteral("Lower limit (Da):"));
    high_ = spin(QStringLiteral("Upper limit (Da):"));
    controls->addLayout(limits);
    auto* buttons = new QVBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("&Copy"), this);
    auto* done = new QPushButton(QStringLiteral("&Done"), this);
    buttons->addWidget(copy);
    buttons->addWidget(done);
    buttons->addStretch();
    controls->addLayout(buttons);
    layout->addLayout(controls);

    grid_ = new QTableWidget(this);
    grid_->setColumnCount(6);
    grid_->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Av. mass"), QStringLiteral("Mo. mass"),
                                      QStringLiteral("Pep."), QStringLiteral("Cys"), QStringLiteral("Peptides")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid_);
    auto* status = new QHBoxLayout;
    entries_ = new QLabel(this);
    overflow_ = new QLabel(this);
    status->addWidget(entries_);
    status->addWidget(overflow_, 1);
    layout->addLayout(status);

    connect(maxGroup_, &QButtonGroup::idClicked, this, [this] { recompute(); });
    connect(even_, &QCheckBox::toggled, this, [this] { recompute(); });
    connect(low_, &QSpinBox::valueChanged, this, [this] { recompute(); });
    connect(high_, &QSpinBox::valueChanged, this, [this] { recompute(); });
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(qt::fromCp1252(copyText())); });
    connect(done, &QPushButton::clicked, this, [this] { close(); });
    recompute();
}

void TxLinkForm::recompute() {
    CysQuery query;
    query.maxPeptides = maxGroup_->checkedId();
    query.evenOnly = even_->isChecked();
    query.low = low_->value();
    query.high = high_->value();
    prediction_ = PredictCysCrossLinks(peptides_, query);
    grid_->setUpdatesEnabled(false);
    grid_->setRowCount(static_cast<int>(prediction_.rows.size()));
    const Qt::Alignment right = Qt::AlignRight, centre = Qt::AlignHCenter, left = Qt::AlignLeft;
    for (int r = 0; r < static_cast<int>(prediction_.rows.size()); ++r) {
        const CysCombination& row = prediction_.rows[r];
        grid_->setItem(r, 0, cell(QString::number(r + 1), right));
        grid_->setItem(r, 1, cell(QString::number(row.average, 'f', 2), right));
        grid_->setItem(r, 2, cell(QString::number(row.mono, 'f', 2), right));
        grid_->setItem(r, 3, cell(QString::number(row.peptides), centre));
        grid_->setItem(r, 4, cell(QString::number(row.cys), centre));
        grid_->setItem(r, 5, cell(qt::fromCp1252(CysLabel(row)), left));
    }
    grid_->setUpdatesEnabled(true);
    entries_->setText(qt::fromCp1252(CysEntriesText(prediction_.rows.size())));
    overflow_->setText(qt::fromCp1252(CysOverflowText(prediction_)));
}

std::string TxLinkForm::copyText() const {
    std::string text = "#\tAv. mass\tMo. mass\tPep.\tCys\tPeptides\r\n";
    int number = 0;
    for (const CysCombination& row : prediction_.rows)
        text += std::to_string(++number) + "\t" + QString::number(row.average, 'f', 2).toStdString() + "\t" +
                QString::number(row.mono, 'f', 2).toStdString() + "\t" + std::to_string(row.peptides) + "\t" +
                std::to_string(row.cys) + "\t" + CysLabel(row) + "\r\n";
    return text;
}

qt::ChildWindow* MakeCysCrossLinkWindow(tBaseSeq*) { return new TxLinkForm; }

}  // namespace korva
