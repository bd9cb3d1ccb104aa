#pragma once
// The standard questions a window asks: a file to open or to save, a line of text, a choice from a list.
// Tests answer them through a hook instead of a person, and see what was asked.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace korva::qt {

struct DialogRequest {
    enum class Kind { OpenFile, SaveFile, Text, Items };
    Kind kind = Kind::OpenFile;
    QString title;
    QString label;          // Text and Items: the prompt
    QStringList filters;    // OpenFile, SaveFile: "Sequence library (*.seq)" ...
    int filterIndex = 0;    // the filter selected at first
    QString folder;         // the initial folder
    QString text;           // Text: the initial text
    QStringList items;      // Items: the lines offered
    bool multiple = false;  // Items: several may be chosen
    bool secret = false;    // Text: the characters typed are not shown (a password)
};

struct DialogAnswer {
    QString path;           // OpenFile, SaveFile
    int filterIndex = 0;    // OpenFile, SaveFile: the filter in force when the user chose
    QString text;           // Text
    QList<int> items;       // Items: 0-based rows in list order
};

// Where a file dialog starts: the folder the user last chose a file of the same kind in (the kind is the
// request's first filter), else the request's folder, else the default folder (the one the program was started
// in; the program's own folder is no place for a user's files).
QString startFolder(const DialogRequest& request);
// Remembers, for the rest of the run, the folder of a file the user chose in answer to `request`.
void rememberFolder(const DialogRequest& request, const QString& chosenPath);
void setDefaultDialogFolder(const QString& folder);

// Asks the user; nothing when the dialog was cancelled.
std::optional<DialogAnswer> askUser(QWidget* parent, const DialogRequest& request);

// Runs a window's own modal dialog (QDialog::exec) and returns its result code.
int runModal(QDialog& dialog);

// Test hook: when set, it answers every request in place of a dialog (nothing = cancelled).
using DialogHook = std::function<std::optional<DialogAnswer>(const DialogRequest&)>;
void setDialogHookForTesting(DialogHook hook);
// Test hook: when set, runModal hands the dialog to it instead of running it; it may work the dialog's
// controls and returns the result code (QDialog::Accepted, ...).
using ModalRunner = std::function<int(QDialog&)>;
void setModalRunnerForTesting(ModalRunner runner);

}  // namespace korva::qt
