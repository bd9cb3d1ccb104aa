// The indexer window's conversion and filter pages and its file commands. Every command runs on the window's
// one worker, so only one touches the files at a time and "&Stop" reaches whichever runs.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <array>

#include "indexer/ui/indexer_window.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// Twenty residue names. The position of each name is the index into FilterOptions::low and ::high,
// and it is also the row in the residue list.
constexpr std::array<const char*, 20> kResidueNames = {"Asp", "Asn", "Thr", "Ser", "Glu", "Gln", "Pro",
                                                       "Gly", "Ala", "Val", "Cys", "Met", "Ile", "Leu",
                                                       "Tyr", "Phe", "Lys", "His", "Trp", "Arg"};

// Converts a Qt path to the local 8-bit file name the engine opens. shown() is the reverse, used
// for paths that come back from the engine.
std::string engineName(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Formats one list row, e.g. low 2.5, "Ala", high 12 gives " 2.5  Ala  12.0". The list uses a
// fixed-width font so the columns line up.
QString residueLine(const FilterOptions& options, int i) {
    return QString::asprintf("%4.1f  %s  %4.1f", options.low[static_cast<size_t>(i)], kResidueNames[static_cast<size_t>(i)],
                             options.high[static_cast<size_t>(i)]);
}

// Every conversion command opens its input through this picker, with .seq listed first.
QString pickDatabase(QWidget* parent, const QString& title) {
    return QFileDialog::getOpenFileName(parent, title, QString(),
                                        QStringLiteral("sequence files (*.seq);;dat files (*.dat);;all files (*)"));
}

}  // namespace

// Builds the "Co&nvert file" tab. Its three command buttons are added to commands_ so setBusy()
// disables them while any job runs.
QWidget* TindexerFrm::makeConvertPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* fasta = new QGroupBox(QStringLiteral("Database to FastA"), page);
    auto* fastaRow = new QHBoxLayout(fasta);
    auto* swiss = new QPushButton(QStringLiteral("&Swiss-Prot"), fasta);
    connect(swiss, &QPushButton::clicked, this, &TindexerFrm::askSwissProt);
    fastaRow->addWidget(swiss);
    fastaRow->addStretch(1);
    layout->addWidget(fasta);

    auto* standard = new QGroupBox(QStringLiteral("Non-standard to standard FastA"), page);
    auto* standardRow = new QHBoxLayout(standard);
    const char* captions[] = {"NCBI-nr", "EMBL-nr", "Other"};
    // All three radio buttons share the group box as parent, so checking one unchecks the others.
    // Kind 0 (NCBI-nr) starts checked.
    for (int i = 0; i < 3; ++i) {
        kinds_[i] = new QRadioButton(QString::fromLatin1(captions[i]), standard);
        standardRow->addWidget(kinds_[i]);
    }
    kinds_[0]->setChecked(true);
    standardRow->addWidget(new QLabel(QStringLiteral("Maximum name length: "), standard));
    maxName_ = new QSpinBox(standard);
    // The maximum name length can be 10 to 999 and moves in steps of 5. It is read only when
    // Convert starts a run.
    maxName_->setRange(10, 999);
    maxName_->setSingleStep(5);
    maxName_->setValue(kDefaultMaxNameLength);
    standardRow->addWidget(maxName_);
    upper_ = new QCheckBox(QStringLiteral("F&orce sequences to upper case"), standard);
    standardRow->addWidget(upper_);
    auto* convert = new QPushButton(QStringLiteral("Con&vert"), standard);
    connect(convert, &QPushButton::clicked, this, &TindexerFrm::askNonStandard);
    standardRow->addWidget(convert);
    layout->addWidget(standard);

    auto* dos = new QGroupBox(QStringLiteral("Line ends"), page);
    auto* dosRow = new QHBoxLayout(dos);
    auto* toDos = new QPushButton(QStringLiteral("V&MS to DOS"), dos);
    connect(toDos, &QPushButton::clicked, this, &TindexerFrm::askDos);
    dosRow->addWidget(toDos);
    accessionOnly_ = new QCheckBox(QStringLiteral("Check access. only"), dos);
    accessionOnly_->setToolTip(QStringLiteral("A header of one word gets that word again as its description"));
    dosRow->addWidget(accessionOnly_);
    dosRow->addStretch(1);
    layout->addWidget(dos);
    layout->addStretch(1);
    commands_ << swiss << convert << toDos;
    return page;
}

// Builds the "&Composition filter" tab. The residue list shows filter_; the two percent boxes edit
// the selected row; the mass boxes and check boxes are read only when the filtered database is
// created.
QWidget* TindexerFrm::makeFilterPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    residues_ = new QListWidget(page);
    residues_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (int i = 0; i < 20; ++i) residues_->addItem(residueLine(filter_, i));
    layout->addWidget(residues_);

    auto* form = new QFormLayout;
    lowPercent_ = new QDoubleSpinBox(page);
    highPercent_ = new QDoubleSpinBox(page);
    for (QDoubleSpinBox* box : {lowPercent_, highPercent_}) {
        box->setRange(0, 100);
        box->setDecimals(1);
        box->setSingleStep(0.1);
        // The percent boxes stay disabled until a residue row is selected, so an edit always has a
        // row to be stored in.
        box->setEnabled(false);
        connect(box, &QDoubleSpinBox::valueChanged, this, &TindexerFrm::storeResidueLimits);
    }
    form->addRow(QStringLiteral("Low %"), lowPercent_);
    form->addRow(QStringLiteral("High %"), highPercent_);
    lowKda_ = new QDoubleSpinBox(page);
    highKda_ = new QDoubleSpinBox(page);
    for (QDoubleSpinBox* box : {lowKda_, highKda_}) {
        box->setRange(0, 100000);
        box->setDecimals(1);
    }
    // The mass boxes start from filter_ but never write back to it. createFilteredDatabase() reads
    // them into its own copy.
    lowKda_->setValue(filter_.lowKda);
    highKda_->setValue(filter_.highKda);
    form->addRow(QStringLiteral("Low mass (kDa)"), lowKda_);
    form->addRow(QStringLiteral("High mass (kDa)"), highKda_);
    ignoreComposition_ = new QCheckBox(QStringLiteral("Ignore composition"), page);
    ignoreMass_ = new QCheckBox(QStringLiteral("Ignore mass"), page);
    form->addRow(ignoreComposition_);
    form->addRow(ignoreMass_);
    filterOutput_ = new QLineEdit(QStringLiteral("DBSORT.DAT"), page);
    form->addRow(QStringLiteral("Output file"), filterOutput_);
    filterButton_ = new QPushButton(QStringLiteral("Create filtered database"), page);
    // Added to loadedOnly_ by the constructor, so it is enabled only while a database is loaded.
    filterButton_->setEnabled(false);
    connect(filterButton_, &QPushButton::clicked, this, &TindexerFrm::createFilteredDatabase);
    form->addRow(filterButton_);
    layout->addLayout(form);
    connect(residues_, &QListWidget::currentRowChanged, this, &TindexerFrm::showResidueLimits);
    return page;
}

// Called when the selected row changes, including -1 when there is no selection, which disables
// both boxes.
void TindexerFrm::showResidueLimits(int row) {
    const bool valid = row >= 0 && row < 20;
    for (QDoubleSpinBox* box : {lowPercent_, highPercent_}) {
        const QSignalBlocker block(box);
        box->setEnabled(valid);
    }
    if (!valid) return;
    // Signals are blocked while both values are loaded. Otherwise setting the low value would fire
    // storeResidueLimits() and overwrite the new row's high limit with the high value still shown
    // from the previous row.
    const QSignalBlocker blockLow(lowPercent_), blockHigh(highPercent_);
    lowPercent_->setValue(filter_.low[static_cast<size_t>(row)]);
    highPercent_->setValue(filter_.high[static_cast<size_t>(row)]);
}

// Both limits of the current row are stored together, whichever box changed, and the row's text is
// redrawn from filter_.
void TindexerFrm::storeResidueLimits() {
    const int row = residues_->currentRow();
    if (row < 0 || row >= 20) return;
    filter_.low[static_cast<size_t>(row)] = lowPercent_->value();
    filter_.high[static_cast<size_t>(row)] = highPercent_->value();
    residues_->item(row)->setText(residueLine(filter_, row));
}

// Stop is the opposite of the command buttons. Buttons that need a database stay off after a run
// if none is loaded.
void TindexerFrm::setBusy(bool busy) {
    for (QPushButton* button : commands_) button->setEnabled(!busy);
    for (QPushButton* button : loadedOnly_) button->setEnabled(!busy && !database_.empty());
    cancel_button_->setEnabled(busy);
}

// Shared driver for every conversion command. It refuses while a job runs, disables the buttons,
// and runs `work` on the indexing_ worker. `done` builds the success message from the result on
// the window thread.
void TindexerFrm::runConversion(const QString& title, std::function<ConversionResult(const ProgressFn&)> work,
                                std::function<QString(const ConversionResult&)> done) {
    if (indexing()) return;
    setBusy(true);
    addLine(title);
    statusBar()->showMessage(title);
    indexing_.start(
        [this, work = std::move(work), title](const qt::JobControl& control) {
            // The progress callback runs on the worker. Its text goes back through control.post,
            // and returning false makes the conversion stop.
            const ProgressFn progress = [&control, this, title](int64_t read, int64_t total) {
                // With a known total, progress is a percentage; for example, 50 MiB read of 200
                // MiB shows 25%. Without a total, progress is whole MiB read, e.g. 3,145,728 bytes
                // shows 3 MB.
                const QString text = total > 0 ? QStringLiteral("%1: %2% read").arg(title).arg(read * 100 / total)
                                               : QStringLiteral("%1: %2 MB read").arg(title).arg(read >> 20);
                control.post([this, text] { statusBar()->showMessage(text); });
                return !control.cancelled();
            };
            return work(progress);
        },
        [this, done = std::move(done)](const ConversionResult& result) {
            // Runs on the window thread once the job has ended, whatever its outcome.
            setBusy(false);
            if (result.status == ConversionStatus::Done) {
                // Success messages use '\r' as a line break. The progress list turns the breaks
                // into spaces, the status bar shows only the first line, and the information box
                // gets the whole text in CP-1252.
                const QString message = done(result);
                addLine(QString(message).replace(QLatin1Char('\r'), QLatin1Char(' ')));
                statusBar()->showMessage(QString(message).section(QLatin1Char('\r'), 0, 0));
                showInformation(qt::toCp1252(message));
            } else if (result.status == ConversionStatus::Cancelled) {
                addLine(QStringLiteral("Stopped: no file was changed"));
                statusBar()->showMessage(QStringLiteral("Stopped"));
            } else {
                addLine(QStringLiteral("Failed: ") + qt::fromCp1252(result.error));
                statusBar()->showMessage(QStringLiteral("Failed"));
                showError(result.error);
            }
            addLine(QStringLiteral("-------"));
            // The status is sent as an int, and its values follow ConversionStatus.
            emit commandFinished(static_cast<int>(result.status));
        });
}

void TindexerFrm::convertFlatFile(const QString& flatFile, const QString& outputName) {
    const std::string flat = engineName(flatFile);
    // The output base is placed in the flat file's folder, joined to the name typed in the dialog.
    const std::string base = joinPath(folderOf(flat), engineName(outputName));
    runConversion(
        QStringLiteral("Converting %1 to FastA").arg(QFileInfo(flatFile).fileName()),
        [flat, base](const ProgressFn& progress) { return convertSwissProt(flat, base, progress); },
        [](const ConversionResult& result) {
            return QStringLiteral("Database conversion done\r%1 entries read, %2 written")
                .arg(result.read)
                .arg(result.written);
        });
}

void TindexerFrm::convertNonStandard(const QString& input, const QString& output) {
    NonRedundantOptions options;
    // The kind is taken from the radio buttons: EMBL, then Other, with NCBI as the remaining case.
    options.kind = kinds_[1]->isChecked()   ? NonRedundantKind::Embl
                   : kinds_[2]->isChecked() ? NonRedundantKind::Other
                                            : NonRedundantKind::Ncbi;
    options.maxNameLength = maxName_->value();
    options.upperCase = upper_->isChecked();
    // All options and names are captured by value before the job starts, so widget changes made
    // during the run do not reach the worker.
    const std::string in = engineName(input), out = engineName(output);
    runConversion(
        QStringLiteral("Converting %1").arg(QFileInfo(input).fileName()),
        [in, out, options](const ProgressFn& progress) { return convertNonRedundant(in, out, options, progress); },
        [](const ConversionResult& result) {
            return QStringLiteral("Database conversion done\r%1 entries written to %2")
                .arg(result.written)
                .arg(shown(result.output));
        });
}

void TindexerFrm::convertToDos(const QString& input) {
    const std::string in = engineName(input);
    const bool accessionOnly = accessionOnly_->isChecked();
    runConversion(
        QStringLiteral("Converting %1 to DOS format").arg(QFileInfo(input).fileName()),
        [in, accessionOnly](const ProgressFn& progress) { return convertLineEnds(in, "", accessionOnly, progress); },
        [](const ConversionResult&) { return QStringLiteral("DOS format conversion done"); });
}

// Filters the loaded database using the residue limits in filter_ together with the current mass
// and ignore settings.
void TindexerFrm::createFilteredDatabase() {
    if (database_.empty()) {
        showError("No sequence file loaded!");
        return;
    }
    // Works on a copy of filter_, so residue edits made during the run do not change the limits in
    // use.
    FilterOptions options = filter_;
    options.lowKda = lowKda_->value();
    options.highKda = highKda_->value();
    options.ignoreComposition = ignoreComposition_->isChecked();
    options.ignoreMass = ignoreMass_->isChecked();
    // At least one of the two criteria must stay active, so a run that ignores both is refused
    // before it starts.
    if (options.ignoreComposition && options.ignoreMass) {
        showError("Cannot ignore both composition and mass!");
        return;
    }
    const std::string name = engineName(filterOutput_->text().trimmed());
    // A name containing '/' is used as a path exactly as typed. A bare name such as "DBSORT.DAT"
    // is placed in the loaded database's folder.
    const std::string output = name.find('/') != std::string::npos ? name : joinPath(folderOf(database_), name);
    const std::string in = database_;
    runConversion(
        QStringLiteral("Filtering %1").arg(shown(fileNameOf(in))),
        [in, output, options](const ProgressFn& progress) { return filterDatabase(in, output, options, progress); },
        [in](const ConversionResult& result) {
            return QStringLiteral("Filtered database\r%1\rcontaining\r%2 sequence entries\rhas been created from\r%3 "
                                  "(%4 entries)")
                .arg(shown(result.output))
                .arg(result.written)
                .arg(shown(in))
                .arg(result.read);
        });
}

void TindexerFrm::addDatabase(const QString& file) {
    if (database_.empty()) {
        showError("No sequence file loaded!");
        return;
    }
    // The file is appended to the loaded database. The message shown on success is the note the
    // engine returns.
    const std::string db = database_, add = engineName(file);
    runConversion(
        QStringLiteral("Adding file %1").arg(QFileInfo(file).fileName()),
        [db, add](const ProgressFn& progress) { return appendDatabase(db, add, progress); },
        [](const ConversionResult& result) { return qt::fromCp1252(result.note); });
}

void TindexerFrm::convertText(const QString& input, const QString& output) {
    const std::string in = engineName(input), out = engineName(output);
    runConversion(
        QStringLiteral("Converting %1 to FastA").arg(QFileInfo(input).fileName()),
        [in, out](const ProgressFn& progress) { return convertPlainText(in, out, progress); },
        [](const ConversionResult& result) {
            return QStringLiteral("Database\r%1\rwritten to disk").arg(shown(result.output));
        });
}

// Decodes the engine's CP-1252 preview of the loaded database for the Peek dialog.
QString TindexerFrm::peekText() const { return qt::fromCp1252(peekDatabase(database_)); }

// ---------------------------------------------------------------------------------------------------------------
// The dialogs in front of the commands

void TindexerFrm::askSwissProt() {
    const QString flat = pickDatabase(this, QStringLiteral("Select protein database"));
    if (flat.isEmpty()) return;
    // types and names are parallel lists. The chosen type's position selects the proposed output
    // name, and "Other" proposes an empty one.
    static const QStringList types = {QStringLiteral("Swiss-Prot"), QStringLiteral("Swiss-New updates"),
                                      QStringLiteral("TrEMBL"),     QStringLiteral("TrEMBL new"),
                                      QStringLiteral("IPI human"),  QStringLiteral("IPI mouse"),
                                      QStringLiteral("IPI rat"),    QStringLiteral("Other")};
    static const QStringList names = {QStringLiteral("SWISS"),    QStringLiteral("SWISSnew"), QStringLiteral("TrEMBL"),
                                      QStringLiteral("TrEMBLnew"), QStringLiteral("IPIhuman"), QStringLiteral("IPImouse"),
                                      QStringLiteral("IPIrat"),    QString()};
    bool ok = false;
    // The list cannot be edited, so the returned type is always one of `types` and indexOf() finds
    // it.
    const QString type = QInputDialog::getItem(this, QStringLiteral("Swiss-Prot sequence converter"),
                                               QStringLiteral("Swiss-Prot/EMBL file type"), types, 0, false, &ok);
    if (!ok) return;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("Swiss-Prot sequence converter"),
        QStringLiteral("Output file name (FastA format)\nOutput file will have a '.SEQ' file extension"),
        QLineEdit::Normal, names[static_cast<int>(types.indexOf(type))], &ok);
    // A cancelled dialog or a name that is blank after trimming ends the command without starting
    // a job.
    if (!ok || name.trimmed().isEmpty()) return;
    convertFlatFile(flat, name.trimmed());
}

void TindexerFrm::askNonStandard() {
    const QString input = pickDatabase(this, QStringLiteral("Select protein database"));
    if (input.isEmpty()) return;
    // The proposed name follows the checked kind. "Other" proposes the input's name without its
    // last extension.
    const QString proposal = kinds_[0]->isChecked()   ? QStringLiteral("NCBInr")
                             : kinds_[1]->isChecked() ? QStringLiteral("EMBLnr")
                                                      : QFileInfo(input).completeBaseName();
    bool ok = false;
    QString name = QInputDialog::getText(this, QStringLiteral("Database reduction/conversion"),
                                         QStringLiteral("Enter filename for converted database"), QLineEdit::Normal,
                                         proposal, &ok)
                       .trimmed();
    if (!ok || name.isEmpty()) return;
    // A name without a dot gets ".SEQ", so "NCBInr" becomes "NCBInr.SEQ" while "nr.v2" stays as
    // typed.
    if (!name.contains(QLatin1Char('.'))) name += QStringLiteral(".SEQ");
    // The output goes into the input file's folder.
    convertNonStandard(input, QFileInfo(input).absoluteDir().filePath(name));
}

void TindexerFrm::askDos() {
    const QString input = pickDatabase(this, QStringLiteral("Select protein database"));
    if (!input.isEmpty()) convertToDos(input);
}

// The database check comes first, so no file dialog opens when nothing is loaded.
void TindexerFrm::askAdd() {
    if (database_.empty()) {
        showError("No sequence file loaded!");
        return;
    }
    const QString file = pickDatabase(this, QStringLiteral("Select protein database"));
    if (file.isEmpty()) return;
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Add database"), QStringLiteral("Add %1 to %2").arg(file, shown(database_)),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Only Yes starts the run. No and Cancel both leave the database untouched.
    if (answer == QMessageBox::Yes) addDatabase(file);
}

void TindexerFrm::askPeek() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Database file view"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The '\r' characters are stripped so that CR LF line ends do not show up in the plain-text
    // view.
    text->setPlainText(peekText().remove(QLatin1Char('\r')));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 480);
    dialog.exec();
}

void TindexerFrm::askText() {
    const QString input = pickDatabase(this, QStringLiteral("Select Aussie style database"));
    if (input.isEmpty()) return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Enter database name"),
                                               QStringLiteral("Filename (no extension)"), QLineEdit::Normal,
                                               QString(), &ok)
                             .trimmed();
    if (!ok || name.isEmpty()) return;
    // The output is the typed name plus ".seq", placed in the input's folder.
    const QString output = QFileInfo(input).absoluteDir().filePath(name + QStringLiteral(".seq"));
    // The command is refused when the output would be the input itself, for example input
    // "/d/abc.seq" with the name "abc".
    if (QFileInfo(output) == QFileInfo(input)) {
        showError("Error in filename");
        return;
    }
    convertText(input, output);
}

}  // namespace korva
