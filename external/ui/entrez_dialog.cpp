/*
 * A Qt dialog that runs an Entrez search and shows its records. It has four term and field rows,
 * database, display and maximum choices, buttons, a hit list above a read-only record view, and a
 * status bar. search sends esearch, searched sends one efetch for the ids found, and fetched
 * splits the answer into lines and hits. ticket_ marks the one transfer in flight, and each
 * callback clears it first. Picking a hit shows its record; retrieving writes it to a temporary
 * file for the main window; printing reports the query kept in shown_.
 */
#include "external/ui/entrez_dialog.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "external/ui/web_retrieval.h"
#include "external/web_answer.h"
#include "platform/message_sink.h"
#include "platform/print_page.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"

namespace korva {

TWeb1Dlg::TWeb1Dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TWeb1Dlg"));
    setWindowTitle(QStringLiteral("NCBI Entrez web search"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Terms:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Fields:"), this), 0, 1);
    for (int k = 0; k < kEntrezTerms; ++k) {
        auto* term = new QLineEdit(this);
        term->setObjectName(QStringLiteral("term%1").arg(k + 1));
        auto* field = new QComboBox(this);
        field->setObjectName(QStringLiteral("field%1").arg(k + 1));
        // Filled in EntrezFields order, because query() maps a combo index straight to that table.
        for (const EntrezField& entry : EntrezFields()) field->addItem(QString::fromLatin1(entry.caption.data(), entry.caption.size()));
        grid->addWidget(term, k + 1, 0);
        grid->addWidget(field, k + 1, 1);
        terms_.push_back(term);
        fields_.push_back(field);
        connect(term, &QLineEdit::returnPressed, this, &TWeb1Dlg::search);
    }
    database_ = new QComboBox(this);
    database_->setObjectName(QStringLiteral("databaseBox"));
    // Index 1 means Nucleotide here and GenPept in the display box; query() reads both boxes by
    // index.
    database_->addItems({QStringLiteral("Protein"), QStringLiteral("Nucleotide")});
    display_ = new QComboBox(this);
    display_->setObjectName(QStringLiteral("displayBox"));
    display_->addItems({QStringLiteral("FastA"), QStringLiteral("GenPept")});
    max_ = new QComboBox(this);
    max_->setObjectName(QStringLiteral("maxBox"));
    for (const int choice : EntrezMaxChoices()) max_->addItem(QString::number(choice));
    // The default is picked by its text, so it has to be one of the EntrezMaxChoices values.
    max_->setCurrentText(QString::number(kEntrezDefaultMax));
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("&Database"), this));
    options->addWidget(database_);
    options->addWidget(new QLabel(QStringLiteral("D&isplay"), this));
    options->addWidget(display_);
    options->addWidget(new QLabel(QStringLiteral("Max. &number of items: "), this));
    options->addWidget(max_);
    layout->addLayout(grid);
    layout->addLayout(options);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* caption, const char* name) {
        auto* made = new QPushButton(QString::fromLatin1(caption), this);
        made->setObjectName(QString::fromLatin1(name));
        // No button becomes the dialog's default, so Return in a term field only triggers search,
        // through returnPressed.
        made->setAutoDefault(false);
        buttons->addWidget(made);
        return made;
    };
    search_ = button("&Search", "searchButton");
    abort_ = button("&Abort", "abortButton");
    retrieve_ = button("&Retrieve", "retrieveButton");
    print_ = button("&Print", "printButton");
    QPushButton* exit = button("E&xit", "exitButton");
    layout->addLayout(buttons);

    auto* split = new QSplitter(Qt::Vertical, this);
    hitList_ = new QListWidget(split);
    hitList_->setObjectName(QStringLiteral("hitList"));
    text_ = new QPlainTextEdit(split);
    text_->setObjectName(QStringLiteral("recordText"));
    text_->setReadOnly(true);   // the record stays text: nothing fetched is ever rendered or followed
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(split, 1);
    auto* bar = new QStatusBar(this);
    status_ = new QLabel(bar);
    status_->setObjectName(QStringLiteral("statusPanel"));
    url_ = new QLabel(bar);
    url_->setObjectName(QStringLiteral("searchPanel"));
    bar->addWidget(status_, 1);
    bar->addWidget(url_, 3);
    layout->addWidget(bar);

    connect(search_, &QPushButton::clicked, this, &TWeb1Dlg::search);
    connect(abort_, &QPushButton::clicked, this, &TWeb1Dlg::abort);
    connect(retrieve_, &QPushButton::clicked, this, &TWeb1Dlg::retrieveSelected);
    connect(print_, &QPushButton::clicked, this, &TWeb1Dlg::print);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(hitList_, &QListWidget::currentRowChanged, this, &TWeb1Dlg::showHit);
    connect(hitList_, &QListWidget::itemDoubleClicked, this, &TWeb1Dlg::retrieveSelected);
    // Abort starts disabled, and Retrieve and Print stay off until there are hits.
    setBusy(false);
    resize(640, 600);
}

// A transfer still in flight is aborted, since its callback captures this dialog.
TWeb1Dlg::~TWeb1Dlg() { abort(); }

QString TWeb1Dlg::status() const { return status_->text(); }
QString TWeb1Dlg::searchText() const { return url_->text(); }

EntrezQuery TWeb1Dlg::query() const {
    EntrezQuery query;
    query.database = database_->currentIndex() == 1 ? EntrezDatabase::Nucleotide : EntrezDatabase::Protein;
    query.display = display_->currentIndex() == 1 ? EntrezDisplay::GenPept : EntrezDisplay::Fasta;
    query.max = max_->currentText().toInt();
    for (size_t k = 0; k < terms_.size(); ++k) {
        // A box with no current item (-1) falls back to the first field, ALL.
        const int field = std::max(0, fields_[k]->currentIndex());
        // Every row is taken, blank ones too, and EntrezTermText skips them. The text goes out as
        // CP1252.
        query.terms.push_back({qt::toCp1252(terms_[k]->text()), std::string(EntrezFields()[static_cast<size_t>(field)].code)});
    }
    return query;
}

void TWeb1Dlg::setBusy(bool busy) {
    search_->setEnabled(!busy);
    abort_->setEnabled(busy);
    // Retrieve and Print also need hits to act on.
    retrieve_->setEnabled(!busy && !hits_.empty());
    print_->setEnabled(!busy && !hits_.empty());
}

void TWeb1Dlg::search() {
    // Only one transfer runs at a time; a second search is ignored while one is running.
    if (ticket_) return;
    const EntrezQuery wanted = query();
    // EntrezTermText is empty for a blank first term, so it doubles as this check.
    if (EntrezTermText(wanted).empty()) {
        showWarning("Please enter a first search term");
        return;
    }
    // Earlier results are cleared before sending, so a failed search leaves an empty list.
    hitList_->clear();
    text_->clear();
    lines_.clear();
    hits_.clear();
    status_->setText(QStringLiteral("Searching..."));
    const WebServices services = CurrentWebServices();
    const HttpRequest request = EsearchRequest(wanted, services);
    url_->setText(qt::fromCp1252(UrlForDisplay(request.url)));
    setBusy(true);
    // The query is captured by value, so edits to the fields while waiting do not change how the
    // answer is read.
    ticket_ = WebClient(services).get(request, [this, wanted](const HttpResult& result) { searched(result, wanted); });
}

void TWeb1Dlg::abort() {
    if (!ticket_) return;
    // ticket_ is left for the callback to clear; the callback also resets the buttons.
    WebClient(CurrentWebServices()).abort(ticket_);
}

void TWeb1Dlg::searched(const HttpResult& result, const EntrezQuery& wanted) {
    // Cleared first: every return below ends the transfer, and only the efetch sets it again.
    ticket_ = 0;
    if (result.failure == HttpFailure::Aborted) {
        status_->setText(QStringLiteral("Transfer aborted."));
        setBusy(false);
        return;
    }
    const WebServices services = CurrentWebServices();
    if (!result.ok()) {
        status_->setText(QStringLiteral("Search failed: ") + qt::fromCp1252(DescribeHttpFailure(result, services.limits)));
        setBusy(false);
        return;
    }
    const EsearchResult found = ReadEsearch(result.body);
    if (!found.ok) {
        status_->setText(QStringLiteral("Search failed: ") + qt::fromCp1252(found.error));
        setBusy(false);
        return;
    }
    if (found.ids.empty()) {
        status_->setText(QStringLiteral("0 sequences"));
        setBusy(false);
        return;
    }
    // Too many matches only warn; the ids handed out, at most the maximum, are still fetched.
    if (EntrezMaximumExceeded(found.count, wanted.max))
        showWarning("Maximum number of proteins exceeded!\r" + std::to_string(wanted.max) +
                    "\rPlease limit your search\ror increase number of items");
    status_->setText(QStringLiteral("Fetching %1 records...").arg(found.ids.size()));
    // The dialog stays busy, since the efetch is the second half of the same search.
    ticket_ = WebClient(services).get(EfetchRequest(wanted.database, wanted.display, found.ids, services),
                                      [this, wanted](const HttpResult& fetchedResult) { fetched(fetchedResult, wanted); });
}

void TWeb1Dlg::fetched(const HttpResult& result, const EntrezQuery& wanted) {
    ticket_ = 0;
    if (result.failure == HttpFailure::Aborted) {
        status_->setText(QStringLiteral("Transfer aborted."));
        setBusy(false);
        return;
    }
    if (!result.ok()) {
        status_->setText(QStringLiteral("Fetching the records failed: ") +
                         qt::fromCp1252(DescribeHttpFailure(result, CurrentWebServices().limits)));
        setBusy(false);
        return;
    }
    lines_ = SplitAnswerLines(result.body);
    hits_ = BuildHitList(lines_, wanted.display);
    // shown_ changes only when hits arrive, so printing and retrieving use the display the current
    // hits were cut with.
    shown_ = wanted;
    for (const EntrezHit& hit : hits_) hitList_->addItem(qt::fromCp1252(HitListLabel(hit)));
    status_->setText(QStringLiteral("%1 sequences").arg(hits_.size()));
    // Buttons are reset after hits_ is filled, so Retrieve and Print turn on. Selecting row 0
    // shows the first record through showHit.
    setBusy(false);
    if (!hits_.empty()) hitList_->setCurrentRow(0);
}

void TWeb1Dlg::showHit(int row) {
    text_->clear();
    // Row -1 comes when the list is cleared or nothing is selected.
    if (row < 0) return;
    const std::optional<std::vector<std::string>> record = HitRecord(lines_, hits_, static_cast<size_t>(row));
    if (!record) {
        showError("Error in sequence list");
        return;
    }
    QString text;
    for (const std::string& line : *record) text += qt::fromCp1252(line) + QLatin1Char('\n');
    text_->setPlainText(text);
}

void TWeb1Dlg::retrieveSelected() {
    const int row = hitList_->currentRow();
    if (row < 0 || ticket_) return;
    const std::optional<std::vector<std::string>> record = HitRecord(lines_, hits_, static_cast<size_t>(row));
    if (!record) {
        showError("Error in sequence list");
        return;
    }
    // A Found outcome holding only the record's text lets WriteWebResultFile treat the hit like a
    // fetched entry. The main window imports the file when it gets the posted notification.
    FetchOutcome outcome;
    outcome.status = FetchStatus::Found;
    // For GenPept, the record's "//" line is restored, so the importer reads a complete flat-file
    // record.
    outcome.answer.text = HitRecordText(*record, shown_.display);
    const QString path = WriteWebResultFile(outcome);
    if (path.isEmpty()) {
        showError("Cannot write a temporary file");
        return;
    }
    qt::router().postToMain({qt::Notification::ImportWebResult, 0, 0, path});
}

void TWeb1Dlg::print() {
    if (hits_.empty()) return;
    const int row = hitList_->currentRow();
    // With no current row, everything is printed without asking.
    const bool partial = row >= 0 && confirm("Print only selection?");
    std::vector<size_t> selected;
    if (partial) selected.push_back(static_cast<size_t>(row));
    // Uses shown_, the query behind the listed hits, not the fields as edited since.
    const std::vector<std::string> lines = EntrezReportLines(shown_, hits_, selected, partial);
    // The lines are copied into the callback, so it does not depend on this stack frame.
    qt::printWithOptions(this, "WWW report", [lines](PrintPage& page, bool) {
        PrintHeader(page, "WWW report");
        MeasurePrintFont(page, 10);
        for (const std::string& line : lines) PrintLine(page, line, page.heightXy, 0);
    });
}

}  // namespace korva
