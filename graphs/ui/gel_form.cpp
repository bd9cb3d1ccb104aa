/*
 * Implements the simulated 2D gel window. It is built from a toolbar, a row of drop-down switches,
 * a canvas and a three-panel status bar, all sharing one set of display settings. A FastA database
 * is read by a background job, and its result replaces the blue background spots. Sequences
 * imported from open document windows are drawn with their trimmed tails and phospho variants.
 * Every setter stores its value and calls refresh, which rewrites the captions and panels and
 * repaints the canvas. One routine, paintGel, draws for the screen, for saved pictures and for
 * print, and the shared geometry_ object serves drawing, rubber-band zoom and hover lookup.
 */
#include "graphs/ui/gel_form.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/settings.h"
#include "core/ui/window_commands.h"
#include "graphs/ui/scale_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/picture.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/fasta_reader.h"

namespace korva {

namespace {

// Fixed spot colours: database spots are blue, intact proteins red, N-side variants green, C-side
// variants fuchsia and phospho variants maroon. Lime marks the minor grid lines, and green also
// marks the major ones.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kFuchsia(255, 0, 255);
const QColor kMaroon(128, 0, 0);
const QColor kLime(0, 255, 0);

// N-trim and N-tail share green, and C-trim and C-tail share fuchsia. The final black return is
// reached only for a value outside the listed enumerators.
QColor kindColour(GelSpotKind kind) {
    switch (kind) {
        case GelSpotKind::Database: return kBlue;
        case GelSpotKind::Protein: return kRed;
        case GelSpotKind::NTrim:
        case GelSpotKind::NTail: return kGreen;
        case GelSpotKind::CTrim:
        case GelSpotKind::CTail: return kFuchsia;
        case GelSpotKind::Phospho: return kMaroon;
    }
    return Qt::black;
}

// Appends the extension only when the chosen name has none: "gel" becomes "gel.png", while
// "gel.old" is kept as typed, so the suffix may differ from the chosen filter.
QString withExtension(const QString& path, const QString& extension) {
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + extension : path;
}

}  // namespace

// The plot area: paints through the window's routine and hands it the mouse.
class GelCanvas : public QWidget {
public:
    // Mouse tracking delivers move events with no button held, which hover needs. The white
    // palette with auto-fill covers the area before paintEvent runs.
    explicit GelCanvas(TGel2DForm* owner) : QWidget(owner), owner_(owner) {
        setObjectName(QStringLiteral("gelCanvas"));
        setMouseTracking(true);
        setMinimumSize(200, 160);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The gel is drawn as on paper, its labels black: the card stays white whatever a style sheet says.
        painter.fillRect(rect(), Qt::white);
        // Screen drawing: not printing, in colour, and with dotHalf 0, so the dot size follows the
        // Large switch.
        owner_->paintGel(painter, rect(), false, true, 0);
    }
    void mousePressEvent(QMouseEvent* event) override { owner_->canvasMouse(event); }
    void mouseMoveEvent(QMouseEvent* event) override { owner_->canvasMouse(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { owner_->canvasMouse(event); }
    // This event does not pass through canvasMouse, so a double click resets the scale instead of
    // changing the drag state.
    void mouseDoubleClickEvent(QMouseEvent*) override { owner_->resetScale(); }
    // canvasMouse ignores right-button presses, so opening this menu never starts a rubber-band
    // drag.
    void contextMenuEvent(QContextMenuEvent* event) override { owner_->popupMenu()->popup(event->globalPos()); }

private:
    TGel2DForm* owner_;
};

// Builds the toolbar, the Dots row, the canvas with its rubber band, the status bar and the popup
// menu, in that order. Grid starts on, Tails off and Large on, matching the defaults held in the
// member fields.
TGel2DForm::TGel2DForm(QWidget* parent) : GraphWindowBase(parent) {
    setWindowTitle(QStringLiteral("Simulated 2D gel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    toolBar_ = new QToolBar(this);
    // Each toolbar action gets an object name so it can be found later, as startLoading does for
    // gelCancel. A slot may take the triggered checked flag or no argument at all.
    auto button = [this](const char* name, const QString& text, const QString& hint, auto slot) {
        QAction* action = toolBar_->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    button("gelLoad", QStringLiteral("Open"), QStringLiteral("Open FastA database"), [this] { loadDatabase(); });
    // Stop is enabled only while a database job runs: startLoading turns it on and the job's
    // completion handler turns it off.
    button("gelCancel", QStringLiteral("Stop"), QStringLiteral("Stop reading the database"),
           [this] { cancelLoading(); })
        ->setEnabled(false);
    button("gelSave", QStringLiteral("Save"), QStringLiteral("Save graph to disk"), [this] { saveGraph(); });
    button("gelImport", QStringLiteral("Import"), QStringLiteral("Import displayed sequences"),
           [this] { importSequences(); });
    button("gelScale", QStringLiteral("Scale"), QStringLiteral("Set graph scale"), [this] { askForScale(); });
    // Both the toolbar Grid action and the popup's grid item call setGrid, which keeps both check
    // marks in step.
    gridButton_ = button("gelGrid", QStringLiteral("Grid"), QStringLiteral("Grid on/off"), [this](bool on) { setGrid(on); });
    gridButton_->setCheckable(true);
    gridButton_->setChecked(true);
    tailsButton_ = button("gelTails", QStringLiteral("Tails"), QStringLiteral("Show tails as lines"),
                          [this](bool on) { setTails(on); });
    tailsButton_->setCheckable(true);
    button("gelClose", QStringLiteral("Close"), QStringLiteral("Close"), [this] { closeWindow(); });
    layout->addWidget(toolBar_);

    // The "  Dots" panel: three drop-down buttons and the dot size.
    auto* dots = new QHBoxLayout;
    dots->addWidget(new QLabel(QStringLiteral("  Dots"), this));
    // Drop-down buttons start disabled; importRecords enables them once at least one sequence is
    // imported.
    auto dropDown = [this, dots](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(new QMenu(b));
        b->setEnabled(false);
        dots->addWidget(b);
        return b;
    };
    trimButton_ = dropDown("gelTrim", QStringLiteral("No trimming"), QStringLiteral("Trim N- and C- terminal residues"));
    const char* trimItems[] = {"&No trimming", "&1aa N-/C-term. tails", "&2aa N-/C-term. tails",
                               "&3aa N-/C-term. tails", "&5aa N-/C-term. tails", "&10aa N-/C-term. tails",
                               "&20aa N-/C-term. tails"};
    // Captions are paired with kGelTrimSizes by index. Each entry captures its own trim value, so
    // no lambda reads the loop index after the loop ends.
    for (size_t i = 0; i < kGelTrimSizes.size(); ++i)
        connect(trimButton_->menu()->addAction(QString::fromLatin1(trimItems[i])), &QAction::triggered, this,
                [this, t = kGelTrimSizes[i]] { setTrimSize(t); });
    // Labels is a checkable item inside the trim menu. setLabels sets its check mark, so calls
    // made from code keep the menu in step.
    labelsItem_ = trimButton_->menu()->addAction(QStringLiteral("&Labels"));
    labelsItem_->setCheckable(true);
    connect(labelsItem_, &QAction::triggered, this, [this](bool on) { setLabels(on); });
    // The steps button is enabled only when trim is at least 1, because paintGel draws trim and
    // tail variants only in that case.
    stepsButton_ = dropDown("gelSteps", QStringLiteral("Length 5"), QStringLiteral("Number of cleavage steps"));
    const char* stepItems[] = {"Tail numbers &1", "Tail numbers &5", "Tail numbers 1&0",
                               "Tail numbers &20", "Tail numbers &30", "Tail numbers &50"};
    for (size_t i = 0; i < kGelTrimSteps.size(); ++i)
        connect(stepsButton_->menu()->addAction(QString::fromLatin1(stepItems[i])), &QAction::triggered, this,
                [this, n = kGelTrimSteps[i]] { setTrimSteps(n); });
    phosphoButton_ = dropDown("gelPhospho", QStringLiteral("Phospho 0"), QStringLiteral("Phosphorylations of intact protein"));
    const char* phosphoItems[] = {"&No phospho", "&1 phospho", "&2 phospho", "&3 phospho", "&4 phospho"};
    // One entry per phosphate count, from 0 to kGelMaxPhosphates inclusive.
    for (int k = 0; k <= kGelMaxPhosphates; ++k)
        connect(phosphoButton_->menu()->addAction(QString::fromLatin1(phosphoItems[k])), &QAction::triggered, this,
                [this, k] { setPhosphates(k); });
    large_ = new QCheckBox(QStringLiteral("Large"), this);
    large_->setChecked(true);
    // toggled fires on programmatic changes too, which is why setLarge guards its own setChecked
    // call.
    connect(large_, &QCheckBox::toggled, this, [this](bool on) { setLarge(on); });
    dots->addWidget(large_);
    dots->addStretch(1);
    layout->addLayout(dots);

    canvas_ = new GelCanvas(this);
    layout->addWidget(canvas_, 1);
    // The band is a child of the canvas, so its geometry uses the same canvas coordinates as the
    // mouse positions.
    band_ = new QRubberBand(QRubberBand::Rectangle, canvas_);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // Panel 0 holds the hover readout, panel 1 the scale and panel 2 the database status. The last
    // panel gets stretch 2, twice the width share of the others.
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("gelPanel%1").arg(i));
        status->addWidget(panels_[i], i == 2 ? 2 : 1);
    }
    layout->addWidget(status);

    popup_ = new QMenu(this);
    auto item = [this](const QString& text, auto slot) {
        QAction* action = popup_->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    item(QStringLiteral("&Load database"), [this] { loadDatabase(); });
    item(QStringLiteral("S&ave graph"), [this] { saveGraph(); });
    item(QStringLiteral("Save trim graph as &table"), [this] { saveTable(); });
    QAction* copy = item(QStringLiteral("&Copy to clipboard"), [this] { copyPicture(); });
    // The shortcut context makes Ctrl+C act while focus is anywhere inside the window. Adding the
    // action to the window keeps the shortcut active even when the popup is closed.
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(copy);
    item(QStringLiteral("&Import displayed sequences"), [this] { importSequences(); });
    item(QStringLiteral("&Set scale"), [this] { askForScale(); });
    gridItem_ = item(QStringLiteral("&Grid on/off"), [this](bool on) { setGrid(on); });
    gridItem_->setCheckable(true);
    gridItem_->setChecked(true);
    item(QStringLiteral("&Print"), [this] { printWindow(); });

    resize(760, 600);
    // The drop-down buttons keep their first captions until something is chosen.
    panels_[1]->setText(qt::fromCp1252(GelScaleText(geometry_.limits())));
}

// Stops the background job before the members its completion handler touches through this are
// destroyed.
TGel2DForm::~TGel2DForm() { job_.stop(); }

QWidget* TGel2DForm::canvas() const { return canvas_; }

// --- Database --------------------------------------------------------------------------------------------------

bool TGel2DForm::loadDatabase() {
    const Settings& settings = globalSettings();
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Open FastA database");
    request.filters = {QStringLiteral("Sequence files (*.seq)"), QStringLiteral("All files (*)")};
    const QString digest = qt::fromCp1252(settings.folders.digestFolder);
    // Uses the digest folder only when it is set and exists on disk; otherwise it falls back to
    // the working folder.
    request.folder = !digest.isEmpty() && QDir(digest).exists() ? digest : qt::fromCp1252(settings.folders.workingFolder);
    const std::optional<qt::DialogAnswer> answer = qt::askUser(this, request);
    // Cancel or an empty path returns false and leaves the current database in place.
    if (!answer || answer->path.isEmpty()) return false;
    return startLoading(answer->path);
}

bool TGel2DForm::startLoading(const QString& path) {
    // Converts the path to the file-system encoding. The same string is used for reading, for
    // error text and for databasePath_.
    const std::string file = QFile::encodeName(path).toStdString();
    // A rejected file stops here before any job starts, so the database already shown stays as it
    // was.
    if (CheckGelDatabase(file) != GelFileCheck::Accepted) {
        showError("Database not in correct FastA format.");
        return false;
    }
    // The work reads its own copies: the global table may change while it runs.
    auto table = std::make_shared<const MassTable>(globalMassTable());
    // The pK set is taken on the GUI thread and passed to the job by value, like the mass table
    // copy.
    const GelEnvironment env{PkSetFromAdvanced(globalSettings().defaults.advanced)};
    databaseStatus_ = QStringLiteral("Reading database");
    panels_[2]->setText(databaseStatus_);
    setCursor(Qt::BusyCursor);
    toolBar_->findChild<QAction*>(QStringLiteral("gelCancel"))->setEnabled(true);
    // Progress calls check this guarded pointer, so a status label destroyed before a posted
    // update runs is not touched.
    QPointer<QLabel> panel = panels_[2];
    // The first lambda is the job's work and returns a GelDatabase. The second receives that value
    // afterwards, restores the cursor and Stop state, then stores or reports the result.
    job_.start(
        [file, table, env, panel](qt::JobControl& control) {
            FastaReader reader;
            // An open failure returns a database marked failed with no entries, which the
            // completion handler reports as an error.
            if (!reader.open(file)) {
                GelDatabase failed;
                failed.failed = true;
                failed.error = reader.error();
                return failed;
            }
            // The callback receives the number of entries read so far. It returns false once Stop
            // has cancelled the job, which ends the read early.
            return ReadGelDatabase(reader, *table, env, [&control, panel](uint64_t entries) {
                control.post([panel, entries] {
                    if (panel) panel->setText(QStringLiteral("Reading database: %1").arg(entries));
                });
                return !control.cancelled();
            });
        },
        [this, file](GelDatabase database) {
            unsetCursor();
            toolBar_->findChild<QAction*>(QStringLiteral("gelCancel"))->setEnabled(false);
            // A failed read that still produced entries, as after Stop, is kept and shown. Only a
            // failure with zero entries is reported and leaves the old database_.
            if (database.failed && database.entries == 0) {
                databaseStatus_ = QStringLiteral("Cannot read the database");
                showError("Cannot read " + file + ": " + database.error);
            } else {
                database_ = std::move(database);
                // Only the first kGelDatabasePathLength characters are kept; this value feeds the
                // printed page header.
                databasePath_ = file.substr(0, kGelDatabasePathLength);
                databaseStatus_ = qt::fromCp1252(GelDatabaseStatus(database_));
            }
            refresh();
        });
    return true;
}

void TGel2DForm::cancelLoading() { job_.cancel(); }

// After waitForWork, processes events in slices of at most 50 ms until running() is false, so
// posted progress and the completion handler still run here.
void TGel2DForm::waitForLoading() {
    job_.waitForWork();
    while (job_.running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// --- Imports ---------------------------------------------------------------------------------------------------

void TGel2DForm::importSequences() {
    // Only document sequence windows count, and this window is skipped. The pointers are used only
    // during the importRecords call.
    std::vector<const SequenceRecord*> records;
    for (QWidget* child : qt::router().children()) {
        // Only sequence windows are documents; the result windows show copies of theirs.
        auto* window = qobject_cast<tBaseSeq*>(child);
        if (window && window->isDocument() && window != this) records.push_back(&window->record());
    }
    importRecords(records);
}

void TGel2DForm::importRecords(const std::vector<const SequenceRecord*>& records) {
    // A new import replaces the previous set instead of adding to it. At most kGelMaxImported
    // records are taken, in window order, and the rest are ignored.
    imported_.clear();
    const MassTable& table = globalMassTable();
    const GelEnvironment env{PkSetFromAdvanced(globalSettings().defaults.advanced)};
    for (const SequenceRecord* record : records) {
        if (imported_.size() >= kGelMaxImported) break;
        imported_.emplace_back(table, *record, env);
    }
    const bool any = !imported_.empty();
    trimButton_->setEnabled(any);
    phosphoButton_->setEnabled(any);
    // With nothing imported, all three drop-downs are disabled; the steps button also needs trim
    // of at least 1.
    stepsButton_->setEnabled(any && trim_ >= 1);
    refresh();
}

// --- Switches --------------------------------------------------------------------------------------------------

void TGel2DForm::setTrimSize(int t) {
    // Setting trim to 0 disables the steps button, and paintGel then hides the trim and tail
    // variants.
    trim_ = t;
    stepsButton_->setEnabled(!imported_.empty() && t >= 1);
    refresh();
}
void TGel2DForm::setTrimSteps(int n) {
    steps_ = n;
    refresh();
}
void TGel2DForm::setPhosphates(int k) {
    // Out-of-range counts are clamped; for example, -1 becomes 0.
    phospho_ = std::clamp(k, 0, kGelMaxPhosphates);
    refresh();
}
void TGel2DForm::setLabels(bool on) {
    labels_ = on;
    labelsItem_->setChecked(on);
    refresh();
}
void TGel2DForm::setTails(bool on) {
    tails_ = on;
    tailsButton_->setChecked(on);
    refresh();
}
void TGel2DForm::setGrid(bool on) {
    grid_ = on;
    gridButton_->setChecked(on);
    gridItem_->setChecked(on);
    refresh();
}
void TGel2DForm::setLarge(bool on) {
    large_on_ = on;
    // Calls setChecked only on a real change, because toggled would call setLarge again. When the
    // box itself triggered the call, the states already match.
    if (large_->isChecked() != on) large_->setChecked(on);
    refresh();
}

void TGel2DForm::refreshCaptions() {
    trimButton_->setText(qt::fromCp1252(GelTrimCaption(trim_)));
    // While trim is 0 the steps caption is not rewritten, so the button keeps its last length
    // text.
    if (trim_ >= 1) stepsButton_->setText(qt::fromCp1252(GelTrimStepsCaption(steps_)));
    phosphoButton_->setText(qt::fromCp1252(GelPhosphoCaption(phospho_)));
    panels_[1]->setText(qt::fromCp1252(GelScaleText(geometry_.limits())));
    panels_[2]->setText(databaseStatus_);
}

void TGel2DForm::refresh() {
    refreshCaptions();
    canvas_->update();
}

// Combines the imported sequences with the current trim, steps and phosphate settings; both the
// hover lookup and the saved table use this list.
GelVariantList TGel2DForm::variants() const { return ListGelVariants(imported_, trim_, steps_, phospho_); }

// Out-of-range panel numbers are clamped to 0..2; for example, 5 reads the database status panel.
QString TGel2DForm::panelText(int panel) const { return panels_[std::clamp(panel, 0, 2)]->text(); }

// --- Scale and mouse -------------------------------------------------------------------------------------------

void TGel2DForm::resetScale() {
    geometry_.reset();
    refresh();
}

void TGel2DForm::askForScale() {
    // The dialog opens with the current pI and mass limits. Its edit ranges are bounded by the
    // kGelScale constants.
    const GelScaleValues preset = geometry_.scaleValues();
    graphs::ScaleDialogOptions options;
    options.xCaption = QStringLiteral("pI range");
    options.yCaption = QStringLiteral("Mr range (kDa)");
    options.firstLimits = {kGelScalePIFirstMin, kGelScalePIFirstMax};
    options.lastLimits = {kGelScalePILastMin, kGelScalePILastMax};
    options.lowLimits = {0, kGelScaleMassLowMax};
    options.highLimits = {0, kGelScaleMassHighMax};
    graphs::ScaleDialog dialog(MakeGraphRange(preset.pIFirst, preset.pILast, preset.massLow, preset.massHigh), this,
                               options);
    // Cancel leaves the preset values, cut to whole units, in force all the same.
    qt::runModal(dialog);
    const GraphRange range = dialog.range();
    // pI maps to the x range and mass to the y range, in the same order the dialog received them.
    geometry_.setScaleValues({range.firstX, range.lastX, range.lowY, range.highY});
    refresh();
}

void TGel2DForm::canvasMouse(QEvent* event) {
    // Only GelCanvas mouse handlers call this, so the static cast to QMouseEvent holds.
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    // Any button but the right one starts a drag from a zero-size band at the press point.
    if (event->type() == QEvent::MouseButtonPress && mouse->button() != Qt::RightButton) {
        dragging_ = true;
        dragStart_ = at;
        band_->setGeometry(QRect(at, QSize()));
        band_->show();
    } else if (event->type() == QEvent::MouseMove && dragging_) {
        band_->setGeometry(QRect(dragStart_, at).normalized());
    } else if (event->type() == QEvent::MouseButtonRelease && dragging_) {
        dragging_ = false;
        band_->hide();
        // zoom receives both drag corners in canvas pixels plus the canvas size. The view repaints
        // only when zoom reports that the scale changed.
        if (geometry_.zoom(dragStart_.x(), dragStart_.y(), at.x(), at.y(), canvas_->width(), canvas_->height()))
            refresh();
    } else if (event->type() == QEvent::MouseMove) {
        hover(at);
    }
}

void TGel2DForm::hover(QPoint at) {
    const int w = canvas_->width();
    const int h = canvas_->height();
    // Maps the pixel back to pI and mass. When no value comes back, the panel and tooltip keep
    // their previous state.
    const auto data = geometry_.dataAt(at.x(), at.y(), w, h);
    if (!data) return;
    const GelVariantList list = variants();
    // The search tolerances come from the geometry at the current canvas width and height, so the
    // match area tracks the zoom level.
    const std::string* name = FindGelSpot(imported_, list, data->first, data->second, geometry_.pITolerance(w),
                                          geometry_.massTolerance(h));
    panels_[0]->setText(qt::fromCp1252(GelHoverText(data->first, data->second, name)));
    if (name) {
        canvas_->setToolTip(qt::fromCp1252(*name));
        // The tooltip is shown at once only when the canvas is visible. A miss clears both the
        // stored tooltip and the one on screen.
        if (canvas_->isVisible()) QToolTip::showText(canvas_->mapToGlobal(at), canvas_->toolTip(), canvas_);
    } else {
        canvas_->setToolTip(QString());
        QToolTip::hideText();
    }
}

// --- Drawing ---------------------------------------------------------------------------------------------------

void TGel2DForm::paintGel(QPainter& painter, const QRect& area, bool printing, bool colour, int dotHalf) const {
    // Draws in layers: database spots, then each imported sequence with its tails, its own spot
    // and its variants, then the terminal legend. The grid comes last, so its lines lie over the
    // dots. Printing skips dots and labels whose anchor falls outside area, and a dotHalf above 0
    // fixes the dot size.
    painter.save();
    const int W = area.width();
    const int H = area.height();
    const QFontMetrics metrics(painter.font(), painter.device());
    const int th = metrics.height();
    auto ink = [colour](const QColor& c) { return colour ? c : QColor(Qt::black); };
    // Returns nullopt for points the geometry cannot map; callers then skip that spot.
    auto place = [&](int32_t pI, int32_t mass) -> std::optional<QPoint> {
        const std::optional<GelPoint> p = geometry_.map(pI, mass, W, H);
        if (!p) return std::nullopt;
        return QPoint(area.left() + p->x, area.top() + p->y);
    };
    const bool large = large_on_;
    auto dot = [&](const QPoint& p, const QColor& c) {
        if (printing && !area.contains(p)) return;
        // dotHalf 2 gives a 4x4 square around the point. Otherwise Large gives a 2x2 square and
        // the default is a single pixel.
        if (dotHalf > 0) painter.fillRect(QRect(p.x() - dotHalf, p.y() - dotHalf, 2 * dotHalf, 2 * dotHalf), c);
        else if (large) painter.fillRect(QRect(p.x() - 1, p.y() - 1, 2, 2), c);
        else painter.fillRect(QRect(p.x(), p.y(), 1, 1), c);
    };
    auto label = [&](const QPoint& p, const QString& text, const QColor& c, bool below) {
        if (text.isEmpty() || (printing && !area.contains(p))) return;
        painter.setPen(c);
        const int width = metrics.horizontalAdvance(text);
        // A label above the point has its bottom one pixel over the point. A label below is pushed
        // down by four thirds of a text line; with th 12 its bottom is 16 pixels under the spot.
        const int bottom = below ? p.y() + 4 * th / 3 : p.y() - 1;
        painter.drawText(QPoint(p.x() - width / 2, bottom - metrics.descent()), text);
    };

    // Clipping to area keeps dots, tails and labels inside the plot; the grid may lift this clip
    // later.
    painter.setClipRect(area);
    const QColor blue = ink(kBlue);
    for (const GelSpot& spot : database_.spots)
        if (const auto p = place(spot.pI, spot.mass)) dot(*p, blue);

    const bool showVariants = trim_ >= 1;
    for (const GelSequence& s : imported_) {
        const auto at = place(s.spot().pI, s.spot().mass);
        if (tails_ && at) {
            // One pass: the N-tails come first in the list, then the C-tails.
            QPolygon lines[2];
            lines[0] << *at;
            lines[1] << *at;
            // Tails lighter than the lower mass limit are skipped.
            const int32_t massMin = geometry_.limits().massMin;
            for (const GelVariant& t : s.tails()) {
                // NTail points go to the first polyline and every other kind to the second; each
                // polyline starts at the intact protein's spot.
                if (t.spot.mass < massMin) continue;
                QPolygon& line = lines[t.kind == GelSpotKind::NTail ? 0 : 1];
                // Thousands of ranges fall on a few hundred pixels; a point on the last one adds nothing.
                if (const auto p = place(t.spot.pI, t.spot.mass); p && *p != line.back()) line << *p;
            }
            painter.setPen(QPen(ink(kGreen), 1));
            painter.drawPolyline(lines[0]);
            painter.setPen(QPen(ink(kFuchsia), 1));
            painter.drawPolyline(lines[1]);
        }
        if (at) {
            dot(*at, ink(kRed));
            // Without a stored label, the label is the first kGelLabelLength characters of the
            // sequence name.
            if (labels_) label(*at, qt::fromCp1252(s.spot().label.empty() ? s.name().substr(0, kGelLabelLength)
                                                                             : s.spot().label),
                              ink(kRed), false);
        }
        for (const GelVariant& v : s.variants(trim_, steps_, phospho_)) {
            // With trim 0 only phospho variants are drawn. Phospho labels go below their dot and
            // all other labels above.
            if (v.kind != GelSpotKind::Phospho && !showVariants) continue;
            const auto p = place(v.spot.pI, v.spot.mass);
            if (!p) continue;
            const QColor c = ink(kindColour(v.kind));
            dot(*p, c);
            if (labels_) label(*p, qt::fromCp1252(v.spot.label), c, v.kind == GelSpotKind::Phospho);
        }
    }
    if (showVariants && !imported_.empty()) {
        painter.setPen(ink(kGreen));
        // Printed pages get a longer legend set further in; on screen the legend sits half a line
        // from the corner.
        const int x = printing ? area.left() + 2 * th : area.left() + th / 2;
        const int y = printing ? area.top() + th : area.top() + th / 2 + metrics.ascent();
        painter.drawText(QPoint(x, y), printing ? QStringLiteral("N-terminal tails") : QStringLiteral("N-terminal"));
        painter.setPen(ink(kFuchsia));
        painter.drawText(QPoint(x, printing ? area.top() + 2 * th : y + th),
                         printing ? QStringLiteral("C-terminal tails") : QStringLiteral("C-terminal"));
    }

    if (grid_) {
        // For print, clipping is switched off so the axis numbers can sit outside the frame, to
        // the right of it and below it.
        painter.setClipping(!printing);
        for (const GelGridLine& line : GelMassGrid(geometry_.limits())) {
            const auto p = place(geometry_.limits().pIMin, line.value);
            // The loop stops at the first grid line the geometry cannot place.
            if (!p) break;
            painter.setPen(QPen(ink(line.major ? kGreen : kLime), 1));
            painter.drawLine(area.left(), p->y(), area.right(), p->y());
            painter.setPen(Qt::black);
            // The axis text is the value divided by 1000 with integer division, so 45000 is shown
            // as 45.
            const QString text = QString::number(line.value / 1000);
            if (printing) painter.drawText(QPoint(area.right() + th / 3, p->y() + metrics.ascent() / 2), text);
            else painter.drawText(QPoint(area.left() + 2, p->y() - 2), text);
        }
        for (const GelGridLine& line : GelPHGrid(geometry_.limits())) {
            const auto p = place(line.value, geometry_.limits().massMin);
            if (!p) break;
            painter.setPen(QPen(ink(line.major ? kGreen : kLime), 1));
            painter.drawLine(p->x(), area.top(), p->x(), area.bottom());
            painter.setPen(Qt::black);
            const QString text = QString::number(line.value / 1000);
            const int width = metrics.horizontalAdvance(text);
            if (printing) painter.drawText(QPoint(p->x() - width / 2, area.bottom() + th), text);
            else painter.drawText(QPoint(p->x() + 2, area.bottom() - metrics.descent() - 1), text);
        }
    }
    // Restores the pen, clip and other painter state saved at entry.
    painter.restore();
}

// Used for saved pictures: the same screen drawing on a white background.
void TGel2DForm::paintPicture(QPainter& painter, const QRect& area) {
    painter.fillRect(area, Qt::white);
    paintGel(painter, area, false, true, 0);
}

QSize TGel2DForm::shownSize() const { return canvas_->size(); }

void TGel2DForm::paintPrintedGraph(QPainter& painter, const QRectF& area, double line, bool colour) {
    QFont font = painter.font();
    const int h = QFontMetrics(font, painter.device()).height();
    // The margin is a twentieth of the printable width; a width of 2000 gives 100.
    const int margin = static_cast<int>(area.width()) / 20;
    const int top = static_cast<int>(area.top() + line);
    // GelPrintLayout returns the header lines and the plot rectangle, laid out below the vertical
    // offset line.
    const GelPageLayout page = GelPrintLayout(static_cast<int>(area.width()), margin, h, databasePath_,
                                              qt::toCp1252(databaseStatus_), geometry_.limits());
    painter.setPen(Qt::black);
    for (const GelPageLayout::Line& text : page.lines)
        painter.drawText(QPoint(static_cast<int>(area.left()) + page.plotLeft, top + text.y), qt::fromCp1252(text.text));
    const QRect plot(static_cast<int>(area.left()) + page.plotLeft, top + page.plotTop, page.plotWidth, page.plotHeight);
    painter.setPen(Qt::black);
    painter.drawRect(plot);
    // Printing mode with the page's fixed dot size, drawn inside the framed plot.
    paintGel(painter, plot, true, colour, page.dotHalfSize);
}

// --- Files -----------------------------------------------------------------------------------------------------

bool TGel2DForm::writeTable(const QString& path) const {
    QFile file(path);
    // Truncate replaces any existing file rather than appending to it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const std::string text = GelVariantTable(variants());
    // Succeeds only when every byte of the table text was written.
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

QString TGel2DForm::saveTable() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save graph as text");
    request.filters = {QStringLiteral("Graph as text (*.txt)")};
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    const std::optional<qt::DialogAnswer> answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return {};
    const QString path = withExtension(answer->path, QStringLiteral("txt"));
    if (!writeTable(path)) {
        showError("Cannot write " + qt::toCp1252(path));
        return {};
    }
    return path;
}

QString TGel2DForm::saveGraph() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save graph");
    request.filters = {QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("PNG picture (*.png)"),
                       QStringLiteral("SVG picture (*.svg)")};
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    const std::optional<qt::DialogAnswer> answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return {};
    static const char* kExtensions[] = {"bmp", "png", "svg"};
    // filterIndex chooses the extension for names that have none, clamped to 0..2, so an index of
    // 7 gives svg.
    const QString path =
        withExtension(answer->path, QString::fromLatin1(kExtensions[std::clamp(answer->filterIndex, 0, 2)]));
    const qt::PictureSource picture{[this](QPainter& painter, const QRect& area) { paintPicture(painter, area); },
                                  canvas_->size().isEmpty() ? QSize(760, 500) : canvas_->size(),
                                  QStringLiteral("Simulated 2D gel")};
    bool written = false;
    // BMP is chosen by the final suffix rather than by the filter. It is saved from the raster
    // picture, and every other suffix goes to writePicture.
    if (QFileInfo(path).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0)
        written = qt::pngPicture(picture).save(path, "BMP");
    else
        written = qt::writePicture(path, picture);
    if (!written) {
        showError("Cannot write " + qt::toCp1252(path));
        return {};
    }
    return path;
}

// The sequence window argument is ignored; each call creates a new, empty gel window.
qt::ChildWindow* MakeGelWindow(tBaseSeq*) { return new TGel2DForm; }

}  // namespace korva
