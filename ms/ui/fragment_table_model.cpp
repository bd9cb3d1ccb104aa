#include "ms/ui/fragment_table_model.h"

#include <QFont>
#include <QFontDatabase>

#include <cmath>

#include "platform/number_format.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// The series of the expected-ion marks that a slot's values belong to; -1 for slots the marks say nothing about.
int markSeriesOf(int slot) {
    switch (slot) {
        case 1: return kSeriesA;
        case 2: return kSeriesB;
        case 3: return kSeriesC;
        case 7: return kSeriesX;
        case 8: return kSeriesY;
        case 9: return kSeriesZ;
        default: return -1;
    }
}

}  // namespace

FragmentTableModel::FragmentTableModel(const FragmentSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {
    refresh();
}

void FragmentTableModel::refresh() {
    beginResetModel();
    columns_.clear();
    const IonTable& ions = session_.ions();
    for (int s = 1; s <= kIonSlots; ++s) {
        if (s == kFirstCTerminalSlot) {
            residueColumn_ = static_cast<int>(columns_.size());
            columns_.push_back(0);
        }
        const IonDefinition& ion = ions[static_cast<size_t>(s - 1)];
        if (ion.shown && !ion.label.empty()) columns_.push_back(s);
    }
    rows_.clear();
    const int n = static_cast<int>(session_.peptide().size());
    for (int z = 1; z <= session_.highestCharge(); ++z) {
        if (z > 1) rows_.push_back({0, z, QStringLiteral("- Ion charge state: %1").arg(z)});
        for (int i = 1; i <= n; ++i) rows_.push_back({i, z, {}});
    }
    if (n > 0) {
        rows_.push_back({0, 1, QStringLiteral("- Related immonium ions:")});
        for (const std::string& line : ImmoniumLines(session_.immoniumIons(), session_.decimals()))
            rows_.push_back({0, 1, qt::fromCp1252(line)});
    }
    marks_ = ExpectedIonMarks(session_.peptide());
    endResetModel();
}

void FragmentTableModel::setFramesShown(bool on) {
    frames_ = on;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {kFramedRole});
}

int FragmentTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FragmentTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int FragmentTableModel::slotOfColumn(int column) const {
    return column >= 0 && column < columnCount() ? columns_[static_cast<size_t>(column)] : 0;
}

bool FragmentTableModel::isTextRow(int row) const {
    return row >= 0 && row < rowCount() && rows_[static_cast<size_t>(row)].position == 0;
}

QModelIndex FragmentTableModel::cellOf(int slot, int position, int charge) const {
    int column = -1;
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c] == slot) column = static_cast<int>(c);
    for (size_t r = 0; r < rows_.size() && column >= 0; ++r)
        if (rows_[r].position == position && rows_[r].charge == charge) return index(static_cast<int>(r), column);
    return {};
}

QVariant FragmentTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::FontRole) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (role == Qt::TextAlignmentRole)
        return row.position == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    const int slot = slotOfColumn(index.column());
    if (role == kFramedRole) {
        const int series = markSeriesOf(slot);
        return frames_ && row.position > 0 && series >= 0 &&
               ((marks_[static_cast<size_t>(row.position - 1)] >> series) & 1) != 0;
    }
    if (role != Qt::DisplayRole) return {};
    if (row.position == 0) return index.column() == 0 ? QVariant(row.text) : QVariant();
    if (slot == 0) {
        const int n = static_cast<int>(session_.peptide().size());
        return qt::fromCp1252(pascalFormat("%3d %s%3d", {static_cast<long long>(row.position),
                                                          std::string_view(&session_.peptide()[static_cast<size_t>(row.position - 1)], 1),
                                                          static_cast<long long>(n - row.position + 1)}));
    }
    const double value = session_.fragments().mz(slot, row.position, row.charge);
    return std::isnan(value) ? QStringLiteral("-") : QString::fromStdString(formatFixed(value, session_.decimals()));
}

QVariant FragmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    const int slot = slotOfColumn(section);
    if (slot == 0) return QStringLiteral("Res:");
    return qt::fromCp1252(IonLabel(session_.ions()[static_cast<size_t>(slot - 1)]));
}

}  // namespace korva
