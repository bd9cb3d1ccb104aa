#include "digest/ui/peptide_table_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "core/mass_table.h"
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

enum Column { kNumber, kFrom, kTo, kMissed, kSequence, kAverage, kMono, kPI, kCharge, kRetention, kColumns };
constexpr int kFirstQuickPreset = 40;
constexpr int kLastQuickPreset = 49;

QString number(double value, int decimals) {
    if (!std::isfinite(value)) return {};
    return QString::fromStdString(formatFixed(value, decimals));
}

}  // namespace

PeptideTableModel::PeptideTableModel(const SequenceRecord& record, const PeptideList& peptides, QObject* parent)
    : QAbstractTableModel(parent), record_(record), peptides_(peptides) {}

int PeptideTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(peptides_.peptides.size());
}

int PeptideTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant PeptideTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    const PeptideRecord& p = peptides_.peptides[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case kNumber: return p.number;
    case kFrom: return QString::fromStdString(ResidueLabel(record_, p.start));
    case kTo: return QString::fromStdString(ResidueLabel(record_, p.end));
    case kMissed: return p.missedCleavages;
    case kSequence:
        return qt::fromCp1252(record_.sequence().substr(static_cast<size_t>(p.start - 1),
                                                        static_cast<size_t>(p.end - p.start + 1)));
    case kAverage: return number(p.mass[kAverageMass], 4);
    case kMono: return number(p.mass[kMonoMass], 4);
    case kPI: return number(p.pI, 2);
    case kCharge: return number(p.charge, 2);
    case kRetention: return number(p.retention, 2);
    default: return {};
    }
}

QVariant PeptideTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    static const char* const kHeaders[kColumns] = {"No.", "From", "To", "MC", "Sequence", "Average", "Monoisotopic",
                                                   "pI", "Charge", "Retention"};
    return section >= 0 && section < kColumns ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

TPeptideTableWindow::TPeptideTableWindow(PeptideList peptides, DigestRequest request, int partials, int slot)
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
    connect(removePartials_, &QPushButton::clicked, this, &TPeptideTableWindow::removePartials);
    buttons->addWidget(removePartials_);
    buttons->addStretch();
    layout->addLayout(buttons);
    setWindowTitle(QStringLiteral("[%1] ").arg(slot) + qt::fromCp1252(request_.enzymeName) + QStringLiteral(" -> ") +
                   qt::fromCp1252(record_.name));
}

void TPeptideTableWindow::removePartials() {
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
        RecordDigest digest = DigestRecord(record, *request, GlobalDigestEnvironment());
        for (const std::string& error : digest.errors) showError(error);
        if (digest.status == CleavageStatus::InvalidRule) return nullptr;
        // The maker runs while the opener's record is the parent sequence: the window copies it, sites and all.
        return new TPeptideTableWindow(std::move(digest.peptides), *request, digest.partialsUsed, slot);
    });
}

}  // namespace korva
