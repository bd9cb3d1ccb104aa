#pragma once
// The fragment table as a grid: one row per table line of the session (the residue rows of every charge block,
// the charge headings, the immonium lines), one column per shown ion type and the residue column between the
// N-terminal and C-terminal ones. Heading and immonium rows carry their whole text in the first column; the view
// spans them over the row.
#include <QAbstractTableModel>

#include <vector>

#include "ms/fragment_session.h"

namespace korva {

class FragmentTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Set on cells of expected ions while frames are on.
    static constexpr int kFramedRole = Qt::UserRole + 1;

    explicit FragmentTableModel(const FragmentSession& session, QObject* parent = nullptr);

    // Rebuilds the rows and columns from the session.
    void refresh();
    void setFramesShown(bool on);
    bool framesShown() const { return frames_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The slot 1..12 of a column, 0 for the residue column.
    int slotOfColumn(int column) const;
    int residueColumn() const { return residueColumn_; }
    // True for rows that hold one text over the whole row.
    bool isTextRow(int row) const;
    // The cell showing slot `slot` at position `position` and charge `charge`; invalid when not shown.
    QModelIndex cellOf(int slot, int position, int charge) const;

private:
    struct Row {
        int position = 0;   // 0 for a text row
        int charge = 1;
        QString text;
    };
    const FragmentSession& session_;
    std::vector<Row> rows_;
    std::vector<int> columns_;   // slot per column, 0 = residue column
    std::vector<uint16_t> marks_;
    int residueColumn_ = 0;
    bool frames_ = false;
};

}  // namespace korva
