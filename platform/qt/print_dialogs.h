#pragma once
// The two small windows every print job shares: "Printing options" (printer, orientation, colour) and the box
// that lets the user abort a job while it prints.
#include <QDialog>
#include <QWidget>

class QComboBox;
class QPrinter;
class QRadioButton;

namespace korva::qt {

// Result code of TPrintOptDlg's "Pre&view" button (beside QDialog::Accepted and Rejected).
constexpr int kPrintPreviewResult = 3;
// The entry that sends a job to a PDF file; always the last of the list.
inline const QString kPdfFileEntry = QStringLiteral("PDF file");

class TPrintOptDlg : public QDialog {
    Q_OBJECT
public:
    // `printers` are the system's printer names (the caller asks CUPS; tests pass their own).
    TPrintOptDlg(QPrinter& printer, const QStringList& printers, QWidget* parent = nullptr);

    // "C&olor" chosen; read after OK.
    bool color() const;
    QComboBox* printerList() const { return printers_; }

    // Whatever ended the dialog, the orientation shown is the printer's from now on.
    void done(int result) override;

private:
    void choosePrinter(int index);

    QPrinter& printer_;
    QComboBox* printers_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QRadioButton* color_ = nullptr;
};

// Stays on top while a job prints; its one button abandons the job.
class TAbortForm : public QWidget {
    Q_OBJECT
public:
    explicit TAbortForm(QWidget* parent = nullptr);
signals:
    void abortRequested();
};

}  // namespace korva::qt
