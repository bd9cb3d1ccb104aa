#pragma once
// The rows a peptide window lists: one per shown peptide with its number, value columns and sequence, then
// (for a sequence with disulfide bonds) a blank row and the linked-peptide lines; and the delegate that draws
// the missed-cleavage count as a superscript and the sequence with the sequence window's highlighting.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <optional>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/peptide_list.h"
#include "digest/peptide_view.h"

namespace korva {

class PeptideTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles the delegate reads.
    enum Role { MissedRole = Qt::UserRole + 1, RangeRole };

    PeptideTableModel(const SequenceRecord& record, const PeptideList& peptides, const MassTable& table,
                      QObject* parent = nullptr);
    // Sections: "Num", the used column slots, the sequence.
    void setColumns(const std::array<int, kPeptideColumnSlots>& codes);
    const std::vector<int>& columns() const { return columns_; }
    std::array<int, kPeptideColumnSlots> columnCodes() const;
    PeptideDisplay& display() { return display_; }
    const PeptideDisplay& display() const { return display_; }
    void setCurrentSort(int order) { currentSort_ = order; }
    void setLowMass(std::optional<double> cutoff);
    void setThreeLetter(bool on);
    bool threeLetter() const { return threeLetter_; }
    // "Sequence as Y'' ions": the sequence column keeps its place under another title and shows nothing.
    void setYIonTitle(bool on);
    // Lines listed after the peptides, under a blank row (the linked peptides).
    void setTrailingLines(std::vector<std::string> lines);

    // The rows that show a peptide come first.
    int peptideRows() const { return static_cast<int>(shown_.size()); }
    bool isPeptideRow(int row) const { return row >= 0 && row < peptideRows(); }
    const PeptideRecord& peptideAt(int row) const { return peptides_.peptides[shown_[static_cast<size_t>(row)]]; }
    // The peptides shown, in list order.
    std::vector<PeptideRecord> shownPeptides() const;
    // The residues of a peptide as the list writes them.
    std::string sequenceText(const PeptideRecord& peptide) const { return sequenceText(peptide, threeLetter_); }
    std::string sequenceText(const PeptideRecord& peptide, bool threeLetter) const;
    int sequenceSection() const { return static_cast<int>(columns_.size()) + 1; }
    // The section's code: 0 for "Num", kSequenceSection for the sequence.
    int codeOf(int section) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();

    const SequenceRecord& record() const { return record_; }
    const MassTable& massTable() const { return table_; }

private:
    const SequenceRecord& record_;
    const PeptideList& peptides_;
    const MassTable& table_;
    std::vector<int> columns_;
    std::vector<size_t> shown_;
    std::vector<std::string> trailing_;
    std::optional<double> lowMass_;
    PeptideDisplay display_;
    int currentSort_ = -1;
    bool threeLetter_ = false;
    bool yIons_ = false;
};

// Draws the "Num" section with the missed-cleavage count as a small bold blue superscript, and the sequence
// section residue by residue: highlight colours as background, modified residues in their colour, underlined
// ones underlined, as the sequence window shows them.
class PeptideRowDelegate : public QStyledItemDelegate {
public:
    PeptideRowDelegate(const PeptideTableModel& model, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const PeptideTableModel& model_;
};

// Settings colour n (1..16) of the sequence window (COL1..COL16).
QColor SequenceColour(int n);

}  // namespace korva
