#include "shell/ui/plain_sequence_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/settings.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/clipboard_export.h"
#include "seqio/library_file.h"
#include "seqio/ui/clipboard_export_dialog.h"

namespace korva {
namespace {

// Origins that name no library file: saving in place is impossible for them. A FastA or Swiss-Prot/EMBL
// entry carries its entry number too, but library text written over it would spoil the user's file.
bool hasLibraryPlace(const SequenceOrigin& origin) {
    if (origin.recordNumber < 1 || origin.text == "New sequence" || origin.text == "Import from clipboard") return false;
    const LibraryFileKind kind = FileKind(origin.text);
    return kind != LibraryFileKind::FastaText && kind != LibraryFileKind::SwissProtText &&
           kind != LibraryFileKind::PlainText;
}

std::string trimmedName(std::string name) {
    const size_t start = name.find_first_not_of(" >");
    return start == std::string::npos ? std::string() : name.substr(start);
}

}  // namespace

PlainSequenceWindow::PlainSequenceWindow(bool changed, QWidget* parent) : tBaseSeq(Source::Pending, parent) {
    record_.name = trimmedName(record_.name);
    AssignChains(record_, false);
    setChanged(changed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    nameLabel_ = new QLabel(this);
    nameLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = nameLabel_->font();
    bold.setBold(true);
    nameLabel_->setFont(bold);
    summaryLabel_ = new QLabel(this);
    summaryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    residues_ = new QPlainTextEdit(this);
    residues_->setReadOnly(true);
    residues_->setLineWrapMode(QPlainTextEdit::NoWrap);
    const Settings& settings = globalSettings();
    QFont fixed(qt::fromCp1252(settings.defaults.fontName), settings.defaults.fontSize > 0 ? settings.defaults.fontSize : 10);
    if (!fixed.exactMatch()) fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    residues_->setFont(fixed);
    // The "&Graph" menu: each graph is a result window of its own library, found through the window factory,
    // so an entry is enabled only when that library registered its window.
    auto* menus = new QMenuBar(this);
    QMenu* graphs = menus->addMenu(QStringLiteral("&Graph"));
    graphs->setObjectName(QStringLiteral("graphMenu"));
    const std::pair<const char*, WindowKind> graphItems[] = {{"&Hydrophobicity", WindowKind::Hydrophobicity},
                                                             {"&User graph", WindowKind::UserGraph},
                                                             {"&Primer multiplicity", WindowKind::PrimerMultiplicity}};
    for (const auto& [caption, kind] : graphItems) {
        QAction* item = graphs->addAction(QString::fromLatin1(caption));
        connect(item, &QAction::triggered, this, [this, kind = kind] { openResult(kind); });
        item->setEnabled(windowFactory().has(kind));
    }
    connect(graphs, &QMenu::aboutToShow, this, [graphs, graphItems] {
        for (size_t i = 0; i < std::size(graphItems); ++i) graphs->actions()[static_cast<int>(i)]->setEnabled(windowFactory().has(graphItems[i].second));
    });
    layout->setMenuBar(menus);
    layout->addWidget(nameLabel_);
    layout->addWidget(summaryLabel_);
    layout->addWidget(residues_, 1);

    summaryLabel_->setWordWrap(true);

    // Wide enough by default for a full line of sixty residues with its number, whatever the font's size.
    const int fullLine = residues_->fontMetrics().horizontalAdvance(QString(8 + 6 * 11, QLatin1Char('M')));
    const int defaultWidth = std::max(640, fullLine + 2 * residues_->frameWidth() +
                                               residues_->verticalScrollBar()->sizeHint().width() + 24);
    resize(settings.defaults.seqWinX > 0 ? settings.defaults.seqWinX : defaultWidth,
           settings.defaults.seqWinY > 0 ? settings.defaults.seqWinY : 240);
    setCaptionFromRecord();
    refresh();
}

void PlainSequenceWindow::setCaptionFromRecord() {
    setWindowTitle(qt::fromCp1252(record_.name.empty() ? std::string("Unnamed sequence") : record_.name));
}

QString PlainSequenceWindow::summaryText() const {
    const MassTable& table = globalMassTable();
    const MassType type = ProteinMassType(globalSettings().defaults.displayFlags);
    const double mass = ProteinMass(table, record_, type);
    std::string text = "Length: " + std::to_string(record_.length);
    if (record_.chainCount > 1) text += " [" + std::to_string(record_.chainCount) + " chains]";
    text += "   Protein mass (" + std::string(type == kMonoMass ? "Mo" : "Av") + "): " + formatFixed(mass, 2, 0) + " Da";
    text += "   N-/C-terminus: " + record_.nTerminus.name + " / " + record_.cTerminus.name;
    return qt::fromCp1252(text);
}

QString PlainSequenceWindow::residueText() const {
    std::string text;
    const std::string_view residues = record_.sequence();
    for (size_t line = 0; line < residues.size(); line += 60) {
        char number[32];
        std::snprintf(number, sizeof number, "%6zu  ", line + 1);
        text += number;
        for (size_t group = line; group < std::min(line + 60, residues.size()); group += 10) {
            text += residues.substr(group, 10);
            text += ' ';
        }
        text += '\n';
    }
    return qt::fromCp1252(text);
}

void PlainSequenceWindow::refresh() {
    nameLabel_->setText(qt::fromCp1252(record_.name));
    summaryLabel_->setText(summaryText());
    residues_->setPlainText(residueText());
}

bool PlainSequenceWindow::save(bool withHighlights) {
    if (!hasLibraryPlace(origin_)) return saveAs();
    const int64_t size = ReplaceRecord(origin_, record_, annotations_, withHighlights, globalMassTable());
    if (size < 0) {
        showInformation("Cannot save to previous position\rSwitching to \"Save as\" function");
        return saveAs();
    }
    // Every window showing a record of the same file now knows the file's new size, so its own save in place
    // still finds the file as it expects it.
    for (QWidget* child : qt::router().children())
        if (auto* window = dynamic_cast<tBaseSeq*>(child); window && window->origin().text == origin_.text)
            window->origin().fileSize = size;
    origin_.fileSize = size;
    setChanged(false);
    return true;
}

bool PlainSequenceWindow::saveAs() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save sequence file");
    request.filters = {QStringLiteral("Sequence library (*.seq)"), QStringLiteral("All files (*)")};
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    const auto answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return false;
    std::string path = qt::toCp1252(answer->path);
    if (!fileNameHasExtension(path)) path += ".SEQ";

    const MassTable& table = globalMassTable();
    LibrarySaveResult result;
    const LibraryFileKind kind = FileKind(path);
    switch (kind) {
        case LibraryFileKind::SingleRecordLibrary:
        case LibraryFileKind::MultiRecordLibrary:
            result = AppendRecord(path, record_, annotations_, table);
            break;
        case LibraryFileKind::SwissProtText:
        case LibraryFileKind::FastaText:
        case LibraryFileKind::PlainText:
        case LibraryFileKind::Binary: {
            const char* question = kind == LibraryFileKind::SwissProtText ? "File format may be in EMBL/Swiss format.\rOverwrite?"
                                   : kind == LibraryFileKind::FastaText    ? "File format may be in FastA format.\rOverwrite?"
                                                                           : "File already exists, overwrite?";
            if (!confirm(question)) {
                messages().showTransient("Sequence not saved!!", 20);
                return false;
            }
            result = OverwriteWithRecord(path, record_, annotations_, table);
            break;
        }
        case LibraryFileKind::Missing:
        case LibraryFileKind::TooLarge:
            result = OverwriteWithRecord(path, record_, annotations_, table);
            break;
    }
    if (!result.ok) return false;
    record_.name = result.name;
    origin_.text = path;
    origin_.recordNumber = result.recordNumber;
    origin_.fileSize = result.fileSize;
    setChanged(false);
    setCaptionFromRecord();
    refresh();
    return true;
}

bool PlainSequenceWindow::handleNotice(const qt::Notice& notice) {
    using qt::Notification;
    switch (notice.id) {
        case Notification::MassesChanged:
        case Notification::SettingsChanged:
            refresh();
            return true;
        case Notification::SaveSequence:
            save(notice.lParam == 1);
            return true;
        case Notification::SaveSequenceAs:
            saveAs();
            return true;
        case Notification::ExportToClipboard: {
            TExpSeq2ClipDlg dialog(record_.name, globalSettings().defaults.displayFlags, this);
            if (qt::runModal(dialog) != QDialog::Accepted) return true;
            const ClipboardExportChoices choices = dialog.choices();
            QString text = qt::fromCp1252(ClipboardExportText(globalMassTable(), record_, choices.shownName,
                                                             choices.residuesPerLine, choices.optionWord()));
            // Other programs expect the clipboard's lines to end in LF on this system.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QApplication::clipboard()->setText(text);
            return true;
        }
        case Notification::CopyToClipboard:
            QApplication::clipboard()->setText(qt::fromCp1252(record_.name) + "\n" + residueText());
            return true;
        default:
            return tBaseSeq::handleNotice(notice);
    }
}

bool PlainSequenceWindow::mayClose() {
    if (!isChanged()) return true;
    const std::string caption = qt::toCp1252(windowTitle()).substr(0, 40);
    const MessageAnswer answer =
        messages().show(MessageKind::Confirmation, caption + "\r\rSequence  has changed!\rSave before closing?",
                        MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Cancel) return false;
    if (answer == MessageAnswer::Yes) return save(false);
    return true;
}

}  // namespace korva
