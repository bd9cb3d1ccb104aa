/*
 * Shows the digest databases found in one folder in a list and, beside it, the description of the
 * selected one, with a button to switch to another folder. setFolder is the single place that
 * fills the list and decides whether the dialog takes a choice at all; selecting a row runs
 * describe, and chosenFile turns the selected row into a path inside the shown folder. Row 0
 * stands for no database, so both describe and chosenFile treat a row of 0 or less as nothing
 * chosen.
 */
#include "dbsearch/ui/select_db_file_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dbsearch/search_database.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

TSelectDBfileDlg::TSelectDBfileDlg(std::string digestFolder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSelectDBfileDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    folderLabel_ = new QLabel(this);
    auto* folderButton = new QPushButton(QStringLiteral("&Folder..."), this);
    folderButton->setObjectName(QStringLiteral("folderButton"));
    top->addWidget(folderLabel_, 1);
    top->addWidget(folderButton);
    layout->addLayout(top);
    auto* body = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("databaseList"));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("informationText"));
    text_->setReadOnly(true);
    text_->setMinimumWidth(360);
    body->addWidget(list_);
    body->addWidget(text_, 1);
    layout->addLayout(body);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(folderButton, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { describe(); });
    // Called after the connections so that selecting the first database in setFolder already runs
    // describe and fills the text.
    setFolder(digestFolder);
}

void TSelectDBfileDlg::setFolder(const std::string& folder) {
    folder_ = folder;
    folderLabel_->setText(QString::fromStdString(folder));
    list_->clear();
    const std::vector<std::string> choices = DigestDatabaseChoices(folder);
    // At least two entries are needed because row 0 is no database; a single entry means the
    // folder offers nothing to choose.
    active_ = choices.size() > 1;
    for (const std::string& choice : choices) list_->addItem(QString::fromStdString(choice));
    if (!active_) {
        text_->clear();
        showError(kNoDatabasesMessage);
        return;
    }
    // Row 1 is the first real database; selecting it triggers describe through the connected
    // currentRowChanged.
    list_->setCurrentRow(1);
}

std::string TSelectDBfileDlg::chosenFile() const {
    // A row of 0 or less (including -1 when nothing is selected) yields "", the same as choosing
    // none.
    if (!active_ || list_->currentRow() <= 0) return {};
    return joinPath(folder_, list_->currentItem()->text().toStdString());
}

void TSelectDBfileDlg::describe() {
    setWindowTitle(QStringLiteral("Select database: ") + (list_->currentItem() ? list_->currentItem()->text() : QString()));
    text_->clear();
    // Covers both row 0 and no selection, leaving the text empty under the updated title.
    if (list_->currentRow() <= 0) return;
    QStringList lines;
    for (const std::string& line : DescribeDigestDatabase(folder_, list_->currentItem()->text().toStdString()))
        lines << qt::fromCp1252(line);
    text_->setPlainText(lines.join(QLatin1Char('\n')));
}

void TSelectDBfileDlg::chooseFolder() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Choose a digest database folder");
    request.filters = {QStringLiteral("Digest search database (*.DA2)"), QStringLiteral("All files (*.*)")};
    request.folder = QString::fromStdString(folder_);
    const auto answer = qt::askUser(this, request);
    // A cancelled dialog or an empty path keeps the current folder.
    if (!answer || answer->path.isEmpty()) return;
    // Only the folder of the picked file is used; setFolder then lists every database there, not
    // just the picked one.
    setFolder(folderOf(answer->path.toStdString()));
}

}  // namespace korva
