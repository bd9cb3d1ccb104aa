#include "digest/ui/peptide_table_window.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "core/mass_table.h"
#include "core/residue_labels.h"
#include "core/settings.h"
#include "digest/enzyme_list.h"
#include "digest/ui/cleave_dialog.h"
#include "digest/ui/overlap_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

constexpr int kFirstQuickPreset = 40;
constexpr int kLastQuickPreset = 49;

QString trimmedText(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed(); }

}  // namespace

PeptideTableModel::PeptideTableModel(const SequenceRecord& record, const PeptideList& peptides, QObject* parent)
    : QAbstractTableModel(parent), record_(record), peptides_(peptides) {
    const Settings& settings = globalSettings();
    display_.decimals = PeptideMassDecimals(settings.peptide.options);
    display_.massType = (settings.peptide.options & (1 << 14)) ? kMonoMass : kAverageMass;
    display_.proton = globalMassTable().elements.protonMass;
    display_.addMass = settings.peptide.addMass;
    display_.wideNumbers = record_.length > 1000 || record_.chainCount > 1;
    display_.residueLabel = [this](int position, int width) { return ResidueLabel(record_, position, width); };
    setColumns(ParsePeptideColumns(settings.peptide.columns));
    reset();
}

void PeptideTableModel::setColumns(const std::array<int, kPeptideColumnSlots>& codes) {
    beginResetModel();
    columns_.clear();
    for (int code : codes)
        if (code) columns_.push_back(code);
    endResetModel();
}

void PeptideTableModel::setLowMass(std::optional<double> cutoff) {
    lowMass_ = cutoff;
    reset();
}

void PeptideTableModel::reset() {
    beginResetModel();
    shown_.clear();
    for (size_t i = 0; i < peptides_.peptides.size(); ++i)
        if (!lowMass_ || !HiddenByLowMass(peptides_.peptides[i], *lowMass_)) shown_.push_back(i);
    endResetModel();
}

int PeptideTableModel::codeOf(int section) const {
    if (section <= 0) return 0;
    if (section <= static_cast<int>(columns_.size())) return columns_[static_cast<size_t>(section - 1)];
    return kSequenceSection;
}

int PeptideTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int PeptideTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size()) + 2;
}

QVariant PeptideTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PeptideRecord& p = peptideAt(index.row());
    const int code = codeOf(index.column());
    if (role == Qt::TextAlignmentRole)
        return code == kSequenceSection ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    if (code == 0) return p.missedCleavages > 0 ? QStringLiteral("%1 %2").arg(p.number).arg(p.missedCleavages) : QString::number(p.number);
    if (code == kSequenceSection)
        return qt::fromCp1252(record_.sequence().substr(static_cast<size_t>(p.start - 1),
                                                        static_cast<size_t>(p.end - p.start + 1)));
    return trimmedText(PeptideColumnValue(code, p, display_));
}

QVariant PeptideTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const int code = codeOf(section);
    if (role == Qt::ForegroundRole)
        return currentSort_ >= 0 && SortOrderOf(code) == currentSort_ ? QVariant(QColor(Qt::red)) : QVariant();
    if (role != Qt::DisplayRole) return {};
    if (code == 0) return QStringLiteral("Num");
    if (code == kSequenceSection) return QStringLiteral("Sequence");
    return trimmedText(PeptideColumnTitle(code, display_));
}

TPeptideForm::TPeptideForm(PeptideList peptides, DigestRequest request, int partials, int slot)
    : tBaseSeq(Source::Parent), peptides_(std::move(peptides)), request_(std::move(request)), partials_(partials) {
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("peptideTable"));
    model_ = new PeptideTableModel(record_, peptides_, this);
    table_->setModel(model_);
    table_->verticalHeader()->hide();
    layout->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    removePartials_ = new QPushButton(QStringLiteral("Remove &partials"), this);
    removePartials_->setObjectName(QStringLiteral("removePartials"));
    connect(removePartials_, &QPushButton::clicked, this, &TPeptideForm::removePartials);
    buttons->addWidget(removePartials_);
    auto toggle = [&](const char* name, const QString& text, bool checked, void (TPeptideForm::*slot)(bool)) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setChecked(checked);
        connect(button, &QPushButton::toggled, this, slot);
        buttons->addWidget(button);
        return button;
    };
    toggle("AltDispBtn", QStringLiteral("Alt"), false, &TPeptideForm::setAlternate);
    auto* avMono = toggle("AvMonoBtn", model_->display().massType == kMonoMass ? QStringLiteral("Mo.") : QStringLiteral("Av."),
                          model_->display().massType == kMonoMass, &TPeptideForm::setMonoisotopic);
    connect(avMono, &QPushButton::toggled, avMono,
            [avMono](bool on) { avMono->setText(on ? QStringLiteral("Mo.") : QStringLiteral("Av.")); });
    auto* low = toggle("LowMsBtn", QStringLiteral("Low"), false, &TPeptideForm::setLowMass);
    low->setToolTip(QStringLiteral("Hide low mass peptides (<%1 Da)").arg(globalSettings().defaults.lowMassCutoff));
    auto* copy = new QPushButton(QStringLiteral("C&opy to clipboard"), this);
    copy->setObjectName(QStringLiteral("copyList"));
    connect(copy, &QPushButton::clicked, this, [this] { copyToClipboard(); });
    buttons->addWidget(copy);
    table_->horizontalHeader()->setSectionsClickable(true);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TPeptideForm::sortBySection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The initial sort order of the display word (bits 10-13); other values leave the digest's order.
    const int initial = (globalSettings().peptide.options >> 10) & 0xF;
    if (initial <= kSortStart) {
        sorter_.click(peptides_.peptides, initial, record_.sequence());
        model_->setCurrentSort(sorter_.current());
        model_->reset();
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    setWindowTitle(QStringLiteral("[%1] ").arg(slot) + qt::fromCp1252(request_.enzymeName) + QStringLiteral(" -> ") +
                   qt::fromCp1252(record_.name));
}

void TPeptideForm::sortBySection(int section) {
    sorter_.click(peptides_.peptides, SortOrderOf(model_->codeOf(section)), record_.sequence());
    model_->setCurrentSort(sorter_.current());
    model_->reset();
    model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

void TPeptideForm::applyColumns() {
    const PeptideSettings& settings = globalSettings().peptide;
    model_->setColumns(ParsePeptideColumns(alternate_ ? settings.altColumns : settings.columns));
}

void TPeptideForm::setAlternate(bool on) {
    alternate_ = on;
    applyColumns();
}

void TPeptideForm::setMonoisotopic(bool on) {
    model_->display().massType = on ? kMonoMass : kAverageMass;
    model_->reset();
}

void TPeptideForm::setLowMass(bool on) {
    model_->setLowMass(on ? std::optional<double>(globalSettings().defaults.lowMassCutoff) : std::nullopt);
}

QString TPeptideForm::copyToClipboard() {
    std::vector<PeptideRecord> shown;
    for (int row = 0; row < model_->rowCount(); ++row) shown.push_back(model_->peptideAt(row));
    std::array<int, kPeptideColumnSlots> codes{};
    for (size_t i = 0; i < model_->columns().size() && i < codes.size(); ++i) codes[i] = model_->columns()[i];
    const bool tabs = globalSettings().defaults.displayFlags & kDisplayTableTab;
    const std::string text = CopyPeptideText(shown, codes, model_->display(), [this](const PeptideRecord& p) {
        return std::string(record_.sequence().substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1)));
    }, tabs);
    const QString copied = qt::fromCp1252(text);
    QGuiApplication::clipboard()->setText(copied);
    messages().showTransient("Peptide list copied to clipboard", 30);
    return copied;
}

void TPeptideForm::removePartials() {
    if (partials_ <= 0) {
        showInformation(kNoPartialsMessage);
        return;
    }
    TOverlapDlg dialog(OverlapDefinitions(request_.specificity), this);
    if (qt::runModal(dialog) != QDialog::Accepted || dialog.definition().empty()) return;
    const int removed = RemovePartials(record_, peptides_, dialog.definition(), globalMassTable());
    if (removed < 0) {
        showError(CleavageStatusMessage(CleavageStatus::InvalidRule, dialog.definition()));
        return;
    }
    model_->reset();
}

TCleaveBox& cleaveBox() {
    static EnzymeList enzymes;
    static TCleaveBox* box = nullptr;
    enzymes = EnzymeList::fromSettings(globalSettings());
    if (!box) box = new TCleaveBox(globalMassTable(), enzymes);
    return *box;
}

namespace {

// The request of a digest command, or none when the user cancelled it.
std::optional<DigestRequest> requestFor(int command, int missed) {
    TCleaveBox& box = cleaveBox();
    EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
    if (command == 1 || command == 2) {
        box.activate(command == 1 ? CleaveDialogModel::kAutomaticPage : CleaveDialogModel::kOtherPage);
        const int answer = qt::runModal(box);
        // The Edit button may have changed the list, which belongs to the settings, OK or not.
        box.enzymes().storeIn(globalSettings());
        if (answer != QDialog::Accepted || !box.request()) return std::nullopt;
        return box.request();
    }
    if (command >= kFirstQuickPreset && command <= kLastQuickPreset) {
        // The other values of the dialog as they stand.
        CleaveDialogModel& model = box.model();
        model.page = CleaveDialogModel::kAutomaticPage;
        model.row = command - kFirstQuickPreset + 1;
        model.partials = missed;
        return model.request(enzymes);
    }
    if (command == 0) {
        DigestRequest request;
        request.enzymeName = kManualEnzymeName;
        showInformation(kImportedListNotice);
        return request;
    }
    return std::nullopt;
}

}  // namespace

void RegisterDigestWindows() {
    windowFactory().add(WindowKind::Peptides, [](tBaseSeq* opener) -> qt::ChildWindow* {
        if (!opener) return nullptr;
        const int command = opener->property(kDigestCommandProperty).toInt();
        const int missed = opener->property(kDigestMissedProperty).toInt();
        const int slot = opener->property(kDigestSlotProperty).toInt();
        const std::optional<DigestRequest> request = requestFor(command, missed);
        if (!request || (request->specificity.empty() && !request->manual())) return nullptr;
        SequenceRecord& record = opener->record();
        // A manual digest cuts where the list already cuts (an imported list's boundaries, the last digest's
        // sites), after a search for the sites of its specificity when pre-cleavage was asked for.
        if (request->manual() && (request->options & kManualPreCleavage))
            findCleavageSites(record, request->specificity, request->noCleaveIfModified, globalMassTable());
        else if (request->manual() && CleavageSites(record).empty())
            StartManualCleavage(record);
        RecordDigest digest = DigestForWindow(record, *request, GlobalDigestEnvironment());
        for (const std::string& error : digest.errors) showError(error);
        if (digest.status == CleavageStatus::InvalidRule) return nullptr;
        // The maker runs while the opener's record is the parent sequence: the window copies it, sites and all.
        return new TPeptideForm(std::move(digest.peptides), *request, digest.partialsUsed, slot);
    });
}

}  // namespace korva
