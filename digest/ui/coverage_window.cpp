#include "digest/ui/coverage_window.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "core/settings.h"
#include "core/ui/base_seq_window.h"
#include "digest/retention_model.h"
#include "platform/file_util.h"
#include "platform/message.h"
#include "platform/message_sink.h"
#include "platform/qt/print_device.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

constexpr int kWindowWidth = 840;
const QStringList kCoverageFilters = {QStringLiteral("Coverage (*.cov)"), QStringLiteral("All files (*.*)")};

struct LabelChoice {
    const char* caption;
    CoverageLabelMode mode;
};
constexpr LabelChoice kLabelChoices[] = {{"None", CoverageLabelMode::None},
                                         {"Label", CoverageLabelMode::Label},
                                         {"Mass", CoverageLabelMode::Mass},
                                         {"Comment", CoverageLabelMode::Comment},
                                         {"First-last", CoverageLabelMode::FirstLast}};

CoverageEnvironment environmentNow() { return {globalMassTable(), globalRetentionModel()}; }

}  // namespace

QColor CoverageColour(int32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

int32_t CoverageColourValue(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

CoverageFonts DefaultCoverageFonts() {
    CoverageFonts fonts;
    fonts.label = QFont(QStringLiteral("Sans Serif"));
    fonts.label.setPixelSize(9);
    fonts.residue = QFont(QStringLiteral("Monospace"));
    fonts.residue.setStyleHint(QFont::Monospace);
    fonts.residue.setPixelSize(13);
    fonts.residue.setBold(true);
    return fonts;
}

CoverageFontMetrics MeasureCoverageFonts(const CoverageFonts& fonts, QPaintDevice* device) {
    const QFontMetrics label = device ? QFontMetrics(fonts.label, device) : QFontMetrics(fonts.label);
    const QFontMetrics residue = device ? QFontMetrics(fonts.residue, device) : QFontMetrics(fonts.residue);
    return {label.height(), residue.horizontalAdvance(QLatin1Char('X')), residue.height()};
}

void PaintCoverageItems(QPainter& painter, const std::vector<CoverageItem>& items, const CoverageFonts& fonts) {
    using K = CoverageItemKind;
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const CoverageItem& item : items) {
        switch (item.kind) {
            case K::Background:
            case K::Box:
                painter.fillRect(QRect(QPoint(item.x, item.y), QPoint(item.x2 - 1, item.y2 - 1)), CoverageColour(item.colour));
                break;
            case K::Letter:
            case K::Number: {
                painter.setFont(fonts.residue);
                painter.setPen(CoverageColour(item.colour));
                const QFontMetrics metrics(fonts.residue, painter.device());
                painter.drawText(QPoint(item.x + 1, item.y + metrics.ascent()), qt::fromCp1252(item.text));
                break;
            }
            case K::Text: {
                painter.setFont(fonts.label);
                painter.setPen(CoverageColour(item.colour));
                const QFontMetrics metrics(fonts.label, painter.device());
                const QString text = qt::fromCp1252(item.text);
                painter.drawText(QPoint(item.x - metrics.horizontalAdvance(text) / 2, item.y + metrics.ascent()), text);
                break;
            }
            case K::Arrow: {
                const QPoint points[3] = {{item.x, item.y}, {item.x, item.y2}, {item.x2, (item.y + item.y2) / 2}};
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                painter.drawPolygon(points, 3);
                painter.setBrush(Qt::NoBrush);
                break;
            }
            case K::RedLine:
                painter.fillRect(QRect(item.x, item.y, item.x2 - item.x, 2), CoverageColour(item.colour));
                break;
        }
    }
}

// --- the canvas ----------------------------------------------------------------------------------------------

CoverageMapView::CoverageMapView(tCovSeq& map, const CoverageFonts& fonts, QWidget* parent)
    : QWidget(parent), map_(map), fonts_(fonts) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    refit();
}

void CoverageMapView::refit() {
    const CoverageGeometry g = MeasureCoverage(map_, MeasureCoverageFonts(fonts_, this));
    const int numberWidth = QFontMetrics(fonts_.residue).horizontalAdvance(QStringLiteral("10000")) + 4;
    resize(std::max(g.width + numberWidth, 200), std::max(g.height + 4, 100));
    setMinimumSize(size());
    update();
}

void CoverageMapView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    const CoverageFontMetrics metrics = MeasureCoverageFonts(fonts_, this);
    const CoverageGeometry g = MeasureCoverage(map_, metrics);
    if (g.block <= 0) return;
    // Only the lines the exposed rectangle touches; a box's arrow may reach a little past its line.
    const int first = std::max(0, (event->rect().top() - map_.topOffset) / g.block - 1);
    const int last = (event->rect().bottom() - map_.topOffset) / g.block + 1;
    PaintCoverageItems(painter, BuildCoverageDrawing(map_, metrics, 0, first, last - first + 1), fonts_);
}

QString CoverageMapView::tipAt(const QPoint& p) {
    const CoverageFontMetrics metrics = MeasureCoverageFonts(fonts_, this);
    const CoverageGeometry g = MeasureCoverage(map_, metrics);
    if (g.block <= 0) return {};
    const int line = std::max(0, (p.y() - map_.topOffset) / g.block);
    const auto [level, index] = CoverageElementAt(BuildCoverageDrawing(map_, metrics, 0, line, 1), p.x(), p.y());
    if (level < 0) return {};
    const CoverageElement& e = map_.level(level).elements[index];
    char mass[48];
    std::snprintf(mass, sizeof mass, "%.3f", e.mass);
    QString text = QStringLiteral("%1-%2  %3 Da").arg(e.first).arg(e.last).arg(QString::fromLatin1(mass));
    if (!e.label.empty()) text += QStringLiteral("\n") + qt::fromCp1252(e.label);
    if (!e.comment.empty()) text += QStringLiteral("\n") + qt::fromCp1252(e.comment);
    return text;
}

bool CoverageMapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = tipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

// --- the window ----------------------------------------------------------------------------------------------

TSeqCovDlg::TSeqCovDlg(const SequenceRecord* record, QWidget* parent)
    : qt::ChildWindow(parent), fonts_(DefaultCoverageFonts()) {
    setWindowTitle(QStringLiteral("Sequence coverage"));
    setAttribute(Qt::WA_DeleteOnClose);
    map_ = record ? std::make_unique<tCovSeq>(*record, environmentNow()) : std::make_unique<tCovSeq>(environmentNow());
    map_->labelMode = CoverageLabelMode::Label;

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    auto* load = button(QStringLiteral("&Load new"), [] {});
    auto* loadMenu = new QMenu(load);
    loadMenu->addAction(QStringLiteral("From file"), this, [this] { askLoad(true); });
    loadMenu->addAction(QStringLiteral("From clipboard"), this,
                        [this] { pasteText(QApplication::clipboard()->text(), true); });
    load->setMenu(loadMenu);
    auto* add = button(QStringLiteral("&Add level"), [] {});
    auto* addMenu = new QMenu(add);
    addMenu->addAction(QStringLiteral("From file"), this, [this] { askLoad(false); });
    addMenu->addAction(QStringLiteral("From clipboard"), this,
                       [this] { pasteText(QApplication::clipboard()->text(), false); });
    add->setMenu(addMenu);
    button(QStringLiteral("&Save map"), [this] { askSave(); });
    button(QStringLiteral("&Copy"), [this] { copyPicture(); });
    button(QStringLiteral("&Print"), [this] { printMap(); });
    button(QStringLiteral("&Edit level"), [this] { editLevel(); });
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setToolTip(QStringLiteral("Shift level"));
    connect(up, &QToolButton::clicked, this, [this] { shiftLevel(true); });
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setToolTip(QStringLiteral("Shift level"));
    connect(down, &QToolButton::clicked, this, [this] { shiftLevel(false); });
    buttons->addWidget(up);
    buttons->addWidget(down);
    auto* labels = button(QStringLiteral("La&bels"), [] {});
    labelsMenu_ = new QMenu(labels);
    for (const LabelChoice& choice : kLabelChoices) {
        QAction* action = labelsMenu_->addAction(QString::fromLatin1(choice.caption), this,
                                                 [this, mode = choice.mode] { setLabelMode(mode); });
        action->setCheckable(true);
        action->setData(static_cast<int>(choice.mode));
    }
    labels->setMenu(labelsMenu_);
    buttons->addStretch();
    button(QStringLiteral("&Done"), [this] { close(); });

    view_ = new CoverageMapView(*map_, fonts_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        const bool text = QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText();
        menu.addAction(QStringLiteral("Paste as new coverage"), this,
                       [this] { pasteText(QApplication::clipboard()->text(), true); })
            ->setEnabled(text);
        menu.addAction(QStringLiteral("Paste as new level"), this,
                       [this] { pasteText(QApplication::clipboard()->text(), false); })
            ->setEnabled(text);
        menu.addAction(QStringLiteral("&Edit coverage"), this, [this] { editLevel(); });
        menu.addAction(QStringLiteral("&Copy to clipboard"), this, [this] { copyPicture(); });
        menu.addAction(QStringLiteral("To file"), this, [this] { askSave(); });
        menu.exec(view_->mapToGlobal(at));
    });
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setBackgroundRole(QPalette::Base);

    grid_ = new QTableWidget(kCoverageLevels, 3, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Col")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setColumnWidth(0, 24);
    grid_->setColumnWidth(1, 110);
    grid_->setColumnWidth(2, 32);
    grid_->setFixedWidth(180);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { selectLevel(row); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        selectLevel(row);
        editLevel();
    });

    auto* middle = new QHBoxLayout;
    middle->addWidget(scroll_, 1);
    middle->addWidget(grid_);
    auto* statusRow = new QHBoxLayout;
    for (QLabel*& panel : status_) {
        panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        statusRow->addWidget(panel, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(middle, 1);
    layout->addLayout(statusRow);
    resize(kWindowWidth, 520);
    refresh();
}

TSeqCovDlg::~TSeqCovDlg() = default;

void TSeqCovDlg::selectLevel(int level) {
    selected_ = std::clamp(level, 0, kCoverageLevels - 1);
    grid_->selectRow(selected_);
    status_[2]->setText(qt::fromCp1252(map_->level(selected_).title));
}

QString TSeqCovDlg::statusText(int panel) const { return status_[panel]->text(); }

void TSeqCovDlg::refresh() {
    const uint32_t shown = map_->shownLevels();
    for (int l = 0; l < kCoverageLevels; ++l) {
        grid_->setItem(l, 0, new QTableWidgetItem(QString::number(l + 1)));
        grid_->setItem(l, 1, new QTableWidgetItem(qt::fromCp1252(map_->level(l).title)));
        auto* colour = new QTableWidgetItem;
        if (shown & (1u << l)) colour->setBackground(CoverageColour(map_->level(l).colour));
        grid_->setItem(l, 2, colour);
    }
    const CoverageCounts counts = map_->countCoverage();
    status_[0]->setText(qt::fromCp1252(map_->name()));
    const int length = map_->length();
    if (length > 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Coverage: %d/%5.1f%%  [Single %d/%5.1f%%]", counts.covered(),
                      100.0 * counts.covered() / length, counts.single, 100.0 * counts.single / length);
        status_[1]->setText(QString::fromLatin1(text));
    } else {
        status_[1]->clear();
    }
    for (QAction* action : labelsMenu_->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(map_->labelMode));
    selectLevel(selected_);
    view_->refit();
}

bool TSeqCovDlg::loadFile(const QString& path, bool newMap) {
    const std::optional<std::string> text = readWholeFile(path.toStdString());
    if (!text) return false;   // a file that is not there is not read
    showMessages(map_->read(*text, newMap).messages);
    refresh();
    return true;
}

void TSeqCovDlg::pasteText(const QString& text, bool newMap) {
    showMessages(map_->read(qt::toCp1252(text), newMap).messages);
    refresh();
}

bool TSeqCovDlg::saveTo(const QString& path) {
    const WriteResult written = writeFileAtomically(path.toStdString(), map_->fileText());
    if (!written) showError(written.error);
    return written.ok;
}

void TSeqCovDlg::askLoad(bool newMap) {
    qt::DialogRequest ask;
    ask.kind = qt::DialogRequest::Kind::OpenFile;
    ask.filters = kCoverageFilters;
    ask.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    if (const auto answer = qt::askUser(this, ask)) loadFile(answer->path, newMap);
}

void TSeqCovDlg::askSave() {
    qt::DialogRequest ask;
    ask.kind = qt::DialogRequest::Kind::SaveFile;
    ask.title = QStringLiteral("Save sequence coverage map");
    ask.filters = kCoverageFilters;
    ask.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    if (const auto answer = qt::askUser(this, ask)) saveTo(answer->path);
}

qt::PictureSource TSeqCovDlg::picture() {
    // The whole map from its first line, whatever the window shows.
    const CoverageFontMetrics metrics = MeasureCoverageFonts(fonts_);
    const CoverageGeometry g = MeasureCoverage(*map_, metrics);
    const int numberWidth = QFontMetrics(fonts_.residue).horizontalAdvance(QStringLiteral("10000")) + 4;
    const QSize size(g.width + numberWidth, std::max(g.height, 1));
    auto items = std::make_shared<std::vector<CoverageItem>>(BuildCoverageDrawing(*map_, metrics));
    const CoverageFonts fonts = fonts_;
    return {[items, fonts](QPainter& painter, const QRect& area) {
                painter.save();
                painter.translate(area.topLeft());
                PaintCoverageItems(painter, *items, fonts);
                painter.restore();
            },
            size, QStringLiteral("korva coverage map")};
}

void TSeqCovDlg::copyPicture() { qt::copyPicture(picture()); }

void TSeqCovDlg::printMap() {
    // The body owns copies of what it prints: the window may close while pages go out.
    auto map = std::make_shared<tCovSeq>(*map_);
    const CoverageFonts fonts = fonts_;
    qt::printWithOptions(this, "Sequence coverage", [map, fonts](PrintPage& page, bool) {
        auto* device = dynamic_cast<qt::QtPrintDevice*>(page.device);
        if (!device) return;
        QPainter& painter = device->painter();
        const CoverageFontMetrics metrics = MeasureCoverageFonts(fonts, painter.device());
        const CoverageGeometry g = MeasureCoverage(*map, metrics);
        const int numberWidth = QFontMetrics(fonts.residue, painter.device()).horizontalAdvance(QStringLiteral("10000"));
        const double scale = std::min(1.0, device->pageWidth() / static_cast<double>(g.width + numberWidth));
        const int perPage = std::max(1, static_cast<int>(device->pageHeight() / scale) / std::max(g.block, 1));
        for (int line = 0; line < g.lines; line += perPage) {
            if (line > 0) device->newPage();
            if (device->aborted()) return;
            painter.save();
            painter.scale(scale, scale);
            PaintCoverageItems(painter, BuildCoverageDrawing(*map, metrics, line, line, perPage), fonts);
            painter.restore();
        }
    });
}

void TSeqCovDlg::editLevel() {
    TEdCoverDlg dialog(map_->level(selected_), this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    if (const int refused = ReplaceCoverageLevel(*map_, selected_, dialog.result()); refused > 0)
        showWarning(std::to_string(refused) + " element(s) outside the sequence were left out.");
    refresh();
}

void TSeqCovDlg::shiftLevel(bool up) {
    if (up && selected_ > 0) {
        map_->swapLevels(selected_ - 1);
        --selected_;
    } else if (!up && selected_ < kCoverageLevels - 1) {
        map_->swapLevels(selected_);
        ++selected_;
    }
    refresh();
}

void TSeqCovDlg::setLabelMode(CoverageLabelMode mode) {
    map_->labelMode = mode;
    refresh();
}

bool TSeqCovDlg::handleNotice(const qt::Notice& notice) {
    switch (notice.id) {
        case qt::Notification::CopyToClipboard:
        case qt::Notification::CopyAsGraphics:
            copyPicture();
            return true;
        case qt::Notification::PrintWindow:
            printMap();
            return true;
        default:
            return qt::ChildWindow::handleNotice(notice);
    }
}

// --- the level editor ----------------------------------------------------------------------------------------

TEdCoverDlg::TEdCoverDlg(const CoverageLevel& level, QWidget* parent) : QDialog(parent), editor_(level) {
    setWindowTitle(QStringLiteral("Edit coverage"));
    title_ = new QLineEdit(this);
    title_->setMaxLength(static_cast<int>(kCoverageTitleLength));
    colour_ = new QPushButton(this);
    colour_->setToolTip(QStringLiteral("Select color"));
    colour_->setFixedWidth(48);
    connect(colour_, &QPushButton::clicked, this, &TEdCoverDlg::chooseColour);
    grid_ = new QTableWidget(0, 4, this);
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("First"), QStringLiteral("Last"), QStringLiteral("Label"), QStringLiteral("Comment")});

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Level name:"), this));
    top->addWidget(title_, 1);
    top->addWidget(new QLabel(QStringLiteral("Color:"), this));
    top->addWidget(colour_);
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("Clea&r"), this);
    clear->setToolTip(QStringLiteral("Clear current row"));
    connect(clear, &QPushButton::clicked, this, &TEdCoverDlg::clearCurrentRow);
    auto* clearAllButton = new QPushButton(QStringLiteral("Clear all"), this);
    connect(clearAllButton, &QPushButton::clicked, this, &TEdCoverDlg::clearAll);
    auto* paste = new QPushButton(QStringLiteral("P&aste"), this);
    connect(paste, &QPushButton::clicked, this, &TEdCoverDlg::pasteClipboard);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TEdCoverDlg::accept);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &TEdCoverDlg::reject);
    for (QPushButton* b : {clear, clearAllButton, paste}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(520, 480);
    showEditor();
}

void TEdCoverDlg::showEditor() {
    title_->setText(qt::fromCp1252(editor_.title));
    setColour(editor_.colour);
    grid_->setRowCount(static_cast<int>(editor_.rows.size()));
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            grid_->setItem(r, c, new QTableWidgetItem(qt::fromCp1252(editor_.rows[r].cells[c])));
}

void TEdCoverDlg::readGrid() {
    editor_.title = qt::toCp1252(title_->text());
    editor_.rows.resize(static_cast<size_t>(grid_->rowCount()));
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < 4; ++c) {
            const QTableWidgetItem* item = grid_->item(r, c);
            editor_.rows[r].cells[c] = item ? qt::toCp1252(item->text().trimmed()) : std::string();
        }
}

void TEdCoverDlg::setColour(int32_t colour) {
    editor_.colour = colour;
    colour_->setStyleSheet(QStringLiteral("background-color: %1").arg(CoverageColour(colour).name()));
}

void TEdCoverDlg::chooseColour() {
    QColorDialog dialog(CoverageColour(editor_.colour), this);
    if (qt::runModal(dialog) == QDialog::Accepted) setColour(CoverageColourValue(dialog.currentColor()));
}

void TEdCoverDlg::clearCurrentRow() {
    readGrid();
    editor_.clearRow(grid_->currentRow());
    showEditor();
}

void TEdCoverDlg::clearAll() {
    readGrid();
    const std::string question = "Clear entire level\r" + editor_.title + "?";
    if (messages().show(MessageKind::Confirmation, question, MessageButtons::OkCancel) != MessageAnswer::Ok) return;
    editor_.clearAll();
    showEditor();
}

void TEdCoverDlg::pasteClipboard() {
    if (messages().show(MessageKind::Confirmation, "Paste into current level?", MessageButtons::OkCancel) !=
        MessageAnswer::Ok)
        return;
    readGrid();
    editor_.paste(qt::toCp1252(QApplication::clipboard()->text()));
    showEditor();
}

void TEdCoverDlg::accept() {
    readGrid();
    result_ = editor_.result();
    QDialog::accept();
}

qt::ChildWindow* MakeCoverageWindow(tBaseSeq* opener) { return new TSeqCovDlg(opener ? &opener->record() : nullptr); }

}  // namespace korva
