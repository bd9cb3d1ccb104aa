#include "platform/qt/user_dialogs.h"

#include <map>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace korva::qt {
namespace {

DialogHook& hook() {
    static DialogHook instance;
    return instance;
}

QString& defaultFolder() {
    static QString folder;
    return folder;
}

// The folder the user last chose a file in, by the kind of file a dialog asks for (its first filter).
std::map<QString, QString>& lastFolders() {
    static std::map<QString, QString> folders;
    return folders;
}

QString kindOf(const DialogRequest& request) { return request.filters.value(0, request.title); }

std::optional<DialogAnswer> askFile(QWidget* parent, const DialogRequest& request) {
    QFileDialog dialog(parent, request.title, startFolder(request));
    dialog.setNameFilters(request.filters);
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog.selectNameFilter(request.filters[request.filterIndex]);
    if (request.kind == DialogRequest::Kind::SaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The windows ask about existing files themselves, each with its own question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    DialogAnswer answer;
    answer.path = dialog.selectedFiles().front();
    answer.filterIndex = std::max(0, static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter())));
    rememberFolder(request, answer.path);
    return answer;
}

std::optional<DialogAnswer> askItems(QWidget* parent, const DialogRequest& request) {
    QDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    auto* layout = new QVBoxLayout(&dialog);
    if (!request.label.isEmpty()) layout->addWidget(new QLabel(request.label, &dialog));
    auto* list = new QListWidget(&dialog);
    list->addItems(request.items);
    list->setSelectionMode(request.multiple ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
    if (list->count() > 0) list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(520, 360);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    DialogAnswer answer;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) answer.items.push_back(row);
    if (answer.items.isEmpty()) return std::nullopt;
    return answer;
}

ModalRunner& modalRunner() {
    static ModalRunner instance;
    return instance;
}

}  // namespace

void setDefaultDialogFolder(const QString& folder) { defaultFolder() = folder; }

QString startFolder(const DialogRequest& request) {
    const auto remembered = lastFolders().find(kindOf(request));
    if (remembered != lastFolders().end() && QFileInfo(remembered->second).isDir()) return remembered->second;
    if (!request.folder.isEmpty()) return request.folder;
    return defaultFolder();
}

void rememberFolder(const DialogRequest& request, const QString& chosenPath) {
    if (!chosenPath.isEmpty()) lastFolders()[kindOf(request)] = QFileInfo(chosenPath).absolutePath();
}

void setModalRunnerForTesting(ModalRunner runner) { modalRunner() = std::move(runner); }

int runModal(QDialog& dialog) {
    if (modalRunner()) return modalRunner()(dialog);
    return dialog.exec();
}

void setDialogHookForTesting(DialogHook h) { hook() = std::move(h); }

std::optional<DialogAnswer> askUser(QWidget* parent, const DialogRequest& request) {
    if (hook()) return hook()(request);
    switch (request.kind) {
        case DialogRequest::Kind::OpenFile:
        case DialogRequest::Kind::SaveFile: return askFile(parent, request);
        case DialogRequest::Kind::Items: return askItems(parent, request);
        case DialogRequest::Kind::Text: {
            bool ok = false;
            const QString text =
                QInputDialog::getText(parent, request.title, request.label,
                                      request.secret ? QLineEdit::Password : QLineEdit::Normal, request.text, &ok);
            if (!ok) return std::nullopt;
            DialogAnswer answer;
            answer.text = text;
            return answer;
        }
    }
    return std::nullopt;
}

}  // namespace korva::qt
