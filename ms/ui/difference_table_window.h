#pragma once
// "Mass difference table": every difference within a peak list, the cells marked whose difference is a residue,
// a sugar, a modification or the one difference typed in, and yellow lines along the ladders of residue cells.
#include <QAbstractTableModel>
#include <QTableView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/modification_table.h"
#include "ms/mass_difference_table.h"
#include "platform/qt/child_window.h"

class QAction;
class QDoubleSpinBox;
class QRadioButton;
class QToolButton;

namespace korva {

// The table as a Qt model: rows are the masses from the second on, columns all masses; a cell right of the
// diagonal is empty.
class DifferenceTableModel : public QAbstractTableModel {
public:
    void setTable(std::shared_ptr<const DifferenceTable> table, bool asText);
    const DifferenceTable* table() const { return table_.get(); }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const DifferenceTable> table_;
    bool asText_ = false;
};

// The view draws the links over the cells.
class DifferenceTableView : public QTableView {
public:
    using QTableView::QTableView;
    void setLinks(std::vector<DifferenceTable::Link> links) { links_ = std::move(links); viewport()->update(); }
    const std::vector<DifferenceTable::Link>& links() const { return links_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DifferenceTable::Link> links_;
};

class TcompMassDlg : public qt::ChildWindow {
    Q_OBJECT
public:
    TcompMassDlg(std::vector<double> masses, const std::string& caption, QWidget* parent = nullptr);
    ~TcompMassDlg() override;

    const DifferenceTable& table() const { return *table_; }
    DifferenceTableView* view() const { return view_; }
    DifferenceTableModel* model() const { return model_; }
    QRadioButton* monoButton() const { return mono_; }
    QRadioButton* averageButton() const { return average_; }
    QToolButton* aminoAcidButton() const { return aminoAcids_; }
    QToolButton* sugarButton() const { return sugars_; }
    QToolButton* modificationButton() const { return modifications_; }
    QToolButton* linksButton() const { return links_; }
    QDoubleSpinBox* precisionBox() const { return precision_; }
    QDoubleSpinBox* singleBox() const { return single_; }
    QAction* asTextAction() const { return asText_; }
    QAction* compressedAction() const { return compressed_; }

    void print();
    bool printToPdf(const QString& path);
    std::vector<std::string> printedLines() const;

protected:
    bool mayClose() override;

private:
    void recompute();
    void setCompressed(bool compressed);

    std::vector<double> masses_;
    std::optional<ModificationTable> sugarTable_;
    std::shared_ptr<const DifferenceTable> table_;
    DifferenceTableModel* model_ = nullptr;
    DifferenceTableView* view_ = nullptr;
    QRadioButton* mono_ = nullptr;
    QRadioButton* average_ = nullptr;
    QToolButton* aminoAcids_ = nullptr;
    QToolButton* sugars_ = nullptr;
    QToolButton* modifications_ = nullptr;
    QToolButton* links_ = nullptr;
    QDoubleSpinBox* precision_ = nullptr;
    QDoubleSpinBox* single_ = nullptr;
    QAction* drawLinks_ = nullptr;
    QAction* asText_ = nullptr;
    QAction* compressed_ = nullptr;
};

}  // namespace korva
