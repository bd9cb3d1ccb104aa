/*
 * The "MSMS Graph" window draws one stick chart from the simulated fragment series and, when given
 * one, a measured spectrum. setFragments stores the simulated series, while setMeasuredSpectrum
 * and openPeakList store the measured m/z and intensity arrays. Each of these, and each edit of
 * the tolerance field, calls redraw, which rebuilds every series of the chart from those stored
 * vectors and matches the measured peaks again. Printing and PDF output both use printBody, and a
 * scoped guard turns the shared printer to landscape only for the length of the job.
 */
#include "ms/ui/msms_graph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/message_sink.h"
#include "platform/print_page.h"
#include "platform/qt/print_device.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// The series colours of chart windows: N-terminal ions in blues and greens, C-terminal in reds.
const QColor kSeriesColours[kSpectrumSeries] = {QColor(0, 128, 0), QColor(0, 0, 200), QColor(0, 128, 128),
                                                QColor(200, 0, 0), QColor(160, 0, 160), QColor(200, 100, 0)};
// The tallest simulated stick is scaled to this height. For example, a tallest stick of 250 gives
// a scale of 40.
constexpr double kFullScale = 10000;
constexpr const char* kGraphPrintName = "MSMS Graph";

}  // namespace

// Copy and Reset zoom call the chart directly, and the others call members of this window.
// Finishing an edit in the tolerance field redraws the chart, so the peak labels always follow the
// current text.
TmsmsGraph::TmsmsGraph(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("MSMS Graph"));
    chart_ = new qt::StickChart(this);
    chart_->setTitles(QStringLiteral("Simulated ms/ms mass spectrum"), QStringLiteral("m/z"), QStringLiteral("Abundance"));
    panel_ = new QLabel(QStringLiteral("No peak file"), this);
    tolerance_ = new QLineEdit(QStringLiteral("0.5 Da"), this);
    tolerance_->setToolTip(QStringLiteral("Measured peaks this close to an ion (ppm or Da) carry its label"));
    tolerance_->setMaximumWidth(90);
    auto* open = new QPushButton(QStringLiteral("Open peak list"), this);
    auto* save = new QPushButton(QStringLiteral("Save to disk"), this);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    auto* reset = new QPushButton(QStringLiteral("Reset zoom"), this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    connect(print, &QPushButton::clicked, this, &TmsmsGraph::print);
    connect(open, &QPushButton::clicked, this, &TmsmsGraph::openPeakList);
    connect(save, &QPushButton::clicked, this, &TmsmsGraph::saveToDisk);
    connect(copy, &QPushButton::clicked, chart_, &qt::StickChart::copyPicture);
    connect(reset, &QPushButton::clicked, chart_, &qt::StickChart::resetZoom);
    connect(tolerance_, &QLineEdit::editingFinished, this, &TmsmsGraph::redraw);
    auto* row = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{open, save, copy, reset, print}) row->addWidget(w);
    row->addWidget(new QLabel(QStringLiteral("Tolerance:"), this));
    row->addWidget(tolerance_);
    row->addWidget(panel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(chart_, 1);
    resize(820, 520);
}

// Text that cannot be parsed falls back to 0.5 Da, which matches the field's initial text. The
// parse error is dropped, so no message is shown.
Tolerance TmsmsGraph::tolerance() const {
    std::string error;
    if (auto t = ParseTolerance(qt::toCp1252(tolerance_->text()), &error)) return *t;
    return {Tolerance::Unit::Da, 0.5};
}

void TmsmsGraph::setFragments(const FragmentIons& fragments, const IonTable& ions, int highestCharge) {
    sticks_ = SimulatedSpectrum(fragments, ions, highestCharge);
    redraw();
}

void TmsmsGraph::setMeasuredSpectrum(const std::vector<double>& mz, const std::vector<double>& intensity,
                                     const QString& name) {
    mz_ = mz;
    intensity_ = intensity;
    panel_->setText(name.isEmpty() ? QStringLiteral("No peak file") : name);
    redraw();
}

// The chart is cleared first, so each call rebuilds it completely. The measured series, in grey
// and named after the panel text, is added before the simulated series, which keep the order of
// sticks_. Colours repeat every kSpectrumSeries series.
void TmsmsGraph::redraw() {
    chart_->clearSeries();
    // Simulated sticks share the measured scale so that the two can be compared by eye.
    double top = 0;
    for (const StickSeries& s : sticks_)
        for (const Stick& stick : s.sticks) top = std::max(top, stick.height);
    // When no stick has a positive height, including when there are no sticks, the scale stays 1
    // and no division by zero happens.
    const double scale = top > 0 ? kFullScale / top : 1;
    if (!mz_.empty()) {
        // The matches are recomputed on every redraw, so measuredPeaks() always reflects the
        // tolerance used for the last drawing.
        measured_ = MatchMeasuredPeaks(mz_, intensity_, sticks_, tolerance());
        std::vector<qt::ChartStick> peaks;
        for (const MeasuredPeak& p : measured_) peaks.push_back({p.mz, p.intensity, qt::fromCp1252(p.label)});
        chart_->addSeries(panel_->text(), QColor(110, 110, 110), peaks);
    } else {
        // Without a measured spectrum, old matches would otherwise outlive the arrays they came
        // from.
        measured_.clear();
    }
    for (size_t k = 0; k < sticks_.size(); ++k) {
        std::vector<qt::ChartStick> sticks;
        // With a measured spectrum the labels go to the peaks that matched; the simulated sticks stay bare.
        for (const Stick& s : sticks_[k].sticks)
            sticks.push_back({s.mz, s.height * scale * (mz_.empty() ? 1.0 : 0.5), mz_.empty() ? qt::fromCp1252(s.label) : QString()});
        chart_->addSeries(qt::fromCp1252(sticks_[k].name), kSeriesColours[k % kSpectrumSeries], sticks);
    }
}

void TmsmsGraph::openPeakList() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Open peak list");
    request.filters = {QStringLiteral("Spectra and peak lists (*.mgf *.mzML *.mzXML *.gz *.txt *.pkl *.dta *.csv *.xml)"),
                       QStringLiteral("All files (*)")};
    const auto answer = qt::askUser(this, request);
    // A cancelled dialog leaves the chart unchanged.
    if (!answer) return;
    std::vector<double> mz, intensity;
    std::string error;
    if (!LoadMeasuredSpectrum(qt::toCp1252(answer->path), mz, intensity, error)) {
        // A failed load with an empty error message returns without any message.
        if (!error.empty()) showError(error);
        return;
    }
    // The panel shows only the part of the path after the last '/'.
    setMeasuredSpectrum(mz, intensity, answer->path.section(QLatin1Char('/'), -1));
}

// A path ending in ".svg", in any letter case, gives SVG. Every other path gives PNG, whatever its
// extension.
bool TmsmsGraph::savePicture(const QString& path) {
    return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? chart_->saveSvg(path) : chart_->savePng(path);
}

qt::PrintBody TmsmsGraph::printBody() const {
    // The chart is drawn by the chart itself onto the page, so the printer gets vectors at its own resolution.
    // The abort box lets events run meanwhile: a window closed by then leaves the heading alone on the page.
    QPointer<qt::StickChart> chart = chart_;
    // The lambda captures only the guarded chart pointer, not the window, and it ignores its bool
    // argument. Devices other than QtPrintDevice get the heading only.
    return [chart](PrintPage& page, bool) {
        PrintHeader(page, "Simulated ms/ms mass spectrum");
        auto* device = dynamic_cast<qt::QtPrintDevice*>(page.device);
        if (!device || !chart) return;
        const QRect area = chart->viewport()->rect();
        const int top = page.y + page.heightXy;
        // The room is the page width less the left margin on both sides, and the height below the
        // heading less twice the top margin.
        const QSize room(device->pageWidth() - 2 * page.left, device->pageHeight() - top - 2 * page.top);
        if (area.isEmpty() || room.width() <= 0 || room.height() <= 0) return;
        // For example, an 800x400 viewport fitted into a 1000x800 room becomes 1000x500.
        const QSize fitted = area.size().scaled(room, Qt::KeepAspectRatio);
        chart->render(&device->painter(), QRectF(QPointF(page.left, top), QSizeF(fitted)), area);
    };
}

namespace {

// A spectrum is wider than high: landscape for its job, the shared printer as it was for the next window's.
class LandscapeJob {
public:
    // The orientation is saved before it is changed, and the destructor puts it back, so every
    // return path of the job restores it.
    LandscapeJob() : previous_(qt::currentPrinter().pageLayout().orientation()) {
        qt::currentPrinter().setPageOrientation(QPageLayout::Landscape);
    }
    ~LandscapeJob() { qt::currentPrinter().setPageOrientation(previous_); }

private:
    QPageLayout::Orientation previous_;
};

}  // namespace

bool TmsmsGraph::printToPdf(const QString& path) {
    // Declared first, the guard outlives the whole print call, so the page setup stays landscape
    // until the job has returned.
    LandscapeJob landscape;
    return qt::printToPdf(qt::currentPrinter(), path, kGraphPrintName, printBody(), true);
}

void TmsmsGraph::print() {
    LandscapeJob landscape;
    qt::printWithOptions(this, kGraphPrintName, printBody());
}

void TmsmsGraph::saveToDisk() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save to disk");
    request.filters = {QStringLiteral("PNG picture (*.png)"), QStringLiteral("SVG picture (*.svg)")};
    const auto answer = qt::askUser(this, request);
    if (!answer) return;
    QString path = answer->path;
    // A missing extension is taken from the chosen filter. For example, "plot" with the SVG filter
    // (index 1) becomes "plot.svg". A name that already ends in .png or .svg keeps its extension
    // whichever filter was picked.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) && !path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        path += answer->filterIndex == 1 ? QStringLiteral(".svg") : QStringLiteral(".png");
    if (!savePicture(path)) showError("Cannot write " + qt::toCp1252(path));
}

}  // namespace korva
