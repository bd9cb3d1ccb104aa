/*
 * Draws the simulated HPLC chromatogram of a peptide window's digest as Qt chart line series, with
 * a typed extra peptide and numbered marks at peptide positions. The constructor builds the
 * controls and the chart, then calls redraw, which every control also calls. redraw turns each
 * peptide list into a TraceSeries in series_, converts it to a QLineSeries and collects the hit
 * marks in marks_. placeMarks then positions the marks in pixels, both after each redraw and
 * whenever the plot area changes. The table, hover text, drawnValue and printing all read series_
 * or the view as last drawn, so they show the current state only after redraw has run.
 */
#include "digest/ui/hplc_trace_window.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QGraphicsSimpleTextItem>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QToolTip>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <map>
#include <cmath>

#include "core/mass_table.h"
#include "digest/ui/peptide_table_window.h"
#include "digest/ui/retention_dialog.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_device.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// The enzyme name is cut to 20 characters in the window title; substr leaves shorter names whole.
constexpr int kEnzymeCaptionLength = 20;
// Series from other windows are titled with at most 12 characters of that window's record name.
constexpr size_t kImportedTitleLength = 12;

// One list to draw: its peptides, the residues they were cut from, the series' title and wavelength.
struct DrawnList {
    const PeptideList* peptides;
    std::string residues;
    std::string title;
    Absorbance kind;
};

}  // namespace

// model_ starts as a copy of the global retention model, so a model set through this window's
// dialog changes only this trace.
THPLCchart::THPLCchart(PeptideList peptides, std::string residues, const std::string& enzymeName,
                       const std::string& sequenceName, QWidget* parent)
    : qt::ChildWindow(parent), peptides_(std::move(peptides)), residues_(std::move(residues)),
      model_(globalRetentionModel()) {
    setObjectName(QStringLiteral("THPLCchart"));
    setWindowTitle(QStringLiteral("HPLC trace [") + qt::fromCp1252(enzymeName.substr(0, kEnzymeCaptionLength)) +
                   QStringLiteral("] ") + qt::fromCp1252(sequenceName));
    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("P&eptide:"), this);
    peptide_ = new QLineEdit(this);
    peptide_->setObjectName(QStringLiteral("PeptideEdit"));
    label->setBuddy(peptide_);
    // textEdited fires only on user edits, not on setText, so the uppercase rewrite inside
    // setPeptideText does not call back into it.
    connect(peptide_, &QLineEdit::textEdited, this, [this](const QString& text) { setPeptideText(text); });
    recalc_ = new QCheckBox(QStringLiteral("&Recalc"), this);
    recalc_->setObjectName(QStringLiteral("RecalcChk"));
    connect(recalc_, &QCheckBox::toggled, this, [this] { redraw(); });
    auto* setup = new QPushButton(QStringLiteral("Setup peptide display"), this);
    setup->setObjectName(QStringLiteral("SetupBtn"));
    connect(setup, &QPushButton::clicked, this, [this] { setupPeptideDisplay(); });
    controls->addWidget(label);
    controls->addWidget(peptide_);
    controls->addWidget(recalc_);
    controls->addWidget(setup);
    import_ = new QPushButton(QStringLiteral("Import peptide lists"), this);
    import_->setObjectName(QStringLiteral("ImportBtn"));
    import_->setCheckable(true);
    connect(import_, &QPushButton::toggled, this, [this] { redraw(); });
    controls->addWidget(import_);
    controls->addStretch();
    layout->addLayout(controls);

    chart_ = new QChart;
    view_ = new QChartView(chart_, this);
    view_->setRubberBand(QChartView::RectangleRubberBand);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    offsetAction_ = new QAction(QStringLiteral("&Offset scales"), view_);
    offsetAction_->setCheckable(true);
    connect(offsetAction_, &QAction::toggled, this, [this](bool on) { setOffset(on); });
    view_->addAction(offsetAction_);
    // Each action is parented to view_ and added to it, so the ActionsContextMenu policy lists it
    // on right-click in the order added.
    auto menuAction = [this](const QString& text, auto handler) {
        auto* action = new QAction(text, view_);
        connect(action, &QAction::triggered, this, handler);
        view_->addAction(action);
    };
    menuAction(QStringLiteral("&Copy picture"), [this] { qt::copyPicture(pictureSpec()); });
    menuAction(QStringLiteral("&Save picture..."), [this] {
        qt::savePicture(this, pictureSpec(), QStringLiteral("Save HPLC trace"), QString());
    });
    menuAction(QStringLiteral("Copy &table"), [this] { copyTable(); });
    menuAction(QStringLiteral("&Print..."), [this] { print(); });
    menuAction(QStringLiteral("Save t&able..."), [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save HPLC trace table"), QString(),
                                                          QStringLiteral("Tab-separated text (*.tsv);;All files (*)"));
        // An empty path means the dialog was cancelled; only a failed write is reported.
        if (!path.isEmpty() && !writeTable(qt::toCp1252(path)))
            showError("Cannot write " + qt::toCp1252(path));
    });
    layout->addWidget(view_, 1);
    // Marks are positioned in pixels, so they must move whenever zooming or resizing changes the
    // plot area.
    connect(chart_, &QChart::plotAreaChanged, this, [this] { placeMarks(); });
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("traceInfo"));
    layout->addWidget(info_);
    redraw();
}

// `second` is 1-based and read as the point at index second-1, so second 1 is the first point; a
// missing series, a non-line series or an out-of-range second gives 0.
double THPLCchart::drawnValue(int index, int second) const {
    const auto* line = qobject_cast<QLineSeries*>(chart_->series().value(index));
    if (!line || second < 1 || second > line->count()) return 0;
    return line->at(second - 1).y();
}

QString THPLCchart::infoText() const { return info_->text(); }

// typed_ is rebuilt on every keystroke from the global mass table and this window's model, then
// the whole trace is redrawn.
void THPLCchart::setPeptideText(const QString& text) {
    const QString upper = text.toUpper();
    if (upper != peptide_->text()) peptide_->setText(upper);
    typed_ = MakeTypedPeptide(qt::toCp1252(upper), globalMassTable(), model_);
    redraw();
}

// The guard keeps the menu check in step when the call does not come from the action; setChecked
// then emits toggled, which re-enters here and finds the check already equal.
void THPLCchart::setOffset(bool on) {
    offset_ = on;
    if (offsetAction_->isChecked() != on) offsetAction_->setChecked(on);
    redraw();
}

// The typed peptide is predicted again under the new model. Ticking Recalc emits toggled, which
// redraws, so exactly one of the two paths draws.
void THPLCchart::setModel(const RetentionModel& model) {
    model_ = model;
    if (!typed_.letters.empty()) typed_ = MakeTypedPeptide(typed_.letters, globalMassTable(), model_);
    if (!recalc_->isChecked()) recalc_->setChecked(true);   // redraws
    else redraw();
}

// The dialog starts from the current model; cancelling leaves the trace unchanged.
void THPLCchart::setupPeptideDisplay() {
    THPLCparamDlg dialog(model_, std::string(), this);
    if (dialog.exec() == QDialog::Accepted) setModel(dialog.result());
}

void THPLCchart::redraw() {
    // removeAllSeries deletes the old line series, and with them their hover connections.
    chart_->removeAllSeries();
    const bool recalc = recalc_->isChecked();
    QStringList info;
    // The axes stay from draw to draw: the zoom keeps its place and nothing of an old axis is left painted.
    auto* x = qobject_cast<QValueAxis*>(chart_->axes(Qt::Horizontal).value(0));
    auto* y = qobject_cast<QValueAxis*>(chart_->axes(Qt::Vertical).value(0));
    // The axes are created only on the first draw, so the x range of 0 to kTraceAxisMinutes is set
    // once and later zooms are not reset.
    if (!x) {
        x = new QValueAxis;
        x->setTitleText(QStringLiteral("Minutes"));
        x->setRange(0, kTraceAxisMinutes);
        chart_->addAxis(x, Qt::AlignBottom);
    }
    if (!y) {
        y = new QValueAxis;
        chart_->addAxis(y, Qt::AlignLeft);
    }
    qt::FollowPalette(chart_, palette());
    std::vector<DrawnList> lists;
    if (import_->isChecked()) {
        // Every open peptide window of the program, in window order, this one's own included.
        for (QWidget* widget : qt::router().children()) {
            const auto* form = qobject_cast<const TPeptideForm*>(widget);
            // continue rather than break: windows that are not peptide forms are skipped, and
            // every form after the kMaxTraceSeries cap is ignored.
            if (!form || lists.size() >= static_cast<size_t>(kMaxTraceSeries)) continue;
            lists.push_back({&form->peptides(), std::string(form->record().sequence()),
                             form->record().name.substr(0, kImportedTitleLength), Absorbance::A214});
        }
    } else {
        // Without import, this window's own list is drawn once per wavelength in kAllAbsorbances.
        for (Absorbance kind : kAllAbsorbances)
            lists.push_back({&peptides_, residues_, std::string(AbsorbanceTitle(kind)), kind});
    }
    // The labels are items on the chart's scene, so they are deleted here explicitly; otherwise
    // the previous draw's numbers would stay visible.
    series_.clear();
    for (const HitMark& mark : marks_) delete mark.label;
    marks_.clear();
    // Maps a (hit number, second) pair to that mark's index in marks_, so repeated hits merge.
    std::map<std::pair<int, int>, size_t> markAt;
    // top starts at 1, so a flat or empty trace still gets a y range of 0 to 1.1.
    double top = 1;
    for (size_t k = 0; k < lists.size(); ++k) {
        const DrawnList& drawn = lists[k];
        const std::vector<TracePeak> peaks =
            ListPeaks(*drawn.peptides, drawn.kind, recalc ? &model_ : nullptr, drawn.residues);
        series_.push_back(BuildTraceSeries(drawn.title, peaks));
        PlaceTypedPeptide(series_[k], typed_, drawn.kind);
        auto* line = new QLineSeries;
        line->setName(qt::fromCp1252(series_[k].title));
        QList<QPointF> points;
        points.reserve(kTracePoints);
        // The series index k and offset_ go to TracePoints, which shifts each series when the
        // scales are offset.
        for (const TracePoint& p : TracePoints(series_[k], static_cast<int>(k), offset_)) {
            points.append(QPointF(p.minutes, static_cast<double>(p.value)));
            top = std::max(top, static_cast<double>(p.value));
            if (p.hit != 0) {
                // The three wavelengths of one list place a peptide at one second: one number, over the tallest.
                const auto [at, fresh] = markAt.try_emplace({p.hit, p.second}, marks_.size());
                if (fresh) {
                    auto* label = new QGraphicsSimpleTextItem(qt::fromCp1252(HitMarkText(HitLabel(p.hit))), chart_);
                    label->setZValue(10);
                    marks_.push_back({QPointF(p.minutes, static_cast<double>(p.value)), label});
                } else if (marks_[at->second].at.y() < static_cast<double>(p.value)) {
                    marks_[at->second].at.setY(static_cast<double>(p.value));
                }
            }
        }
        line->replace(points);
        const int index = static_cast<int>(k);
        // index is captured by value; hoverText reads series_ at hover time, and an empty answer,
        // or leaving the line, hides the tooltip.
        connect(line, &QLineSeries::hovered, this, [this, index](const QPointF& point, bool state) {
            const QString text = state ? hoverText(index, point.x()) : QString();
            if (text.isEmpty()) QToolTip::hideText();
            else QToolTip::showText(QCursor::pos(), text, view_);
        });
        chart_->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
        info << qt::fromCp1252(TraceInfoLine(series_[k]));
    }
    // 10% headroom above the tallest point: a top of 40 gives a range of 0 to 44.
    y->setRange(0, top * 1.1);
    info_->setText(info.join(QStringLiteral("; ")));
    // Every redraw gives the labels the palette's text brush and 80% of the window font, so they
    // follow palette changes.
    const QBrush ink = palette().brush(QPalette::Text);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    for (const HitMark& mark : marks_) {
        mark.label->setBrush(ink);
        mark.label->setFont(small);
    }
    placeMarks();
}

// All series share the same axes, so the first series maps each mark's value position to pixels.
// The label is centred over the point, 2 px above it, and hidden when the point falls outside the
// plot, for example after zooming elsewhere.
void THPLCchart::placeMarks() {
    if (marks_.empty() || chart_->series().isEmpty()) return;
    QAbstractSeries* series = chart_->series().front();
    const QRectF plot = chart_->plotArea();
    for (const HitMark& mark : marks_) {
        const QPointF at = chart_->mapToPosition(mark.at, series);
        const QRectF box = mark.label->boundingRect();
        mark.label->setPos(at.x() - box.width() / 2, at.y() - box.height() - 2);
        mark.label->setVisible(plot.contains(at));
    }
}

// The label texts, in the order the marks were first created during the last redraw.
QStringList THPLCchart::hitMarks() const {
    QStringList texts;
    for (const HitMark& mark : marks_) texts << mark.label->text();
    return texts;
}

qt::PrintBody THPLCchart::printBody() const {
    // The chart draws itself onto the page, so the printer gets vectors at its own resolution; a window closed
    // while the abort box is up leaves the heading alone.
    QPointer<QChartView> view = view_;
    return [view, title = qt::toCp1252(windowTitle()), info = qt::toCp1252(info_->text())](PrintPage& page, bool) {
        PrintHeader(page, title);
        PrintLine(page, info, page.heightXy, 0);
        auto* device = dynamic_cast<qt::QtPrintDevice*>(page.device);
        if (!device || !view) return;
        const QRect area = view->viewport()->rect();
        // The chart starts one line below the current print position. The room left subtracts the
        // margins twice, once for each side.
        const int top = page.y + page.heightXy;
        const QSize room(device->pageWidth() - 2 * page.left, device->pageHeight() - top - 2 * page.top);
        if (area.isEmpty() || room.width() <= 0 || room.height() <= 0) return;
        // The viewport is scaled to fit while keeping its shape: 800×400 into a room of 1600×2000
        // is drawn at 1600×800.
        view->render(&device->painter(), QRectF(QPointF(page.left, top), QSizeF(area.size().scaled(room, Qt::KeepAspectRatio))),
                     area);
    };
}

void THPLCchart::print() { qt::printWithOptions(this, "HPLC trace", printBody()); }

bool THPLCchart::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    // A high-resolution printer lets the chart's vectors be drawn at fine detail in the PDF.
    return qt::printToPdf(printer, path, "HPLC trace", printBody(), false);
}

// Copies the parent's current list and residues; when the parent is not a peptide window, the old
// list stays. The typed peptide is rebuilt because its masses may have changed.
void THPLCchart::takeParentList() {
    if (const auto* form = qobject_cast<const TPeptideForm*>(parentWindow())) {
        peptides_ = form->peptides();
        residues_ = std::string(form->record().sequence());
    }
    if (!typed_.letters.empty()) typed_ = MakeTypedPeptide(typed_.letters, globalMassTable(), model_);
    redraw();
}

bool THPLCchart::handleNotice(const qt::Notice& notice) {
    switch (notice.id) {
        // The peptide window recomputes on the same notice: the trace reads its list once every window had it.
        case qt::Notification::MassesChanged:
            // The zero-time timer runs takeParentList from the event loop, after this notice has
            // finished reaching every window.
            QTimer::singleShot(0, this, [this] { takeParentList(); });
            return true;
        case qt::Notification::PrintWindow: print(); return true;
        default: return qt::ChildWindow::handleNotice(notice);
    }
}

// Renders the whole view into whatever area the picture target gives, sized by default as the
// view.
qt::PictureSource THPLCchart::pictureSpec() const {
    return {[this](QPainter& painter, const QRect& area) { view_->render(&painter, QRectF(area)); }, view_->size(),
            windowTitle()};
}

bool THPLCchart::writePicture(const QString& path) const { return qt::writePicture(path, pictureSpec()); }

// Built from series_ as last drawn, with the current offset setting.
std::string THPLCchart::tableText() const { return TraceTable(series_, offset_); }

bool THPLCchart::writeTable(const std::string& path) const { return static_cast<bool>(writeFileAtomically(path, tableText())); }

void THPLCchart::copyTable() const { QGuiApplication::clipboard()->setText(qt::fromCp1252(tableText())); }

// The hovered x is converted from minutes to whole seconds: 10.01 minutes becomes second 601; an
// index outside series_ names nothing.
QString THPLCchart::hoverText(int index, double minutes) const {
    if (index < 0 || static_cast<size_t>(index) >= series_.size()) return {};
    const std::optional<int> number = PeptideNear(series_[static_cast<size_t>(index)], static_cast<int>(std::lround(minutes * 60)));
    return number ? QStringLiteral("Peptide %1").arg(*number) : QString();
}

// Returns null when the opener is not a peptide window; the window is created without a parent
// here.
qt::ChildWindow* MakeHplcTraceWindow(tBaseSeq* opener) {
    auto* form = dynamic_cast<TPeptideForm*>(opener);
    if (!form) return nullptr;
    return new THPLCchart(form->peptides(), std::string(form->record().sequence()), form->session().request().enzymeName,
                          form->record().name);
}

}  // namespace korva
