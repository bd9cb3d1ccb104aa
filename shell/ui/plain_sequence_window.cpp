#include "shell/ui/plain_sequence_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QBuffer>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <algorithm>


#include "core/mass_table.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/clipboard_export.h"
#include "seqio/ui/clipboard_export_dialog.h"
#include "shell/quick_highlight.h"
#include "shell/sequence_document.h"
#include "shell/sequence_view.h"
#include "shell/ui/sequence_paint_box.h"
#include "shell/ui/sequence_commands.h"

namespace korva {

// One table for every sequence window, as a highlight made in one window is the user's current motif set.
PatternTable& quickHighlightTable() {
    static PatternTable table{};
    return table;
}

PlainSequenceWindow::PlainSequenceWindow(bool changed, QWidget* parent) : tBaseSeq(Source::Pending, parent) {
    record_.name = ShownSequenceName(record_.name);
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
    residues_ = new SequencePaintBox(record_, this);
    residues_->setThreeLetter(false);
    connect(residues_, &SequencePaintBox::selectionChanged, this, [this](int first, int last) {
        // Children follow selection 1 (a fragment window shows its masses, for instance).
        for (int slot = 1; slot <= 20; ++slot)
            if (qt::ChildWindow* window = child(slot))
                window->handleNotice({qt::Notification::SelectionChanged, first, last, {}});
    });
    const Settings& settings = globalSettings();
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
    summaryLabel_->setTextFormat(Qt::PlainText);

    // Wide enough by default for sixty residues a line with their numbers, whatever the font's size.
    const int fullLine = residues_->fontMetrics().horizontalAdvance(QString(8 + 60, QLatin1Char('M')));
    const int defaultWidth = std::max(640, fullLine + 48);
    resize(settings.defaults.seqWinX > 0 ? settings.defaults.seqWinX : defaultWidth,
           settings.defaults.seqWinY > 0 ? settings.defaults.seqWinY : 240);
    setCaptionFromRecord();
    refresh();
}

void PlainSequenceWindow::fitWindow() {
    // As tall as every line needs (with the panels above), no taller than the area the window lives in.
    const int wanted = height() - residues_->height() + residues_->pictureSize().height() + 2 * residues_->metrics().lineHeight;
    QWidget* area = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget() : nullptr;
    const int limit = area ? area->height() : wanted;
    QWidget* frame = parentWidget() ? parentWidget() : this;
    frame->resize(frame->width(), std::min(wanted + (frame->height() - height()), limit));
}

void PlainSequenceWindow::setCaptionFromRecord() {
    // "[*]" is where the frame shows "*" while the window holds unsaved changes; a "[*]" of the name itself is
    // doubled so that it stays text.
    QString caption = shownCaption();
    caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(caption + QStringLiteral("[*]"));
    setWindowModified(isChanged());
}

QString PlainSequenceWindow::shownCaption() const {
    return qt::fromCp1252(record_.name.empty() ? std::string("Unnamed sequence") : record_.name);
}

QString PlainSequenceWindow::summaryText() const {
    return qt::fromCp1252(SequenceSummaryText(globalMassTable(), record_, globalSettings().defaults.displayFlags));
}

QString PlainSequenceWindow::residueText() const { return qt::fromCp1252(ResidueBlockText(record_)); }

void PlainSequenceWindow::refresh() {
    nameLabel_->setText(qt::fromCp1252(record_.name));
    // A narrow window wraps the line between its fields, never inside one ("N-/C-" above "terminus").
    QStringList fields = summaryText().split(QStringLiteral("   "));
    // Line breaking would also break after a hyphen or a slash: no-break spaces and hyphens inside a field, and
    // a word joiner after each slash.
    for (QString& field : fields)
        field.replace(QLatin1Char(' '), QChar(0x00A0))
            .replace(QLatin1Char('-'), QChar(0x2011))
            .replace(QLatin1Char('/'), QStringLiteral("/") + QChar(0x2060));
    summaryLabel_->setText(fields.join(QStringLiteral("   ")));
    residues_->relayout();
}

bool PlainSequenceWindow::save(bool withHighlights) {
    const int64_t size = SaveInPlace(origin_, record_, annotations_, withHighlights, globalMassTable());
    if (size < 0) return saveAs();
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
    const SaveAsResult result = SaveSequenceAs(qt::toCp1252(answer->path), record_, annotations_, globalMassTable());
    if (!result.ok) return false;
    record_.name = result.name;
    origin_.text = result.path;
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
        case Notification::PrintWindow:
            PrintSequenceWindow(*this);
            return true;
        case Notification::CopyToClipboard:
            // The selections alone when there are any, as a user marking residues expects to paste those.
            if (residues_->selections().any())
                QApplication::clipboard()->setText(qt::fromCp1252(
                    SelectionCopyText(globalMassTable(), record_, residues_->selections(), residues_->threeLetter())));
            else
                QApplication::clipboard()->setText(qt::fromCp1252(record_.name) + "\n" + residueText());
            return true;
        case Notification::QuickHighlightCommand: {
            PatternTable& table = quickHighlightTable();
            const int command = static_cast<int>(notice.lParam);
            if (command == kQuickClear) {
                ClearHighlights(record_, table);
                markColour_ = 0;
            } else if (command == kQuickMark) {
                markColour_ = ApplyMark(table, markColour_, notice.text.toLatin1().toUpper().toStdString());
            } else if (!QuickHighlightPatterns(command).empty()) {
                SetHighlightPatterns(table, QuickHighlightPatterns(command));
            } else {
                return false;
            }
            if (command != kQuickClear) ApplyHighlights(record_, table, {}, 0);
            residues_->update();
            return true;
        }
        case Notification::CopyAsGraphics: {
            // A bitmap for programs that paste pictures, and SVG for those that keep it sharp at any size.
            const QSize size = residues_->pictureSize();
            QImage image(size, QImage::Format_RGB32);
            {
                QPainter painter(&image);
                residues_->paintAll(painter);
            }
            QByteArray svg;
            {
                QBuffer buffer(&svg);
                buffer.open(QIODevice::WriteOnly);
                QSvgGenerator generator;
                generator.setOutputDevice(&buffer);
                generator.setSize(size);
                generator.setViewBox(QRect(QPoint(0, 0), size));
                generator.setTitle(shownCaption());
                QPainter painter(&generator);
                residues_->paintAll(painter);
            }
            auto* data = new QMimeData;
            data->setImageData(image);
            data->setData(QStringLiteral("image/svg+xml"), svg);
            QApplication::clipboard()->setMimeData(data);
            return true;
        }
        case Notification::ApplyHighlights:
            ApplyHighlights(record_, quickHighlightTable(), HighlightOptions::fromBits(static_cast<uint32_t>(notice.lParam)), 0);
            residues_->update();
            return true;
        case Notification::UnderlineRange: {
            const int64_t range = notice.lParam;
            UnderlineRange(record_, static_cast<int>(range >> 16), static_cast<int>(range & 0xFFFF),
                           static_cast<UnderlineAction>(std::clamp<int64_t>(notice.wParam, 0, 2)));
            residues_->update();
            return true;
        }
        case Notification::ClearUnderlines:
            ClearUnderlines(record_);
            residues_->update();
            return true;
        case Notification::DigestWithPreset: {
            // Peptide windows take the first free of slots 1..3; with all three taken, slot 1 is reused.
            int slot = 1;
            while (slot <= 3 && child(slot)) ++slot;
            if (slot > 3) {
                slot = 1;
                if (!child(1)->closeWindow()) return true;
            }
            setProperty(kDigestCommandProperty, static_cast<int>(notice.lParam));
            setProperty(kDigestMissedProperty, static_cast<int>(notice.wParam));
            setProperty(kDigestSlotProperty, slot);
            openResult(WindowKind::Peptides, slot);
            return true;
        }
        default:
            return tBaseSeq::handleNotice(notice);
    }
}

tBaseSeq::ChangesAnswer PlainSequenceWindow::askAboutChanges() {
    if (!isChanged()) return ChangesAnswer::Discarded;
    const std::string caption = qt::toCp1252(shownCaption()).substr(0, 40);
    const MessageAnswer answer =
        messages().show(MessageKind::Confirmation, caption + "\r\rSequence  has changed!\rSave before closing?",
                        MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Cancel) return ChangesAnswer::Cancel;
    if (answer == MessageAnswer::Yes) return save(false) ? ChangesAnswer::Saved : ChangesAnswer::Cancel;
    return ChangesAnswer::Discarded;
}

bool PlainSequenceWindow::mayClose() {
    if (closeWithoutAsking_) return true;
    return askAboutChanges() != ChangesAnswer::Cancel;
}

}  // namespace korva
