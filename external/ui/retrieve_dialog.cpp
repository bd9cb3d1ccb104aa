/*
 * Starts one web retrieval for each memo line that yields an accession, all at once, and keeps
 * each ticket mapped to its memo line in running_ until that retrieval's done handler removes it.
 * finished() then either appends the found entry to the chosen file or writes a private temporary
 * file and posts its path to the main window for import. Whatever happens, it appends a note to
 * that line. Lines are addressed by block number, so the memo's line order is the link between a
 * retrieval and its note.
 */
#include "external/ui/retrieve_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

#include "core/mass_table.h"
#include "core/settings.h"
#include "external/ui/web_retrieval.h"
#include "external/web_accession.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

TRetrieveDlg::TRetrieveDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TRetrieveDlg"));
    setWindowTitle(QStringLiteral("Retrieve sequence list from web"));
    auto* layout = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo"));
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo_);
    auto* form = new QFormLayout;
    destination_ = new QComboBox(this);
    destination_->setObjectName(QStringLiteral("destinationBox"));
    destination_->addItems({QStringLiteral("KORVA (sequence window)"), QStringLiteral("File")});
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("formatBox"));
    // retrieve() casts the current index straight to WebSaveFormat, so these items must stay in
    // that enum's order.
    format_->addItems({QStringLiteral("KORVA (sequence only)"), QStringLiteral("KORVA (incl. annotation)"),
                       QStringLiteral("FastA"), QStringLiteral("Native")});
    format_->setCurrentIndex(1);
    // The format matters only for the File destination, so it stays disabled until index 1 is
    // chosen; a sequence window gets the answer text as fetched.
    format_->setEnabled(false);
    form->addRow(QStringLiteral("&Sequence destination"), destination_);
    form->addRow(QStringLiteral("&File format"), format_);
    layout->addLayout(form);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("information"));
    layout->addWidget(info_);
    auto* buttons = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("&Load"), this);
    load->setObjectName(QStringLiteral("loadButton"));
    retrieve_ = new QPushButton(QStringLiteral("&Retrieve sequences"), this);
    retrieve_->setObjectName(QStringLiteral("retrieveButton"));
    auto* done = new QPushButton(QStringLiteral("&Done"), this);
    done->setObjectName(QStringLiteral("doneButton"));
    buttons->addWidget(load);
    buttons->addWidget(retrieve_);
    buttons->addStretch();
    buttons->addWidget(done);
    layout->addLayout(buttons);

    connect(destination_, &QComboBox::currentIndexChanged, this, [this](int index) { format_->setEnabled(index == 1); });
    connect(memo_, &QPlainTextEdit::textChanged, this, &TRetrieveDlg::updateButtons);
    connect(load, &QPushButton::clicked, this, [this] {
        qt::DialogRequest request;
        request.kind = qt::DialogRequest::Kind::OpenFile;
        request.filters = {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")};
        if (const auto answer = qt::askUser(this, request); answer && !answer->path.isEmpty()) loadList(answer->path);
    });
    connect(retrieve_, &QPushButton::clicked, this, &TRetrieveDlg::retrieve);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    updateButtons();
    resize(420, 480);
}

// Tickets at or above 2^62 are local numbers for accessions that never reached the client, so only
// lower ones are handed to the client to abort.
TRetrieveDlg::~TRetrieveDlg() {
    // Transfers still running end with the dialog; their answers have nowhere to go.
    for (const auto& [ticket, line] : running_)
        if (ticket < (1ull << 62)) WebClient(CurrentWebServices()).abort(ticket);
}

QString TRetrieveDlg::information() const { return info_->text(); }

void TRetrieveDlg::updateButtons() { retrieve_->setEnabled(!memo_->toPlainText().trimmed().isEmpty()); }

// Rejects a file that cannot be read, contains a NUL byte, or exceeds 1 << 20 = 1,048,576 bytes; a
// 2 MB file, for one, shows the error and leaves the memo as it was.
bool TRetrieveDlg::loadList(const QString& path) {
    const std::optional<std::string> text = readWholeFile(qt::toCp1252(path));
    if (!text || text->find('\0') != std::string::npos || text->size() > (1u << 20)) {
        showError("Cannot read file\rNot in ASCII mode");
        return false;
    }
    memo_->setPlainText(qt::fromCp1252(*text));
    return true;
}

void TRetrieveDlg::retrieve() {
    // Destination and format are copied into members because finished() uses them later, when each
    // answer arrives, not the combo boxes.
    toFile_ = destination_->currentIndex() == 1;
    saveFormat_ = static_cast<WebSaveFormat>(format_->currentIndex());
    if (toFile_) {
        qt::DialogRequest request;
        request.kind = qt::DialogRequest::Kind::SaveFile;
        request.title = QStringLiteral("Enter filename for downloaded sequence files");
        request.filters = {QStringLiteral("Sequence files (*.seq)"), QStringLiteral("All files (*)")};
        const auto answer = qt::askUser(this, request);
        if (!answer || answer->path.isEmpty()) {
            messages().showTransient("I quit!\rNo filename(s) entered", 20);
            return;
        }
        targetFile_ = qt::toCp1252(answer->path);
        // A name without an extension gets ".seq", so "list" becomes "list.seq".
        if (!fileNameHasExtension(targetFile_)) targetFile_ += ".seq";
        // Writing an empty file first truncates earlier content, so the appends start from
        // nothing, and an unwritable path stops before any retrieval starts.
        if (!writeFileAtomically(targetFile_, "")) {
            showError("Cannot write " + targetFile_);
            return;
        }
    }
    // Splitting on '\n' keeps each index equal to the QTextDocument block number that markLine()
    // looks up.
    const QStringList lines = memo_->toPlainText().split(QLatin1Char('\n'));
    for (int line = 0; line < lines.size(); ++line) {
        const std::optional<std::string> accession = AccessionOfListLine(qt::toCp1252(lines[line]));
        // Lines that give no accession, blank ones among them, start nothing and get no note.
        if (!accession) continue;
        WebRetrievalHandlers handlers;
        handlers.progress = [this](const QString& text) { info_->setText(text); };
        // The done handler is built before the ticket exists, so it reads the ticket through this
        // shared holder, which is filled in below before the handler can run.
        auto ticketHolder = std::make_shared<uint64_t>(0);
        handlers.done = [this, line, ticketHolder](const FetchOutcome& outcome) {
            running_.erase(*ticketHolder);
            finished(line, outcome);
        };
        uint64_t ticket = StartWebRetrieval(*accession, handlers);
        // Ticket 0 means no request was sent; a local number counted up from 2^62
        // (4611686018427387904 for the first) keeps such lines apart in running_.
        if (ticket == 0) ticket = nextLocal_++;
        *ticketHolder = ticket;
        running_[ticket] = line;
    }
}

// Appends the suffix at the end of the given block; a block number that no longer exists is
// ignored.
void TRetrieveDlg::markLine(int line, const QString& suffix) {
    const QTextBlock block = memo_->document()->findBlockByNumber(line);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(suffix);
}

// Any status other than Found marks the line as " - <status name> (<detail>)" and writes nothing.
void TRetrieveDlg::finished(int line, const FetchOutcome& outcome) {
    if (outcome.status != FetchStatus::Found) {
        markLine(line, QStringLiteral(" - ") + QString::fromLatin1(FetchStatusName(outcome.status).data()) +
                           QStringLiteral(" (") + qt::fromCp1252(outcome.detail) + QLatin1Char(')'));
        return;
    }
    if (toFile_) {
        std::string error;
        // An append failure puts the error text on the line instead of the success note.
        if (!AppendWebEntry(targetFile_, outcome, saveFormat_, globalMassTable(), error)) {
            markLine(line, QStringLiteral(" - ") + qt::fromCp1252(error));
            return;
        }
    } else {
        const QString path = WriteWebResultFile(outcome);
        if (path.isEmpty()) {
            markLine(line, QStringLiteral(" - cannot write a temporary file"));
            return;
        }
        // The main window imports the file by its path; this dialog does not open the sequence
        // window itself.
        qt::router().postToMain({qt::Notification::ImportWebResult, 0, 0, path});
    }
    markLine(line, QStringLiteral(" - Sequence retrieved"));
}

}  // namespace korva
