#include "ms/ui/simulated_spectrum_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPointer>
#include <QPrinter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <memory>

#include "digest/parent_peptides.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/print_page.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_device.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/peak_file.h"

namespace korva {

namespace {

constexpr const char* kPrintName = "Simulated peptide mass spectrum";
const QColor kTheoreticalColour(30, 90, 200);
const QColor kMeasuredColour(200, 40, 40);

QString mzText(double value) { return QString::fromStdString(formatFixed(value, 4)); }

// A spectrum is wider than high: landscape for its job, the shared printer as it was for the next window's.
class LandscapeJob {
public:
    LandscapeJob() : previous_(qt::currentPrinter().pageLayout().orientation()) {
        qt::currentPrinter().setPageOrientation(QPageLayout::Landscape);
    }
    ~LandscapeJob() { qt::currentPrinter().setPageOrientation(previous_); }

private:
    QPageLayout::Orientation previous_;
};

}  // namespace

TmsSpecForm::TmsSpecForm(QWidget* parent) : tBaseSeq(Source::Parent, parent), environment_(GlobalSpectrumEnvironment()) {
    if (const std::vector<PeptideRecord>* peptides = ParentPeptides()) peptides_ = *peptides;
    build();
}

TmsSpecForm::TmsSpecForm(std::vector<PeptideRecord> peptides, const SpectrumEnvironment& environment, QWidget* parent)
    : tBaseSeq(Source::Parent, parent), peptides_(std::move(peptides)), environment_(environment) {
    build();
}

void TmsSpecForm::build() {
    setWindowTitle(qt::fromCp1252(SpectrumCaption()));
    PeptideList list;
    list.peptides = peptides_;
    theoretical_ = TheoreticalPeaks(list, environment_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tools = new QToolBar(this);
    const auto add = [&](const QString& text, auto slot) {
        QAction* action = tools->addAction(text);
        connect(action, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("Load peak table"), [this] { openPeakList(); });
    add(QStringLiteral("Full scale"), [this] { fullScale(); });
    add(QStringLiteral("Save to disk"), [this] { saveToDisk(); });
    add(QStringLiteral("Copy"), [this] { copyPicture(); });
    add(QStringLiteral("Copy table"), [this] { copyTable(); });
    add(QStringLiteral("Print"), [this] { print(); });
    add(QStringLiteral("Close"), [this] { closeWindow(); });
    layout->addWidget(tools);

    auto* row = new QHBoxLayout;
    chart_ = new qt::StickChart(this);
    chart_->setMinimumSize(420, 260);
    row->addWidget(chart_, 3);
    auto* side = new QVBoxLayout;
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("matchSummary"));
    side->addWidget(summary_);
    table_ = new QTableWidget(this);
    table_->setColumnCount(6);
    table_->setHorizontalHeaderLabels({QStringLiteral("Measured"), QStringLiteral("Theoretical"),
                                       QStringLiteral("Difference"), QStringLiteral("Peptide"), QStringLiteral("Start"),
                                       QStringLiteral("End")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    side->addWidget(table_, 1);
    row->addLayout(side, 2);
    layout->addLayout(row, 1);
    info_ = new QLabel(QStringLiteral("No peak file"), this);
    info_->setObjectName(QStringLiteral("infoPanel"));
    layout->addWidget(info_);
    resize(980, 520);
    redraw();
}

void TmsSpecForm::redraw() {
    rows_ = MergePeaks(measured_, theoretical_);
    chart_->clearSeries();
    if (bars_) {
        chart_->chart()->removeSeries(bars_);
        delete bars_;
        bars_ = nullptr;
    }
    chart_->setTitles(QString(), QStringLiteral("m/z"), QStringLiteral("Abundance"));
    const double height = TheoreticalHeight(0, kSpectrumHighAbundance);
    std::vector<qt::ChartStick> sticks;
    sticks.reserve(theoretical_.size());
    for (size_t i = 0; i < theoretical_.size(); ++i)
        sticks.push_back({theoretical_[i].mz, height, QString::number(i + 1)});
    chart_->addSeries(QStringLiteral("Theoretical"), kTheoreticalColour, sticks);
    std::vector<qt::ChartStick> peaks;
    for (const SpectrumPeak& peak : measured_) peaks.push_back({peak.mz, peak.height, QString()});
    if (!peaks.empty()) chart_->addSeries(QStringLiteral("Experimental"), kMeasuredColour, peaks);
    // The matching window of each stick: a bar across it at a third of its height, as wide as the window.
    if (!theoretical_.empty()) {
        auto* bars = bars_ = new QLineSeries;
        bars->setName(QStringLiteral("Window"));
        bars->setColor(kTheoreticalColour);
        for (const SpectrumPeak& peak : theoretical_) {
            bars->append(peak.mz - peak.width, 0);
            bars->append(peak.mz - peak.width, height / 3);
            bars->append(peak.mz + peak.width, height / 3);
            bars->append(peak.mz + peak.width, 0);
        }
        chart_->chart()->addSeries(bars);
        bars->attachAxis(chart_->xAxis());
        bars->attachAxis(chart_->yAxis());
        for (QLegendMarker* marker : chart_->chart()->legend()->markers(bars)) marker->setVisible(false);
    }
    // The range the window opens with, widened to any stick outside it.
    double low = kSpectrumLowMz, high = kSpectrumHighMz;
    for (const auto* list : {&theoretical_, &measured_})
        if (!list->empty()) {
            low = std::min(low, list->front().mz - 10);
            high = std::max(high, list->back().mz + 10);
        }
    chart_->zoomTo(std::max(1.0, low), high);

    table_->setRowCount(static_cast<int>(rows_.size()));
    for (size_t r = 0; r < rows_.size(); ++r) {
        const MergeRow& merged = rows_[r];
        QStringList cells(6);
        if (merged.measured) cells[0] = mzText(measured_[*merged.measured].mz);
        if (merged.theoretical) {
            const SpectrumPeak& stick = theoretical_[*merged.theoretical];
            const PeptideRecord& peptide = peptides_[static_cast<size_t>(stick.source)];
            cells[1] = mzText(stick.mz);
            cells[3] = QString::number(peptide.number);
            cells[4] = QString::number(peptide.start);
            cells[5] = QString::number(peptide.end);
        }
        if (merged.measured && merged.theoretical)
            cells[2] = mzText(measured_[*merged.measured].mz - theoretical_[*merged.theoretical].mz);
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(static_cast<int>(r), c, item);
        }
    }
    summary_->setText(measured_.empty() ? QStringLiteral("%1 theoretical peaks, no peak list").arg(theoretical_.size())
                                        : qt::fromCp1252(MatchSummary(rows_, theoretical_.size())));
}

void TmsSpecForm::openPeakList() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Load peak table");
    request.filters = {QStringLiteral("Peak list (*.pks *.pkm *.lst)"), QStringLiteral("PS peak list (*.pkm)"),
                       QStringLiteral("Peak list with intensities (*.lst)"),
                       QStringLiteral("Spectrum files (*.mgf *.mzML *.mzXML *.gz)"), QStringLiteral("All files (*)")};
    if (const auto answer = qt::askUser(this, request)) loadPeakFile(answer->path);
}

bool TmsSpecForm::loadPeakFile(const QString& path) {
    const std::string file = qt::toCp1252(path);
    const QString name = path.section(QLatin1Char('/'), -1);
    PeakInput input;
    if (!input.open(file)) {
        showError(input.error());
        return false;
    }
    switch (input.type()) {
        case PeakFileType::PlainText:
        case PeakFileType::Binary:
            showError(qt::toCp1252(name) + ": " + std::string(kFileTypeNotRecognisedMessage) +
                      ": not a peak list with intensities");
            return false;
        case PeakFileType::PeptideList:
        case PeakFileType::TofCatalogue:
            showError(qt::toCp1252(name) + ": a " + std::string(PeakFileTypeName(input.type())) +
                      " holds no intensities");
            return false;
        default: break;
    }
    SpectrumChoice choice;
    if (IsSpectrumType(input.type())) {
        SpectrumFile spectra;
        if (!input.openSpectra(spectra)) {
            showError(qt::toCp1252(name) + ": no spectrum could be read");
            return false;
        }
        long long number = 1;
        if (const long long count = spectra.count(); count > 1) {
            qt::DialogRequest request;
            request.kind = qt::DialogRequest::Kind::Text;
            request.title = QStringLiteral("Load peak table");
            request.label = QStringLiteral("Spectrum (1 to %1):").arg(count);
            request.text = QStringLiteral("1");
            const auto answer = qt::askUser(this, request);
            if (!answer) return false;
            bool ok = false;
            number = answer->text.trimmed().toLongLong(&ok);
            if (!ok || number < 1 || number > count) {
                showError("Spectrum " + qt::toCp1252(answer->text.trimmed()) + " is not one of 1 to " +
                          std::to_string(count));
                return false;
            }
        }
        choice = {SpectrumChoice::By::Position, number};
    }
    auto list = std::make_unique<PeakList>();
    input.read(*list, true, choice);   // its own problems are told through the message sink
    std::vector<SpectrumPeak> peaks = MeasuredPeaks(*list);
    if (peaks.empty()) {
        showError(qt::toCp1252(name) + ": no peaks with intensities in this " +
                  std::string(PeakFileTypeName(input.type())));
        return false;
    }
    measured_ = std::move(peaks);
    fileName_ = name;
    info_->setText(name);
    redraw();
    return true;
}

void TmsSpecForm::fullScale() { redraw(); }

void TmsSpecForm::zoomTo(double low, double high) {
    chart_->zoomTo(std::max(1.0, std::min(low, high)), std::max(low, high));
}

bool TmsSpecForm::savePicture(const QString& path) {
    return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? chart_->saveSvg(path) : chart_->savePng(path);
}

void TmsSpecForm::saveToDisk() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save to disk");
    request.filters = {QStringLiteral("PNG picture (*.png)"), QStringLiteral("SVG picture (*.svg)")};
    const auto answer = qt::askUser(this, request);
    if (!answer) return;
    QString path = answer->path;
    if (!path.contains(QLatin1Char('.'))) path += answer->filterIndex == 1 ? QStringLiteral(".svg") : QStringLiteral(".png");
    if (!savePicture(path)) showError("Cannot write " + qt::toCp1252(path));
}

void TmsSpecForm::copyPicture() {
    chart_->copyPicture();
    messages().showTransient("Graph copied to clipboard", 20);
}

QString TmsSpecForm::copyTable() {
    QString text = QStringLiteral("Measured\tTheoretical\tDifference\tPeptide\tStart\tEnd\n");
    for (int r = 0; r < table_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table_->columnCount(); ++c) cells << table_->item(r, c)->text();
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
    messages().showTransient("Table copied to clipboard", 20);
    return text;
}

std::vector<std::string> TmsSpecForm::printedLines() const {
    std::vector<std::string> lines = MergeTableLines(rows_, measured_, theoretical_);
    lines.push_back("");
    lines.push_back(measured_.empty() ? std::to_string(theoretical_.size()) + " theoretical peaks, no peak list"
                                      : MatchSummary(rows_, theoretical_.size()));
    return lines;
}

qt::PrintBody TmsSpecForm::printBody() const {
    // The chart renders itself onto the page (vectors at the printer's resolution), the table follows in lines
    // that move to the next page at its foot.
    QPointer<qt::StickChart> chart = chart_;
    const std::vector<std::string> lines = printedLines();
    const std::string file = qt::toCp1252(fileName_);
    return [chart, lines, file](PrintPage& page, bool) {
        PrintHeader(page, kPrintName);
        MeasurePrintFont(page, 10);
        if (!file.empty()) PrintLine(page, "Peak list: " + file, page.heightXy, 0);
        auto* device = dynamic_cast<qt::QtPrintDevice*>(page.device);
        if (device && chart) {
            const QRect area = chart->viewport()->rect();
            const int top = page.y + page.heightXy;
            const QSize room(device->pageWidth() - 2 * page.left, (device->pageHeight() - top) * 2 / 3);
            if (!area.isEmpty() && room.width() > 0 && room.height() > 0) {
                const QSize fitted = area.size().scaled(room, Qt::KeepAspectRatio);
                chart->render(&device->painter(), QRectF(QPointF(page.left, top), QSizeF(fitted)), area);
                page.y = top + fitted.height();
            }
        }
        // The table is aligned by spaces: a fixed-width face for it, measured for its line height.
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, 10);
        PrintLine(page, "", page.heightXy, 0);
        for (const std::string& line : lines) PrintLine(page, line, page.heightXy, 0);
    };
}

void TmsSpecForm::print() {
    LandscapeJob landscape;
    qt::printWithOptions(this, kPrintName, printBody());
}

bool TmsSpecForm::printToPdf(const QString& path) {
    LandscapeJob landscape;
    return qt::printToPdf(qt::currentPrinter(), path, kPrintName, printBody(), true);
}

bool TmsSpecForm::handleNotice(const qt::Notice& notice) {
    using N = qt::Notification;
    switch (notice.id) {
        case N::CopyToClipboard:
        case N::CopyAsGraphics:
            copyPicture();
            return true;
        case N::PrintWindow:
            print();
            return true;
        default: return tBaseSeq::handleNotice(notice);
    }
}

qt::ChildWindow* MakeSimulatedSpectrumWindow(tBaseSeq*) { return new TmsSpecForm; }

}  // namespace korva
