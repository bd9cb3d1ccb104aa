#include "ms/ui/difference_table_window.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/mass_table.h"
#include "core/settings.h"
#include "ms/ui/printed_lines.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

constexpr const char* kCaption = "Mass difference table";

QColor markColour(uint8_t marks) {
    // The later colour wins: a cell that is also the typed difference shows that.
    if (marks & kMarkSingle) return QColor(0x98, 0xFB, 0x98);
    if (marks & kMarkModification) return QColor(Qt::green);   // lime
    if (marks & kMarkSugar) return QColor(Qt::cyan);          // aqua
    if (marks & kMarkAminoAcid) return QColor(Qt::red);
    return {};
}

QToolButton* toggle(QWidget* parent, const char* text, const QString& hint, bool on) {
    auto* button = new QToolButton(parent);
    button->setText(QString::fromLatin1(text));
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setChecked(on);
    return button;
}

}  // namespace

// --- Model ----------------------------------------------------------------------------------------------------------

void DifferenceTableModel::setTable(std::shared_ptr<const DifferenceTable> table, bool asText) {
    beginResetModel();
    table_ = std::move(table);
    asText_ = asText;
    endResetModel();
}

int DifferenceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !table_ ? 0 : std::max(table_->size() - 1, 0);
}

int DifferenceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !table_ || table_->size() < 2 ? 0 : table_->size();
}

QVariant DifferenceTableModel::data(const QModelIndex& index, int role) const {
    if (!table_ || !index.isValid()) return {};
    const int i = index.row() + 1, j = index.column();
    if (j >= i) return {};
    const uint8_t marks = table_->marks(i, j);
    switch (role) {
    case Qt::DisplayRole: return qt::fromCp1252(table_->cellText(i, j, asText_));
    case Qt::ToolTipRole: {
        const std::string hint = table_->hint(i, j);
        return hint.empty() ? QVariant() : QVariant(qt::fromCp1252(hint));
    }
    case Qt::BackgroundRole: return marks ? QVariant(markColour(marks)) : QVariant();
    case Qt::FontRole:
        if (marks) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole: return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::UserRole: return marks;
    default: return {};
    }
}

QVariant DifferenceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!table_ || role != Qt::DisplayRole) return {};
    const int i = orientation == Qt::Vertical ? section + 1 : section;
    if (i < 0 || i >= table_->size()) return {};
    return QString::fromStdString(DifferenceHeaderText(table_->masses()[i]));
}

void DifferenceTableView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (links_.empty()) return;
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(Qt::yellow), 3));
    auto centre = [this](int row, int column) { return visualRect(model()->index(row - 1, column)).center(); };
    for (const DifferenceTable::Link& link : links_) painter.drawLine(centre(link.row, link.column), centre(link.nextRow, link.row));
}

// --- Window -----------------------------------------------------------------------------------------------------------

TcompMassDlg::TcompMassDlg(std::vector<double> masses, const std::string& caption, QWidget* parent)
    : qt::ChildWindow(parent), masses_(std::move(masses)) {
    setWindowTitle(QString::fromLatin1(kCaption) + (caption.empty() ? QString() : " - " + qt::fromCp1252(caption)));
    const Settings& settings = globalSettings();
    sugarTable_ = LoadSugarTable(settings.folders.systemFolder);
    const DifferenceTableMode mode = DecodeDifferenceTableMode(settings.massSearchModes.compMsMode);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    average_ = new QRadioButton(QStringLiteral("Av."), this);
    mono_ = new QRadioButton(QStringLiteral("Mo."), this);
    (mode.type == kMonoMass ? mono_ : average_)->setChecked(true);
    bar->addWidget(average_);
    bar->addWidget(mono_);
    aminoAcids_ = toggle(this, "&Amino acid", QStringLiteral("Highlight amino acid residue differences"), true);
    sugars_ = toggle(this, "&Sugar", QStringLiteral("Highlight mono sugar differences"), false);
    sugars_->setEnabled(sugarTable_.has_value());
    const ModificationTable& modifications = globalModificationTable();
    modifications_ = toggle(this, "&Modificat.", qt::fromCp1252(modifications.fileName), false);
    modifications_->setEnabled(modifications.count > 0);
    for (QToolButton* b : {aminoAcids_, sugars_, modifications_}) bar->addWidget(b);
    precision_ = new QDoubleSpinBox(this);
    precision_->setRange(kMinDifferencePrecision, 100);
    precision_->setDecimals(2);
    precision_->setSingleStep(0.01);
    precision_->setValue(mode.precision);
    precision_->setToolTip(QStringLiteral("Precision for displaying residue/modification"));
    bar->addWidget(new QLabel(QStringLiteral("Da"), this));
    bar->addWidget(precision_);
    single_ = new QDoubleSpinBox(this);
    single_->setRange(0, 100000);
    single_->setDecimals(2);
    single_->setToolTip(QStringLiteral("Single mass difference to highlight"));
    bar->addWidget(single_);
    links_ = toggle(this, "Links", QStringLiteral("Draw amino acid links"), false);
    bar->addWidget(links_);
    auto* options = new QToolButton(this);
    options->setText(QStringLiteral("Options"));
    options->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(options);
    drawLinks_ = menu->addAction(QStringLiteral("&Draw aa links"));
    drawLinks_->setCheckable(true);
    asText_ = menu->addAction(QStringLiteral("&AA links as text"));
    asText_->setCheckable(true);
    compressed_ = menu->addAction(QStringLiteral("&Compressed table"));
    compressed_->setCheckable(true);
    options->setMenu(menu);
    bar->addWidget(options);
    auto* printButton = new QToolButton(this);
    printButton->setText(QStringLiteral("&Print"));
    connect(printButton, &QToolButton::clicked, this, &TcompMassDlg::print);
    bar->addWidget(printButton);
    auto* done = new QToolButton(this);
    done->setText(QStringLiteral("&Done"));
    connect(done, &QToolButton::clicked, this, [this] { closeWindow(); });
    bar->addWidget(done);
    bar->addStretch(1);
    layout->addLayout(bar);

    model_ = new DifferenceTableModel;
    model_->setParent(this);
    view_ = new DifferenceTableView(this);
    view_->setModel(model_);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    view_->addActions({drawLinks_, asText_, compressed_});
    layout->addWidget(view_);

    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{average_, mono_, aminoAcids_, sugars_, modifications_})
        connect(b, &QAbstractButton::toggled, this, [this] { recompute(); });
    connect(links_, &QToolButton::toggled, drawLinks_, &QAction::setChecked);
    connect(drawLinks_, &QAction::toggled, links_, &QToolButton::setChecked);
    connect(links_, &QToolButton::toggled, this, [this] { recompute(); });
    connect(asText_, &QAction::toggled, this, [this] { recompute(); });
    connect(compressed_, &QAction::toggled, this, &TcompMassDlg::setCompressed);
    connect(precision_, &QDoubleSpinBox::valueChanged, this, [this] { recompute(); });
    connect(single_, &QDoubleSpinBox::valueChanged, this, [this] { recompute(); });
    setCompressed(false);
    recompute();
    resize(720, 480);
}

TcompMassDlg::~TcompMassDlg() = default;

void TcompMassDlg::recompute() {
    const MassType type = mono_->isChecked() ? kMonoMass : kAverageMass;
    const DifferenceOptions options{.precision = precision_->value(),
                                    .aminoAcids = aminoAcids_->isChecked(),
                                    .sugars = sugars_->isChecked() && sugarTable_.has_value(),
                                    .modifications = modifications_->isChecked(),
                                    .single = single_->value()};
    table_ = std::make_shared<const DifferenceTable>(
        masses_, MakeDifferenceReferences(globalMassTable(), type, sugarTable_ ? &*sugarTable_ : nullptr,
                                          &globalModificationTable()),
        options);
    model_->setTable(table_, asText_->isChecked());
    view_->setLinks(links_->isChecked() ? table_->links() : std::vector<DifferenceTable::Link>{});
}

void TcompMassDlg::setCompressed(bool compressed) {
    QFont font = view_->font();
    font.setPointSize(compressed ? 7 : 9);
    view_->setFont(font);
    view_->horizontalHeader()->setDefaultSectionSize(compressed ? 50 : 65);
    view_->verticalHeader()->setDefaultSectionSize(compressed ? 15 : 19);
    view_->horizontalHeader()->setMinimumSectionSize(compressed ? 50 : 65);
    view_->verticalHeader()->setMinimumSectionSize(compressed ? 15 : 19);
}

bool TcompMassDlg::mayClose() {
    globalSettings().massSearchModes.compMsMode = EncodeDifferenceTableMode(
        {precision_->value(), mono_->isChecked() ? kMonoMass : kAverageMass});
    return true;
}

std::vector<std::string> TcompMassDlg::printedLines() const {
    std::vector<std::string> lines;
    const DifferenceTable& t = *table_;
    if (t.size() < 2) return lines;
    std::string header = "        ";
    for (int j = 0; j + 1 < t.size(); ++j) header += DifferenceHeaderText(t.masses()[j]);
    lines.push_back(header);
    for (int i = 1; i < t.size(); ++i) {
        std::string line = DifferenceHeaderText(t.masses()[i]);
        for (int j = 0; j < i; ++j) {
            std::string cell = t.cellText(i, j, asText_->isChecked());
            if (cell.size() < 8) cell.insert(0, 8 - cell.size(), ' ');
            line += cell;
        }
        lines.push_back(line);
    }
    return lines;
}

void TcompMassDlg::print() { qt::printWithOptions(this, kCaption, PrintedLinesBody(kCaption, printedLines(), 7)); }

bool TcompMassDlg::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kCaption, PrintedLinesBody(kCaption, printedLines(), 7), false);
}

}  // namespace korva
