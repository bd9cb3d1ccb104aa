/*
 * A three-column table for editing search limits: row names, editable values, and a unit or
 * explanation cell. setLimits fills the value column from a SearchLimits and keeps a copy in
 * shown_. limits() parses the cells back on top of that copy, so a cell that does not parse keeps
 * its shown value. A delegate gives Overlaps and MinHits spin boxes and gives MassType a list of
 * codes. An itemChanged handler keeps the unit cells of MassType and ResidueType describing their
 * codes.
 */
#include "dbsearch/ui/search_limits_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include "platform/number_format.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// Indexed by row number from 0 to RowCount-1. kUnits follows the same order and has empty cells
// for rows without a unit.
const char* const kRowNames[] = {"Low mass", "High mass", "Precision", "Minimum", "Mono mass",
                                 "Overlaps", "Min. hits", "Mass type", "Residue type"};
const char* const kUnits[] = {"kDa.", "kDa.", "ppm", "Da.", "Da.", "", "", "", ""};
// The index in this array is the stored massType: 0 is M-H, 1 is M and 2 is M+H.
const char* const kMassTypes[] = {"M-H", "M", "M+H"};
// The value cells keep their short codes (the list offers them, stored searches name them); the unit cell
// beside says what the code means.
const char* const kMassTypeWords[] = {"deprotonated", "neutral", "protonated"};

// Only the first letter of the residue cell is passed in; an unknown letter gives an empty
// explanation.
const char* residueTypeWords(QChar letter) {
    switch (letter.toLatin1()) {
        case 'S': return "sequence";
        case 'C': return "composition";
        case 'N': return "N-terminus";
        default: return "";
    }
}

class LimitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        switch (index.row()) {
        case SearchLimitsGrid::Overlaps:
        case SearchLimitsGrid::MinHits: {
            auto* spin = new QSpinBox(parent);
            // The Overlaps range 0 to 3 matches the clamp in limits(); MinHits offers 3 to 10.
            if (index.row() == SearchLimitsGrid::Overlaps) spin->setRange(0, 3);
            else spin->setRange(3, 10);
            return spin;
        }
        case SearchLimitsGrid::MassType: {
            auto* box = new QComboBox(parent);
            for (const char* type : kMassTypes) box->addItem(QString::fromLatin1(type));
            return box;
        }
        // The other rows are edited as plain text. The residue row never reaches here because its
        // item lacks the editable flag.
        default: return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Editors are told apart by type, not by row. A cell text that is not a number shows as 0
        // in a spin box.
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) spin->setValue(index.data().toInt());
        else if (auto* box = qobject_cast<QComboBox*>(editor)) box->setCurrentText(index.data().toString());
        else QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // Values are written back as text, the form in which every value cell is held and in which
        // limits() parses it.
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) model->setData(index, QString::number(spin->value()));
        else if (auto* box = qobject_cast<QComboBox*>(editor)) model->setData(index, box->currentText());
        else QStyledItemDelegate::setModelData(editor, model, index);
    }
};

QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // The item is enabled but neither selectable nor editable, so the name and unit cells stay
    // fixed.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

}  // namespace

SearchLimitsGrid::SearchLimitsGrid(QWidget* parent) : QTableWidget(RowCount, 3, parent) {
    setObjectName(QStringLiteral("LimitsGrid"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setItemDelegateForColumn(1, new LimitsDelegate(this));
    for (int row = 0; row < RowCount; ++row) {
        setItem(row, 0, fixedItem(QString::fromLatin1(kRowNames[row])));
        setItem(row, 2, fixedItem(QString::fromLatin1(kUnits[row])));
        auto* value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The residue code can only be set through setResidueType.
        if (row == ResidueType) value->setFlags(Qt::ItemIsEnabled);
        setItem(row, 1, value);
    }
    resizeColumnsToContents();
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* changed) {
        if (changed->column() == 1 && (changed->row() == MassType || changed->row() == ResidueType)) explainCodes();
    });
    // shown_ starts as a default SearchLimits, so its values fill the cells at once; the residue
    // cell starts empty.
    setLimits(shown_);
}

void SearchLimitsGrid::explainCodes() {
    QString kind;
    // When no code matches, kind stays empty and the unit cell is cleared.
    for (int type = 0; type < 3; ++type)
        if (item(MassType, 1)->text() == QLatin1String(kMassTypes[type])) kind = QString::fromLatin1(kMassTypeWords[type]);
    const QString residue = item(ResidueType, 1)->text();
    const QString residueWords = residue.isEmpty() ? QString() : QString::fromLatin1(residueTypeWords(residue.at(0)));
    // Changing a unit cell is an itemChanged of its own: only real changes, or this would run again and again.
    if (item(MassType, 2)->text() != kind) item(MassType, 2)->setText(kind);
    if (item(ResidueType, 2)->text() != residueWords) item(ResidueType, 2)->setText(residueWords);
}

void SearchLimitsGrid::setLimits(const SearchLimits& limits) {
    shown_ = limits;
    item(LowMass, 1)->setText(QString::number(limits.lowMass));
    item(HighMass, 1)->setText(QString::number(limits.highMass));
    item(Precision, 1)->setText(QString::number(limits.precisionPpm));
    item(Minimum, 1)->setText(qt::fromCp1252(formatFixed(limits.minimum, 2)));
    item(MonoMass, 1)->setText(QString::number(limits.monoMass));
    item(Overlaps, 1)->setText(QString::number(limits.overlaps));
    item(MinHits, 1)->setText(QString::number(limits.minHits));
    // A massType above 2 is shown as M+H, and limits() then writes 2 back for it.
    item(MassType, 1)->setText(QString::fromLatin1(kMassTypes[std::min<int>(limits.massType, 2)]));
    resizeColumnToContents(1);
    // The value column fits its contents but is never narrower than 70 pixels.
    setColumnWidth(1, std::max(columnWidth(1), 70));
}

SearchLimits SearchLimitsGrid::limits() const {
    // Starting from shown_ means that any cell that does not parse keeps the value last set.
    SearchLimits limits = shown_;
    auto number = [this](int row) { return parseDouble(qt::toCp1252(item(row, 1)->text()).c_str()); };
    auto integer = [&](int row, auto& field) {
        // The parsed number is rounded by roundHalfEven and cast to the field's own type. For
        // example "12.0" gives 12, while text that parseDouble rejects leaves the field unchanged.
        if (const auto value = number(row)) field = static_cast<std::remove_reference_t<decltype(field)>>(roundHalfEven(*value));
    };
    integer(LowMass, limits.lowMass);
    integer(HighMass, limits.highMass);
    integer(Precision, limits.precisionPpm);
    if (const auto value = number(Minimum)) limits.minimum = *value;
    integer(MonoMass, limits.monoMass);
    integer(Overlaps, limits.overlaps);
    // Typed text can go beyond the spin box range, and the clamp keeps overlaps within 0 to 3: "7"
    // becomes 3.
    limits.overlaps = std::clamp<int16_t>(limits.overlaps, 0, 3);
    integer(MinHits, limits.minHits);
    for (int type = 0; type < 3; ++type)
        if (item(MassType, 1)->text() == QLatin1String(kMassTypes[type])) limits.massType = static_cast<uint8_t>(type);
    return limits;
}

// The change fires itemChanged, so explainCodes updates the explanation from the new letter.
void SearchLimitsGrid::setResidueType(char letter) { item(ResidueType, 1)->setText(QString(QLatin1Char(letter))); }

}  // namespace korva
