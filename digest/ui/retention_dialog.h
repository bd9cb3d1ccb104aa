#pragma once
// "Set HPLC retention parameters": edits the retention model in a grid of 21 residue coefficients and eight
// constant fields, and keeps models in parameter files. Everything it computes or checks is done by its
// RetentionParameterForm; OK hands back the model, Cancel leaves the caller's model alone.
#include <QDialog>

#include <array>
#include <string>

#include "digest/retention_model.h"
#include "digest/retention_parameters.h"

class QLineEdit;
class QTableView;

namespace korva {

class RetentionCoefficientModel;

class THPLCparamDlg : public QDialog {
    Q_OBJECT
public:
    // systemFolder: where the load and save dialogs start.
    THPLCparamDlg(const RetentionModel& model, std::string systemFolder, QWidget* parent = nullptr);
    ~THPLCparamDlg() override;

    // The model OK accepted (the one given until then).
    const RetentionModel& result() const { return result_; }

    QTableView* coefficientGrid() const { return grid_; }
    QLineEdit* constantField(int field) const { return fields_[field]; }

public slots:
    void accept() override;
    void resetConstants();
    // The "&Load" and "&Save" buttons ask for a file name, then call these.
    bool loadFrom(const QString& path);
    bool saveTo(const QString& path);

private:
    void askLoad();
    void askSave();
    // The fields' texts into the form, and the form into every control.
    void readFields();
    void showForm();
    void showInvalid(int cell);

    RetentionParameterForm form_;
    RetentionModel result_;
    std::string systemFolder_;
    RetentionCoefficientModel* coefficients_ = nullptr;
    QTableView* grid_ = nullptr;
    std::array<QLineEdit*, kRetentionConstants> fields_{};
};

}  // namespace korva
