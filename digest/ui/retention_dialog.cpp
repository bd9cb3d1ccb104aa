/*
 * Implements the HPLC retention-parameter dialog: a two-column table model shows the form's
 * residue names and coefficient texts, and a column of line edits holds the constant texts. OK,
 * Reset, Save and Load each first copy the line edits into the form (readFields), then let the
 * form accept, reset, load or save, and redraw the controls from the form (showForm). The grid
 * writes into the form on every edit, so only the constant fields need that copy. A failed accept
 * or save moves focus to the cell the form reports as unreadable, and OK stores the accepted model
 * in result_ before closing.
 */
#include "digest/ui/retention_dialog.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace korva {

// The grid's rows: residue name (fixed) and coefficient text (edited), straight from the form.
class RetentionCoefficientModel : public QAbstractTableModel {
public:
    // Keeps a reference to the form, not a copy, so each edit made in the grid lands directly in
    // the dialog's form.
    RetentionCoefficientModel(RetentionParameterForm& form, QObject* parent)
        : QAbstractTableModel(parent), form_(form) {}

    // A flat table: a valid parent has no children, and the top level has one row per residue.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kRetentionResidues; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override {
        // Display and edit roles return the same text, so the editor opens holding the current
        // coefficient text.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        if (index.column() == 0) return qt::fromCp1252(RetentionResidueName(index.row()));
        return qt::fromCp1252(form_.coefficientText(index.row()));
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Only the value column in the edit role can be written; the residue-name column refuses
        // edits.
        if (!index.isValid() || index.column() != 1 || role != Qt::EditRole) return false;
        // The trimmed text is stored unparsed; it is read as a number only by the form's accept,
        // so a bad value is caught at OK or Save, not while typing.
        form_.setCoefficientText(index.row(), qt::toCp1252(value.toString().trimmed()));
        emit dataChanged(index, index);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        return index.column() == 1 ? flags | Qt::ItemIsEditable : flags;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only the horizontal header has captions; the dialog hides the vertical header.
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return section == 0 ? QObject::tr("Residue") : QObject::tr("Value");
    }

    // The form changed as a whole (load).
    void refresh() {
        // An empty reset tells the view that every cell may have changed, which is what happens
        // after a load or a reset replaces the form's values.
        beginResetModel();
        endResetModel();
    }

private:
    RetentionParameterForm& form_;
};

// form_ and result_ both start from the given model; result_ changes only on a successful OK, so
// Cancel leaves result() equal to the model passed in.
THPLCparamDlg::THPLCparamDlg(const RetentionModel& model, std::string systemFolder, QWidget* parent)
    : QDialog(parent), form_(model), result_(model), systemFolder_(std::move(systemFolder)) {
    setWindowTitle(tr("Set HPLC retention parameters"));
    setModal(true);

    coefficients_ = new RetentionCoefficientModel(form_, this);
    grid_ = new QTableView(this);
    grid_->setModel(coefficients_);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* gridCaption = new QLabel(tr("AA  residue HPLC retention values"), this);
    gridCaption->setBuddy(grid_);

    auto* constants = new QFormLayout;
    // One line edit per constant, labelled by RetentionConstantLabel; their texts are filled in by
    // the showForm call at the end.
    for (int field = 0; field < kRetentionConstants; ++field) {
        fields_[field] = new QLineEdit(this);
        constants->addRow(qt::fromCp1252(RetentionConstantLabel(field)), fields_[field]);
    }

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    auto* reset = buttons->addButton(tr("&Reset"), QDialogButtonBox::ResetRole);
    auto* save = buttons->addButton(tr("&Save"), QDialogButtonBox::ActionRole);
    auto* load = buttons->addButton(tr("&Load"), QDialogButtonBox::ActionRole);
    // OK is the default button, so Enter in a constant field accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &THPLCparamDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &THPLCparamDlg::reject);
    connect(reset, &QPushButton::clicked, this, &THPLCparamDlg::resetConstants);
    connect(save, &QPushButton::clicked, this, &THPLCparamDlg::askSave);
    connect(load, &QPushButton::clicked, this, &THPLCparamDlg::askLoad);

    auto* gridColumn = new QVBoxLayout;
    gridColumn->addWidget(gridCaption);
    gridColumn->addWidget(grid_);
    auto* columns = new QHBoxLayout;
    columns->addLayout(gridColumn);
    columns->addLayout(constants);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    // The grid and fields are filled from the form only after every control exists.
    showForm();
}

THPLCparamDlg::~THPLCparamDlg() = default;

void THPLCparamDlg::readFields() {
    for (int field = 0; field < kRetentionConstants; ++field)
        form_.setConstantText(field, qt::toCp1252(fields_[field]->text().trimmed()));
}

void THPLCparamDlg::showForm() {
    coefficients_->refresh();
    for (int field = 0; field < kRetentionConstants; ++field)
        fields_[field]->setText(qt::fromCp1252(form_.constantText(field)));
}

// Cells at or past RetentionConstantCell(0) are constants, indexed by their distance from it (that
// cell plus two selects fields_[2]); a smaller non-negative cell is a grid row, whose value column
// gets focus; a negative cell moves nothing.
void THPLCparamDlg::showInvalid(int cell) {
    if (cell >= RetentionConstantCell(0)) {
        QLineEdit* field = fields_[cell - RetentionConstantCell(0)];
        field->setFocus();
        field->selectAll();
    } else if (cell >= 0) {
        const QModelIndex index = coefficients_->index(cell, 1);
        grid_->setCurrentIndex(index);
        grid_->setFocus();
    }
}

void THPLCparamDlg::accept() {
    readFields();
    int invalid = -1;
    const std::optional<RetentionModel> model = form_.accept(&invalid);
    if (!model) {   // the form told the user which value it could not read
        showInvalid(invalid);
        return;
    }
    // The only place result_ is replaced.
    result_ = *model;
    QDialog::accept();
}

// The typed texts are read first, so any value the form's reset leaves alone keeps its typed text
// when showForm rewrites every control.
void THPLCparamDlg::resetConstants() {
    readFields();
    form_.resetConstants();
    showForm();
}

bool THPLCparamDlg::loadFrom(const QString& path) {
    readFields();
    // QFile::encodeName turns the path into the local 8-bit file-name encoding; on failure the
    // controls are not redrawn, and the typed texts stay as read into the form.
    if (!form_.load(QFile::encodeName(path).toStdString())) return false;
    showForm();
    return true;
}

bool THPLCparamDlg::saveTo(const QString& path) {
    readFields();
    int invalid = -1;
    // Saving needs a form that accepts: an unreadable value blocks the save and gets focus. The
    // model accept returns is dropped here, so result_ is unchanged.
    if (!form_.accept(&invalid)) {
        showInvalid(invalid);
        return false;
    }
    return form_.save(QFile::encodeName(path).toStdString());
}

void THPLCparamDlg::askLoad() {
    // Starts in the system folder with a filter for .lcp files; the default suffix is appended
    // when the typed name has none.
    QFileDialog dialog(this, tr("Load HPLC parameter file"), QFile::decodeName(systemFolder_.c_str()),
                       tr("HPLC parameter files (*.lcp);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromLatin1(kRetentionFileExtension.data(), kRetentionFileExtension.size()));
    // The bool of loadFrom is not used; a failed load leaves the dialog showing what it showed
    // before.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) loadFrom(dialog.selectedFiles().front());
}

void THPLCparamDlg::askSave() {
    QFileDialog dialog(this, tr("Save HPLC parameter file"), QFile::decodeName(systemFolder_.c_str()),
                       tr("HPLC parameter files (*.lcp);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(kRetentionFileExtension.data(), kRetentionFileExtension.size()));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) saveTo(dialog.selectedFiles().front());
}

}  // namespace korva
