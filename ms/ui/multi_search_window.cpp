/*
 * Runs one mass search request against a list of sequence records on a background job, then
 * classifies the combined hits and shows them as five text pages plus a chart page. The
 * constructor builds the widgets and starts the job at once. The worker posts progress and returns
 * one MultiProtein per fully searched record, and the completion callback classifies them, fills
 * the protein chooser and draws the text and the chart. The unit button, protein chooser, chart
 * check boxes and mass range boxes all redraw from the stored result_ and never search again. Copy
 * and print pick the chart picture or the text report by whether the chart tab is current.
 */
#include "ms/ui/multi_search_window.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGraphicsSimpleTextItem>
#include <QPointer>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ui/base_seq_window.h"
#include "ms/mass_search_session.h"
#include "ms/ui/mass_search_form.h"
#include "ms/ui/printed_lines.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_device.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// Tab index of the chart, which is added after the five text pages at indices 0 to 4.
constexpr int kChartPage = 5;
// Maps a text tab index to the page kind that MultiCopyPage takes; it has only five entries, so it
// is indexed only when the current tab is not kChartPage.
constexpr MultiPage kPageOf[5] = {MultiPage::Total, MultiPage::Unique, MultiPage::Common, MultiPage::Individual,
                                  MultiPage::Info};

// Splits on '\n' only, keeping the empty line between two newlines, while a trailing newline adds
// no empty last line; "a\n\nb\n" gives {"a", "", "b"}. A '\r' stays in its piece.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Each newline found pushes the text from start up to it, then start moves just past it.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The text after the last newline, if any.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

// Only children of the router that cast to tBaseSeq and report themselves as sequence windows are
// taken, in child order. Each gets a new shared const record built from the window's record, which
// the search uses from then on.
std::vector<MultiSearchInput> OpenSequenceInputs() {
    std::vector<MultiSearchInput> inputs;
    for (QWidget* widget : qt::router().children()) {
        auto* window = qobject_cast<tBaseSeq*>(widget);
        if (!window || !window->isSequenceWindow()) continue;
        inputs.push_back({window->record().name, std::make_shared<const SequenceRecord>(window->record())});
    }
    return inputs;
}

// build must come before startSearch, because the job's callbacks write to status_, progress_ and
// chooser_.
TMultiSrc::TMultiSrc(const MassSearchRequest& request, std::vector<MultiSearchInput> inputs, QWidget* parent)
    : QDialog(parent), request_(request), inputs_(std::move(inputs)) {
    setWindowTitle(QStringLiteral("Multi mass search"));
    setModal(true);
    build();
    startSearch();
}

// The job is stopped first, because both its worker and its completion callback capture this and
// use the members.
TMultiSrc::~TMultiSrc() { search_.stop(); }

// The tab order here is the index order of texts_ and kPageOf. Text pages use the system fixed
// font with no wrapping, so column-aligned listings keep their columns.
void TMultiSrc::build() {
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const char* names[5] = {"Total list", "Unique", "Common", "Individual", "Info"};
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget(pages_);
        auto* pageLayout = new QVBoxLayout(page);
        // Tab 3 is the Individual page, the only one with a protein chooser.
        if (i == 3) {
            pageLayout->addWidget(new QLabel(QStringLiteral("Select individual protein from list"), page));
            chooser_ = new QComboBox(page);
            // Choosing another protein rebuilds every text page through relist, not only the
            // Individual one.
            connect(chooser_, &QComboBox::currentIndexChanged, this, [this] { relist(); });
            pageLayout->addWidget(chooser_);
        }
        texts_[i] = new QPlainTextEdit(page);
        texts_[i]->setReadOnly(true);
        texts_[i]->setFont(fixed);
        texts_[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        pageLayout->addWidget(texts_[i]);
        pages_->addTab(page, QString::fromLatin1(names[i]));
    }

    auto* chartPage = new QWidget(pages_);
    auto* chartLayout = new QVBoxLayout(chartPage);
    // The legend is hidden; the two marker colours tell unique hits from common ones.
    chart_ = new QChart;
    chart_->legend()->setVisible(false);
    view_ = new QChartView(chart_, chartPage);
    view_->setRenderHint(QPainter::Antialiasing);
    chartLayout->addWidget(view_, 1);
    auto* chartBar = new QHBoxLayout;
    bestFit_ = new QCheckBox(QStringLiteral("&Best fit"), chartPage);
    bestFit_->setChecked(true);
    labels_ = new QCheckBox(QStringLiteral("Labels"), chartPage);
    labels_->setToolTip(QStringLiteral("Marks with their mass and deviation, or no labels"));
    // Both bounds take whole masses from 0 to 100000, starting at 500 to 4000; each change redraws
    // the chart.
    low_ = new QDoubleSpinBox(chartPage);
    high_ = new QDoubleSpinBox(chartPage);
    for (QDoubleSpinBox* box : {low_, high_}) {
        box->setRange(0, 100000);
        box->setDecimals(0);
    }
    low_->setValue(500);
    high_->setValue(4000);
    auto* copyChart = new QPushButton(QStringLiteral("Copy chart"), chartPage);
    connect(copyChart, &QPushButton::clicked, this, [this] { qt::copyPicture(chartPicture()); });
    // The point labels are loose graphics items, so they have to be placed again whenever the plot
    // area moves or resizes.
    connect(chart_, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
    for (QCheckBox* box : {bestFit_, labels_}) connect(box, &QCheckBox::toggled, this, [this] { redrawChart(); });
    for (QDoubleSpinBox* box : {low_, high_})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { redrawChart(); });
    chartBar->addWidget(bestFit_);
    chartBar->addWidget(labels_);
    chartBar->addWidget(new QLabel(QStringLiteral("Mass from"), chartPage));
    chartBar->addWidget(low_);
    chartBar->addWidget(new QLabel(QStringLiteral("to"), chartPage));
    chartBar->addWidget(high_);
    chartBar->addWidget(copyChart);
    fitLabel_ = new QLabel(chartPage);
    chartBar->addWidget(fitLabel_, 1);
    chartLayout->addLayout(chartBar);
    pages_->addTab(chartPage, QStringLiteral("Chart"));
    layout->addWidget(pages_, 1);

    auto* bar = new QHBoxLayout;
    // Checked means ppm, which is also the starting unit; unit() reads only this check state.
    unit_ = new QPushButton(QStringLiteral("as ppm"), this);
    unit_->setCheckable(true);
    unit_->setChecked(true);
    // Switching the unit redraws the pages and the chart from result_ without searching again.
    connect(unit_, &QPushButton::toggled, this, [this](bool ppm) {
        unit_->setText(ppm ? QStringLiteral("as ppm") : QStringLiteral("as Da."));
        relist();
        redrawChart();
    });
    auto* copyPage = new QPushButton(QStringLiteral("Copy page"), this);
    connect(copyPage, &QPushButton::clicked, this, [this] { this->copyPage(); });
    auto* copyAll = new QPushButton(QStringLiteral("Copy all"), this);
    connect(copyAll, &QPushButton::clicked, this, [this] { this->copyAll(); });
    auto* print = new QPushButton(QStringLiteral("Print mass search"), this);
    connect(print, &QPushButton::clicked, this, [this] { printSearch(); });
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    status_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelSearch(); });
    for (QWidget* w : std::initializer_list<QWidget*>{unit_, copyPage, copyAll, print, exit}) bar->addWidget(w);
    bar->addWidget(status_, 1);
    bar->addWidget(progress_);
    bar->addWidget(cancel_);
    layout->addLayout(bar);
    resize(820, 560);
}

// The progress range is at least 0 to 1, so an empty input list does not give a 0 to 0 range,
// which QProgressBar shows as a busy indicator.
void TMultiSrc::startSearch() {
    const MassSearchEnvironment environment = programEnvironment(request_);
    const int n = static_cast<int>(inputs_.size());
    progress_->setRange(0, std::max(1, n));
    progress_->setValue(0);
    // The single searches run on the records copied when the window opened: the sequence windows may change or
    // close meanwhile, and their own result windows are left as the user has them.
    search_.start(
        [this, environment, request = request_, inputs = inputs_, n](const qt::JobControl& control) {
            std::vector<MultiProtein> proteins;
            // Cancelling is checked only between records here; within a record, the progress
            // callback below takes over.
            for (int k = 0; k < n && !control.cancelled(); ++k) {
                // Widget updates go through control.post instead of being made from the worker.
                // With 3 inputs, the second record shows "protein 2 of 3" with the bar at 1.
                control.post([this, k, n] {
                    status_->setText(QStringLiteral("protein %1 of %2").arg(k + 1).arg(n));
                    progress_->setValue(k);
                });
                const MassSearchSession session = MassSearchSession::ForRecord(*inputs[k].record, environment,
                                                                              request.enzyme);
                // Returns false once cancelled so the session can stop partway; the two counts are
                // ignored.
                auto progress = [&control](int, int) { return !control.cancelled(); };
                const auto results = session.run(request, environment.modifications.get(), progress);
                // A record whose search was cut short is dropped rather than kept with partial
                // hits, so proteins holds only complete searches, each tagged with its input index
                // k.
                if (control.cancelled()) break;
                proteins.push_back(MultiProteinFromResults(k, inputs[k].name, session.engine()->residues(), results,
                                                           environment.modifications.get()));
            }
            return proteins;
        },
        [this, n](std::vector<MultiProtein> proteins) {
            // Cancelling is inferred from having fewer proteins than inputs; with 2 of 5 done the
            // status reads "Search cancelled: 2 of 5 proteins". With no inputs, 0 < 0 is false, so
            // it counts as finished.
            cancelled_ = static_cast<int>(proteins.size()) < n;
            std::vector<double> masses;
            // The request's peak masses, in entry order, go to the classifier with the proteins.
            for (const Peak& peak : request_.entries) masses.push_back(peak.mass);
            result_ = ClassifyMultiSearch(std::move(masses), std::move(proteins));
            progress_->setVisible(false);
            cancel_->setVisible(false);
            status_->setText(cancelled_ ? QStringLiteral("Search cancelled: %1 of %2 proteins")
                                              .arg(result_.proteins.size())
                                              .arg(n)
                                        : QString());
            // Signals are blocked while the chooser is refilled, so clearing and adding do not
            // call relist on a half-filled list; relist runs once after it.
            chooser_->blockSignals(true);
            chooser_->clear();
            for (const MultiProtein& p : result_.proteins)
                chooser_->addItem(qt::fromCp1252(p.letter + " " + p.name));
            chooser_->blockSignals(false);
            relist();
            redrawChart();
            // Emitted only after the pages and the chart show the new result.
            emit searchFinished();
        });
}

// Spins the event loop in slices of up to 20 ms until the job stops or the time is up, so posted
// progress and the completion callback can run. A final processEvents flushes what is still
// queued. It returns true when no search is running.
bool TMultiSrc::waitForSearch(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (search_.running() && timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    return !search_.running();
}

void TMultiSrc::cancelSearch() { search_.cancel(); }

MultiUnit TMultiSrc::unit() const { return unit_->isChecked() ? MultiUnit::Ppm : MultiUnit::Da; }

void TMultiSrc::setUnitPpm(bool ppm) { unit_->setChecked(ppm); }

// Shows the Individual tab, then selects the protein; a change of index redraws the pages through
// the chooser's signal.
void TMultiSrc::chooseProtein(int index) {
    pages_->setCurrentIndex(3);
    chooser_->setCurrentIndex(index);
}

// Rebuilds all five text pages from result_ in the current unit; with an empty chooser the
// Individual page gets index -1.
void TMultiSrc::relist() {
    const MultiUnit u = unit();
    texts_[0]->setPlainText(qt::fromCp1252(MultiTotalPage(result_, u)));
    texts_[1]->setPlainText(qt::fromCp1252(MultiUniquePage(result_, u)));
    texts_[2]->setPlainText(qt::fromCp1252(MultiCommonPage(result_, u)));
    texts_[3]->setPlainText(qt::fromCp1252(MultiIndividualPage(result_, chooser_->currentIndex(), u)));
    texts_[4]->setPlainText(qt::fromCp1252(MultiInfoPage(result_)));
}

// Every call removes all series and axes and rebuilds them from result_.points, which the
// completion callback, unit changes and chart controls all rely on.
void TMultiSrc::redrawChart() {
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes()) chart_->removeAxis(axis);
    // The points hold difference / mass x 100,000; in ppm they are ten times that.
    const double scale = unit() == MultiUnit::Ppm ? 10.0 : 1.0;
    auto* unique = new QScatterSeries;
    unique->setName(QStringLiteral("Unique"));
    unique->setColor(QColor(0, 90, 200));
    auto* common = new QScatterSeries;
    common->setName(QStringLiteral("Common"));
    common->setColor(QColor(220, 60, 30));
    for (auto* series : {unique, common}) series->setMarkerSize(8);
    // Each point goes to one of the two scatter series by its common flag.
    for (const MultiChartPoint& p : result_.points) (p.common ? common : unique)->append(p.x, p.y * scale);
    chart_->addSeries(unique);
    chart_->addSeries(common);
    auto* x = new QValueAxis;
    // The upper bound is kept at least one above the lower, so 4000 to 3000 draws 4000 to 4001
    // instead of an inverted axis.
    x->setRange(low_->value(), std::max(low_->value() + 1, high_->value()));
    x->setTitleText(QStringLiteral("Mass"));
    auto* y = new QValueAxis;
    // The same window of deviations in either unit: ±200 in x 100,000 units is ±2000 ppm after
    // scaling.
    y->setRange(-200 * scale, 200 * scale);
    y->setTitleText(unit() == MultiUnit::Ppm ? QStringLiteral("ppm") : QStringLiteral("Deviation (x 100,000)"));
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    qt::FollowPalette(chart_, palette());
    for (auto* series : {unique, common}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // The fit is drawn as a straight line across the visible mass range. With slope 0.01,
    // intercept -5 and range 500 to 4000 it runs from 0 to 35, or from 0 to 350 in ppm.
    if (result_.hasFit && bestFit_->isChecked()) {
        auto* line = new QLineSeries;
        for (double m : {x->min(), x->max()}) line->append(m, (result_.fit.slope * m + result_.fit.intercept) * scale);
        chart_->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    fitLabel_->setText(qt::fromCp1252(MultiFitText(result_)));
    // The old labels are deleted by hand, since removing the series leaves them on the chart. New
    // ones are made one per point, in point order, which placeLabels relies on to pair them.
    for (QGraphicsSimpleTextItem* label : pointLabels_) delete label;
    pointLabels_.clear();
    if (labels_->isChecked()) {
        for (const MultiChartPoint& p : result_.points) {
            auto* label = new QGraphicsSimpleTextItem(qt::fromCp1252(p.label), chart_);
            label->setBrush(palette().color(QPalette::Text));
            label->setZValue(10);
            pointLabels_.push_back(label);
        }
    }
    placeLabels();
}

// Maps each point through the first series; the scatter and fit series are all attached to the
// same two axes, so any of them gives the same position. A label outside the plot area is hidden,
// and each sits 6 px right of its mark, centred on it vertically.
void TMultiSrc::placeLabels() {
    if (pointLabels_.empty() || chart_->series().isEmpty()) return;
    QAbstractSeries* series = chart_->series().front();
    const double scale = unit() == MultiUnit::Ppm ? 10.0 : 1.0;
    const QRectF plot = chart_->plotArea();
    // Bounded by both sizes, so a label list out of step with the points cannot index past either
    // one.
    for (size_t k = 0; k < pointLabels_.size() && k < result_.points.size(); ++k) {
        const MultiChartPoint& p = result_.points[k];
        const QPointF at = chart_->mapToPosition(QPointF(p.x, p.y * scale), series);
        QGraphicsSimpleTextItem* label = pointLabels_[k];
        label->setVisible(plot.contains(at));
        label->setPos(at + QPointF(6, -label->boundingRect().height() / 2));
    }
}

QStringList TMultiSrc::pointLabels() const {
    QStringList texts;
    for (const QGraphicsSimpleTextItem* label : pointLabels_) texts << label->text();
    return texts;
}

// The painter holds a QPointer, so it draws nothing if the view is gone by the time the picture is
// painted; the size is the viewport's at the moment of the call.
qt::PictureSource TMultiSrc::chartPicture() const {
    QPointer<QChartView> view = view_;
    return {[view](QPainter& painter, const QRect& area) {
                if (view) view->render(&painter, QRectF(area), view->viewport()->rect());
            },
            view_->viewport()->size(), QStringLiteral("Multi mass search chart")};
}

// The chart tab copies the picture; any other tab copies that page's text, with the chooser's
// index for the Individual page. The message shows in both cases.
void TMultiSrc::copyPage() {
    const int page = pages_->currentIndex();
    if (page == kChartPage) {
        qt::copyPicture(chartPicture());
    } else {
        QApplication::clipboard()->setText(
            qt::fromCp1252(MultiCopyPage(result_, kPageOf[page], chooser_->currentIndex(), unit())));
    }
    messages().showTransient("Data copied to clipboard", 20);
}

void TMultiSrc::copyAll() {
    QApplication::clipboard()->setText(qt::fromCp1252(MultiCopyAll(result_, unit())));
    messages().showTransient("Data copied to clipboard", 20);
}

std::string TMultiSrc::printName() const {
    return pages_->currentIndex() == kChartPage ? "multi search graph" : "Print multiple search report";
}

qt::PrintBody TMultiSrc::printBody() const {
    if (pages_->currentIndex() == kChartPage) {
        // The chart draws itself onto the page, so the printer gets vectors at its own resolution; a window
        // closed while the abort box is up leaves the heading and the fit.
        QPointer<QChartView> view = view_;
        return [view, fit = MultiFitText(result_)](PrintPage& page, bool) {
            PrintHeader(page, "KORVA - multi search graph");
            PrintLine(page, fit, page.heightXy, 0);
            // The chart itself is drawn only on a Qt print device; any other device gets just the
            // heading and the fit line.
            auto* device = dynamic_cast<qt::QtPrintDevice*>(page.device);
            if (!device || !view) return;
            const QRect area = view->viewport()->rect();
            const int top = page.y + page.heightXy;
            // The room is the page width less twice the left margin, and the height below the fit
            // line less twice the top margin; a width of 4800 with a left margin of 300 leaves
            // 4200.
            const QSize room(device->pageWidth() - 2 * page.left, device->pageHeight() - top - 2 * page.top);
            if (area.isEmpty() || room.width() <= 0 || room.height() <= 0) return;
            // The viewport is scaled into the room, keeping its aspect: 800 x 400 into 4200 x 5000
            // becomes 4200 x 2100.
            view->render(&device->painter(), QRectF(QPointF(page.left, top), QSizeF(area.size().scaled(room, Qt::KeepAspectRatio))),
                         area);
        };
    }
    // The report's first line becomes the print title and the rest its body; an empty report gives
    // an empty title and no lines.
    std::vector<std::string> lines = splitLines(MultiReportText(result_, reportOptions_, unit()));
    const std::string title = lines.empty() ? std::string() : lines.front();
    if (!lines.empty()) lines.erase(lines.begin());
    return PrintedLinesBody(title, lines, reportOptions_.printPoints);
}

// The dialog starts from reportOptions_ and writes back only on OK, so cancelling keeps the
// earlier choices. The print size is limited to 6 to 14 pt.
bool TMultiSrc::askReportOptions() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Print multiple search report"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* info = new QCheckBox(QStringLiteral("Include protein/search info"), &dialog);
    auto* total = new QCheckBox(QStringLiteral("Total list"), &dialog);
    auto* uniqueCommon = new QCheckBox(QStringLiteral("Unique/common list"), &dialog);
    info->setChecked(reportOptions_.info);
    total->setChecked(reportOptions_.total);
    uniqueCommon->setChecked(reportOptions_.uniqueCommon);
    auto* comment = new QLineEdit(qt::fromCp1252(reportOptions_.comment), &dialog);
    auto* size = new QSpinBox(&dialog);
    size->setObjectName(QStringLiteral("printSize"));
    size->setRange(6, 14);
    size->setSuffix(QStringLiteral(" pt"));
    size->setValue(reportOptions_.printPoints);
    for (QWidget* w : std::initializer_list<QWidget*>{info, total, uniqueCommon}) layout->addWidget(w);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("Print size"), &dialog));
    sizeRow->addWidget(size);
    sizeRow->addStretch(1);
    layout->addLayout(sizeRow);
    layout->addWidget(new QLabel(QStringLiteral("Comment"), &dialog));
    layout->addWidget(comment);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    if (qt::runModal(dialog) != QDialog::Accepted) return false;
    // Aggregate order sets the fields by position: info, total, uniqueCommon, comment, then print
    // size.
    reportOptions_ = {info->isChecked(), total->isChecked(), uniqueCommon->isChecked(), qt::toCp1252(comment->text()),
                      size->value()};
    return true;
}

void TMultiSrc::printSearch() {
    // The chart prints without asking; on a text tab, cancelling the options dialog prints
    // nothing.
    if (pages_->currentIndex() != kChartPage && !askReportOptions()) return;
    qt::printWithOptions(this, printName(), printBody());
}

bool TMultiSrc::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    // Uses the stored reportOptions_ with no dialog, and the same name and body as printSearch
    // would on the current tab.
    return qt::printToPdf(printer, path, printName(), printBody(), false);
}

void RunMultiMassSearch(const MassSearchRequest& request, QWidget* parent) {
    // The search starts in the constructor, so it is already running when the modal loop begins.
    TMultiSrc window(request, OpenSequenceInputs(), parent);
    qt::runModal(window);
}

}  // namespace korva
