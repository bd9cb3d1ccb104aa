// The main window's file commands: open, import, save all, export, delete, and FastA to files and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/mass_table.h"
#include "core/settings.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/ascii_buffer.h"
#include "seqio/swissprot_fasta_file.h"
#include "seqio/library_browser.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "seqio/peptide_list_file.h"
#include "seqio/residue_text.h"
#include "seqio/text_import.h"
#include "seqio/ui/import_ascii_dialog.h"
#include "seqio/ui/library_browser_dialog.h"
#include "seqio/ui/select_sequence_dialog.h"
#include "core/pending_sequence.h"
#include "seqio/sequence_source.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_window.h"

namespace korva {
namespace {

QStringList libraryFilters() {
    return {QStringLiteral("Sequence library (*.seq *.SEQ)"), QStringLiteral("All files (*)")};
}

// Shared by the ASCII import, the peptide-list reader and the combined FastA export.
QStringList textFilters() {
    return {QStringLiteral("Text files (*.txt *.TXT)"), QStringLiteral("All files (*)")};
}

// The file the user picks in an open dialog that starts in the working folder, as CP1252 bytes; empty on Cancel.
std::optional<std::string> askFileToOpen(QWidget* parent, const QString& title, const QStringList& filters) {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = title;
    request.filters = filters;
    // The working folder is stored as CP1252 bytes, so it is converted before it goes to the
    // dialog, and the chosen path is converted back on return.
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    const auto answer = qt::askUser(parent, request);
    // No answer means the user cancelled, and callers then return without a message.
    if (!answer) return std::nullopt;
    return qt::toCp1252(answer->path);
}

// The list a user picks FastA entries or records from: one line per item.
std::vector<int> askRows(QWidget* parent, const QString& title, const QStringList& items, bool multiple) {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::Items;
    request.title = title;
    request.items = items;
    request.multiple = multiple;
    std::vector<int> rows;
    // Rows outside the item list are dropped, so callers can index their own per-item vectors with
    // any row returned. Cancel yields an empty vector, and a caller's loop then runs zero times.
    if (auto answer = qt::askUser(parent, request))
        for (int row : answer->items)
            if (row >= 0 && row < items.size()) rows.push_back(row);
    return rows;
}

// The chooser the Swiss-Prot/EMBL and FastA file readers ask when a file holds several entries ("Select sequence").
SequenceChooser entryChooser(QWidget* parent) {
    // The lambda keeps only the parent widget; each call builds a fresh dialog from the reader's
    // entry texts and returns the chosen index, or 0 when the dialog is not accepted.
    return [parent](const std::vector<std::string>& items) {
        SelectSequenceDialog dialog(items, parent);
        return qt::runModal(dialog) == QDialog::Accepted ? dialog.chosen() : 0;
    };
}

}  // namespace

// --- Open ---------------------------------------------------------------------------------------------------------

void MainWindow::openFile(const std::string& path, bool withSender, int sequenceNumber) {
    // Any path under four characters is refused before the disk is touched; for example "a.b" (3
    // characters) fails here and never reaches the existence check.
    if (path.size() < 4) {
        showError("Filename: \"" + path + "\" is not valid");
        return;
    }
    if (!std::filesystem::exists(path)) {
        showError("File: \"" + path + "\" could not be located");
        return;
    }
    const MassTable& table = globalMassTable();
    // The pending sequence is cleared with the path as its origin before the kind is known, so
    // every branch below starts from the same empty state.
    ResetPendingSequence(table.terminals, path);
    const LibraryFileKind kind = FileKind(path);
    switch (kind) {
        case LibraryFileKind::Missing:
        case LibraryFileKind::TooLarge:
        // These three kinds share one refusal, with the wording chosen by OpenRefusalText from the
        // kind.
        case LibraryFileKind::Binary: showError(OpenRefusalText(kind, path)); return;
        case LibraryFileKind::PlainText: {
            auto text = readWholeFile(path);
            // A failed read ends the open without a window; the pending sequence stays cleared.
            if (!text) return;
            PendingSequenceData& pending = PendingSequence();
            // Plain text yields residues only, so the window's name comes from the file name, not
            // from the content.
            SetResiduesOrSayCut(pending.record, PlainTextResidues(*text, table));
            pending.record.name = fileNameOf(path);
            createSequenceWindow(false);
            return;
        }
        case LibraryFileKind::SingleRecordLibrary:
        case LibraryFileKind::MultiRecordLibrary: {
            // The browser may return no record (load failure or Cancel), one, or several. Each
            // record is copied into the pending sequence and turned into its own window before the
            // next one overwrites it.
            std::vector<OpenedRecord> records = chooseRecords(path, sequenceNumber);
            for (OpenedRecord& opened : records) {
                PendingSequenceData& pending = PendingSequence();
                pending.record = *opened.record;
                pending.annotations = std::move(opened.annotations);
                pending.origin = opened.origin;
                // After the loop this holds the last record's number; opening records 2 and 5
                // leaves 5.
                globalSettings().defaults.lastSequenceLoaded = opened.origin.recordNumber;
                createSequenceWindow(false);
            }
            // The record chosen last is not shown a second time, whoever asked for the file.
            return;
        }
        case LibraryFileKind::SwissProtText:
        case LibraryFileKind::FastaText:
            // Shown in a window whoever asked: a file opened from the menu should not vanish without a trace.
            (void)withSender;
            // The reader returns false when nothing was taken, for example when the entry chooser
            // was cancelled, and then no window appears.
            if (readTextFile(path, kind)) createSequenceWindow(false);
            return;
    }
}

bool MainWindow::readTextFile(const std::string& path, LibraryFileKind kind) {
    PendingSequenceData& pending = PendingSequence();
    const MassTable& table = globalMassTable();
    // Only SwissProtText picks the Swiss-Prot/EMBL reader; every other kind falls through to the
    // FastA reader.
    if (kind == LibraryFileKind::SwissProtText)
        return ReadSwissProtFile(path, table, pending.record, pending.origin, pending.annotations, entryChooser(this));
    return ReadFastaFile(path, table, pending.record, pending.origin, pending.annotations, entryChooser(this));
}

bool MainWindow::readGenBankResult(const std::string& path) {
    SequenceSource source;
    source.setMassTable(&globalMassTable());
    SequenceEntry entry;
    // Four gates, in order: the file must open, must be GenBank, must yield an entry, and that
    // entry must have residues. The first failure returns false.
    if (!source.open(path) || source.format() != SequenceFileFormat::GenBank || !source.next(entry) || entry.length == 0)
        return false;
    // The reset comes only after a usable entry was read, so a rejected file leaves the pending
    // sequence as it was. The empty origin means no recent-file entry is made.
    ResetPendingSequence(globalMassTable().terminals, "");
    PendingSequenceData& pending = PendingSequence();
    pending.record = *entry.record;
    pending.annotations = entry.annotations;
    // Passing true marks the new window as changed, because the retrieved entry has no library
    // file behind it yet.
    createSequenceWindow(true);
    return true;
}

std::vector<OpenedRecord> MainWindow::chooseRecords(const std::string& path, int sequenceNumber) {
    const MassTable& table = globalMassTable();
    LibraryBrowser browser;
    // Preference order: an unreadable library gives nothing, and a single record is always record
    // 1, whatever number was asked for. A number in range is opened directly; anything else goes
    // to the dialog. With 3 records and sequenceNumber 5, the dialog is shown.
    if (!browser.load(path, table)) return {};
    if (browser.count() == 1) return browser.open({1}, table);
    if (sequenceNumber >= 1 && sequenceNumber <= browser.count()) return browser.open({sequenceNumber}, table);
    TLibraryBrowserDlg dialog(path, LibraryBrowserMode::Open, table, this);
    if (!dialog.loaded() || qt::runModal(dialog) != QDialog::Accepted) return {};
    return dialog.takeOpenedRecords();
}

tBaseSeq* MainWindow::createSequenceWindow(bool changed) {
    // The window is made before the origin is read below, and the origin read is a reference into
    // the pending sequence, so its text is whatever the window was built from.
    auto* window = new TSeqWindow(changed);
    qt::ChildWindow::showInArea(window);
    const std::string& originPath = PendingSequence().origin.text;
    // The private files of a sibling program or a retrieval are gone soon: never a file to reopen.
    const bool privateFile = (vantorFile_ && qt::toCp1252(vantorFile_->fileName()) == originPath) ||
                             (!webResultFile_.empty() && webResultFile_ == originPath);
    // Private files are tested first; IsRememberableFile then decides for everything else, such as
    // the empty origin of a retrieval.
    if (!privateFile && IsRememberableFile(originPath)) RememberRecentFile(globalSettings().recentFiles, originPath);
    // Refreshing after the recent list changes keeps the recent-file menu and caption in step.
    // updateActions then enables the commands that need a sequence window.
    refreshFromEngine();
    updateActions();
    return window;
}

// --- Import -------------------------------------------------------------------------------------------------------

void MainWindow::importFromFile() {
    const std::optional<std::string> chosen = askFileToOpen(this, QStringLiteral("Open ASCII file"), textFilters());
    if (!chosen) return;
    const std::string& path = *chosen;
    const LibraryFileKind kind = FileKind(path);
    // Only unusable kinds are refused; libraries and FastA or Swiss-Prot text pass on to the
    // generic text import.
    if (kind == LibraryFileKind::Binary || kind == LibraryFileKind::Missing || kind == LibraryFileKind::TooLarge) {
        showError("File selected is not an ASCII file");
        return;
    }
    TextImport import(globalMassTable());
    if (!import.loadFile(path)) return;
    PendingSequenceData& pending = PendingSequence();
    ResetPendingSequence(globalMassTable().terminals, path);
    // The dialog writes into the pending record, origin and annotations. A window, marked changed,
    // is made only on OK; after Cancel the pending sequence stays filled but unused.
    TImportASCIDlg dialog(import, pending.record, pending.origin, pending.annotations, this);
    if (qt::runModal(dialog) == QDialog::Accepted) createSequenceWindow(true);
}

namespace {

// The clipboard's text as CP1252 bytes; empty, after telling the user why, when it holds none.
std::optional<std::string> clipboardTextOrSay() {
    // An empty clipboard may come without any data at all.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Each of these three cases gets the same message, so callers only need to test for an empty
    // result.
    if (!data || !data->hasText() || data->text().isEmpty()) {
        showInformation("No text on clipboard");
        return std::nullopt;
    }
    // Clipboard text is converted to CP1252 bytes, the form the sequence readers take.
    return qt::toCp1252(data->text());
}

}  // namespace

void MainWindow::importFromClipboard() {
    const std::optional<std::string> text = clipboardTextOrSay();
    if (!text) return;
    TextImport import(globalMassTable());
    import.loadClipboard(*text);
    PendingSequenceData& pending = PendingSequence();
    // The origin is a label rather than a path.
    ResetPendingSequence(globalMassTable().terminals, "Import from clipboard");
    TImportASCIDlg dialog(import, pending.record, pending.origin, pending.annotations, this);
    if (qt::runModal(dialog) == QDialog::Accepted) createSequenceWindow(true);
}

void MainWindow::fastaFromClipboard() {
    const std::optional<std::string> text = clipboardTextOrSay();
    if (!text) return;
    const MassTable& table = globalMassTable();
    const std::vector<ClipboardFastaEntry> entries = ClipboardFastaEntries(*text, table);
    QStringList headers;
    for (const ClipboardFastaEntry& entry : entries) headers << qt::fromCp1252(entry.header);
    // A clipboard with no FastA entry ends here silently, unlike an empty clipboard.
    if (headers.isEmpty()) return;
    for (int row : askRows(this, QStringLiteral("Select sequences to open"), headers, true)) {
        // askRows keeps only rows within headers, which has exactly one line per entry, so the row
        // always indexes entries.
        const ClipboardFastaEntry& entry = entries[static_cast<size_t>(row)];
        // The reset happens per chosen entry, so nothing from one entry leaks into the next
        // window.
        ResetPendingSequence(table.terminals, "Import from clipboard");
        PendingSequenceData& pending = PendingSequence();
        // Names longer than kSequenceNameLength are truncated, not refused.
        pending.record.name = entry.header.substr(0, kSequenceNameLength);
        SetResidues(pending.record, entry.residues);
        // The warning is shown once for each cut entry, before its window appears.
        if (entry.cut) showWarning(kSequenceCutMessage);
        createSequenceWindow(true);
    }
}

void MainWindow::peptideListFromFile() {
    const std::optional<std::string> chosen = askFileToOpen(this, QStringLiteral("Open peptide list in ASCII format"), textFilters());
    if (!chosen) return;
    const std::string& path = *chosen;
    const LibraryFileKind kind = FileKind(path);
    // The whole file is read before the kind is judged, and any failed read is reported with the
    // same message as a binary file.
    auto text = readWholeFile(path);
    if (kind == LibraryFileKind::Binary || kind == LibraryFileKind::TooLarge || !text) {
        showError("Sorry, cannot read non-ASCII files");
        return;
    }
    ResetPendingSequence(globalMassTable().terminals, path);
    ReadPeptideList(*text, fileNameOf(path), PendingSequence().record);
    tBaseSeq* window = createSequenceWindow(true);
    // The digest notice goes straight to the window just created, so it relies on
    // createSequenceWindow returning that window.
    qt::sendNotice(window, qt::DigestNotice{.command = 0}.encode());
}

// --- Save all, export ---------------------------------------------------------------------------------------------

std::optional<std::string> MainWindow::askSavePath(const QString& title, const QStringList& filters,
                                                   const char* extension, int* filterIndex) {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = title;
    request.filters = filters;
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    const auto answer = qt::askUser(this, request);
    // An empty path is treated like Cancel.
    if (!answer || answer->path.isEmpty()) return std::nullopt;
    // The filter index is written only when the dialog was answered, so callers should initialise
    // it.
    if (filterIndex) *filterIndex = answer->filterIndex;
    std::string path = qt::toCp1252(answer->path);
    // An extension is added only when the name has none; for example "proteins" becomes
    // "proteins.SEQ", while "proteins.dat" stays as it is.
    if (extension && !fileNameHasExtension(path)) path += extension;
    return path;
}

void MainWindow::saveAllSequenceWindows() {
    const std::vector<tBaseSeq*> windows = sequenceWindows();
    if (windows.empty()) {
        requireSequenceWindow();
        return;
    }
    const auto path = askSavePath(QStringLiteral("Save all sequence windows"), libraryFilters(), ".SEQ");
    if (!path) return;
    // Declining the overwrite question abandons the save before any record is written.
    if (fileExists(*path) && !confirm("File already exists, overwrite?")) return;
    const MassTable& table = globalMassTable();
    std::vector<std::string> lines;
    for (tBaseSeq* window : windows) {
        // Records are written in window creation order, which fixes each window's record number
        // below.
        std::vector<std::string> record = WriteRecordLines(window->record(), window->annotations(), false, table);
        lines.insert(lines.end(), record.begin(), record.end());
    }
    // A failed save returns here, so every window keeps its former origin and changed flag.
    if (!SaveLibraryText(*path, joinLinesCrLf(lines), "Cannot save the sequences")) return;
    // Each window now has its place in the new library, so a later save in place goes there.
    std::error_code error;
    // The error_code form does not throw; if the size cannot be read, fileSize becomes -1.
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(*path, error));
    int number = 0;
    for (tBaseSeq* window : windows) {
        window->origin().text = *path;
        // Numbers count from 1 in window order, so the third window becomes record 3.
        window->origin().recordNumber = ++number;
        window->origin().fileSize = error ? -1 : size;
        window->setChanged(false);
    }
    // Only files the user opened go to the recent list, not the ones korva writes.
}

void MainWindow::exportSequence(ExportLayout layout) {
    tBaseSeq* window = activeSequenceWindow();
    if (!window) {
        requireSequenceWindow();
        return;
    }
    int filter = 0;
    const QStringList filters = {QStringLiteral("Sequence library (*.seq *.SEQ)"), QStringLiteral("Old sequence library (*)"),
                                 QStringLiteral("All files (*)"), QStringLiteral("Text file (*.txt *.TXT)")};
    // No default extension is passed, because the extension depends on the filter chosen.
    auto path = askSavePath(QStringLiteral("Export sequence"), filters, nullptr, &filter);
    if (!path) return;
    // Filter 3 is the text-file entry; for example "out" saved with it becomes "out.TXT", and
    // every other filter gives ".SEQ".
    if (!fileNameHasExtension(*path)) *path += filter == 3 ? ".TXT" : ".SEQ";
    bool append = false;
    if (fileExists(*path)) {
        const MessageAnswer answer = messages().show(
            MessageKind::Warning, "File allready exists. Append?\ryes = append, no = overwrite", MessageButtons::YesNoCancel);
        if (answer == MessageAnswer::Cancel) {
            showInformation("File not saved!");
            return;
        }
        // Yes appends and No overwrites; only Cancel stops the export.
        append = answer == MessageAnswer::Yes;
    }
    ExportRecord(*path, window->record(), layout, append);
}

void MainWindow::exportAllAsFastaFile() {
    const std::vector<tBaseSeq*> windows = sequenceWindows();
    if (windows.empty()) {
        requireSequenceWindow();
        return;
    }
    const auto path = askSavePath(QStringLiteral("Save combined FastA file"), textFilters(), ".txt");
    if (!path) return;
    if (fileExists(*path) && !confirm("File already exists, overwrite?")) return;
    std::vector<std::string> lines;
    // Windows are written newest first; with windows A, B, C the file holds C, B, A.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        std::vector<std::string> entry = FastaLines((*window)->record());
        lines.insert(lines.end(), entry.begin(), entry.end());
    }
    // A failed write reports its own error text.
    if (const WriteResult written = writeFileAtomically(*path, joinLinesCrLf(lines)); !written) showError(written.error);
}

void MainWindow::fastaToClipboard(bool allWindows) {
    std::vector<tBaseSeq*> windows;
    if (allWindows) {
        windows = sequenceWindows();
        // The same newest-first order as the combined FastA file.
        std::reverse(windows.begin(), windows.end());
    } else if (tBaseSeq* active = activeSequenceWindow()) {
        windows.push_back(active);
    }
    if (windows.empty()) {
        requireSequenceWindow();
        return;
    }
    // Other programs expect the clipboard's lines to end in LF on this system.
    std::string text;
    for (tBaseSeq* window : windows)
        for (const std::string& line : FastaLines(window->record())) text += line + "\n";
    QApplication::clipboard()->setText(qt::fromCp1252(text));
    if (allWindows)
        messages().showTransient(std::to_string(windows.size()) + " sequences copied to the clipboard", 20);
    else
        messages().showTransient("The sequence is copied to the clipboard", 20);
}

// --- Delete -------------------------------------------------------------------------------------------------------

void MainWindow::deleteSequence() {
    const std::optional<std::string> chosen = askFileToOpen(this, QStringLiteral("Delete sequence in library"), libraryFilters());
    if (!chosen) return;
    const std::string& path = *chosen;
    const LibraryFileKind kind = FileKind(path);
    // Only library files go on; any other kind is ignored without a message.
    if (kind != LibraryFileKind::SingleRecordLibrary && kind != LibraryFileKind::MultiRecordLibrary) return;
    TLibraryBrowserDlg dialog(path, LibraryBrowserMode::Delete, globalMassTable(), this);
    if (!dialog.loaded() || qt::runModal(dialog) != QDialog::Accepted) return;
    // Called only after the delete dialog was accepted.
    RemoveEmptiedLibrary(path);
}

}  // namespace korva
