#pragma once
// "User graph - residue parameters": the user graph definition in fields and a 23 x 4 grid, loaded from and saved
// to ".ugf" files; OK stores it as the program's user graph.
#include <QDialog>

#include <array>

#include "graphs/user_graph.h"

class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;

namespace korva {

class TUserGraphDlg : public QDialog {
    Q_OBJECT
public:
    explicit TUserGraphDlg(const UserGraphDefinition& graph, QWidget* parent = nullptr);

    // The definition as the controls hold it, clamped.
    UserGraphDefinition definition() const;
    void setDefinition(const UserGraphDefinition& graph);

    // The buttons' work, callable from tests.
    bool load();
    bool save();
    void reset();
    void accept() override;

    QLineEdit* nameField() const { return name_; }
    QLineEdit* commentField() const { return comment_; }
    QLineEdit* idField(int graph) const { return ids_[static_cast<size_t>(graph)]; }
    QSpinBox* smoothingBox() const { return smoothing_; }
    QSpinBox* graphsBox() const { return graphs_; }
    QSpinBox* factorBox() const { return factor_; }
    QSpinBox* scaleBox() const { return scale_; }
    QStandardItemModel* grid() const { return model_; }

private:
    QLineEdit* name_;
    QLineEdit* comment_;
    std::array<QLineEdit*, kUserGraphSlots> ids_{};
    QSpinBox* smoothing_;
    QSpinBox* graphs_;
    QSpinBox* factor_;
    QSpinBox* scale_;
    QTableView* table_;
    QStandardItemModel* model_;
    std::string fileName_;
};

}  // namespace korva
