#include "graphs/ui/hydrophobicity_chart.h"

#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QToolBar>
#include <QValueAxis>

#include "graphs/residue_profiles.h"
#include "platform/qt/notifications.h"
#include "platform/qt/qt_text.h"

namespace korva {

ThydroChart::ThydroChart(QWidget* parent) : TBaseChartForm(parent) {
    setWindowTitle(QStringLiteral("Hydrophobicity index -> ") + qt::fromCp1252(record_.name).left(50));
    // Axis titles are rich text: the caption's "<|>" must not be read as a tag.
    axisY()->setTitleText(QStringLiteral("Hydrophilic <|> Hydrophobic").toHtmlEscaped());
    setMarkerAllowed(true);
    setXDecimals(0);
    bottomRow()->addWidget(new QLabel(QStringLiteral("Window size:"), this));
    windowList_ = new QComboBox(this);
    for (int size = kMinHydrophobicityWindow; size <= kMaxHydrophobicityWindow; size += 2)
        windowList_->addItem(QStringLiteral(" %1").arg(size), size);
    windowList_->setCurrentIndex(windowList_->findData(kDefaultHydrophobicityWindow));
    bottomRow()->addWidget(windowList_);
    connect(windowList_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setWindowSize(windowList_->itemData(index).toInt()); });
    importAction_ = popupMenu()->addAction(QStringLiteral("&Import sequence"));
    importAction_->setCheckable(true);
    connect(importAction_, &QAction::toggled, this, &ThydroChart::setImport);
    for (int i = 1; i < kChartSeries; ++i) {
        series(i)->setName(QStringLiteral("_"));
        series(i)->setVisible(false);
    }
    recompute();
    fullScale();
}

void ThydroChart::setWindowSize(int window) {
    window = std::clamp(OddWindow(window), kMinHydrophobicityWindow, kMaxHydrophobicityWindow);
    if (window == window_) return;
    window_ = window;
    const int index = windowList_->findData(window_);
    if (windowList_->currentIndex() != index) windowList_->setCurrentIndex(index);
    recompute();
    fullScale();
}

void ThydroChart::fillSeries(int index, const SequenceRecord& record, const QString& title) {
    const std::vector<int64_t> profile = HydrophobicityProfile(record.sequence(), window_);
    QList<QPointF> points;
    points.reserve(record.length);
    // Residue p at x = p: the axis, the marker and the selection band all read x as the residue.
    for (int p = 1; p <= record.length; ++p) points.append(QPointF(p, static_cast<double>(profile[p])));
    QLineSeries* line = series(index);
    line->replace(points);
    line->setName(title);
    line->setVisible(true);
    chart()->legend()->markers(line).front()->setVisible(true);
    if (index == 0) axisLimit_ = HydrophobicityAxisLimit(profile);
}

void ThydroChart::recompute() {
    fillSeries(0, record_, qt::fromCp1252(record_.name).left(50));
    auto scratch = std::make_unique<SequenceRecord>();
    for (size_t i = 0; i < imported_.size(); ++i) {
        SetResidues(*scratch, imported_[i].second);
        fillSeries(static_cast<int>(i) + 1, *scratch, imported_[i].first);
    }
    applySeriesColours();
}

void ThydroChart::setImport(bool on) {
    if (importAction_->isChecked() != on) {
        importAction_->setChecked(on);
        return;
    }
    imported_.clear();
    if (on) {
        std::vector<QWidget*> windows = qt::router().children();
        for (auto it = windows.rbegin(); it != windows.rend() && imported_.size() < kChartSeries - 1; ++it) {
            auto* other = qobject_cast<tBaseSeq*>(*it);
            if (!other || !other->isSequenceWindow() || other == parentWindow()) continue;
            imported_.emplace_back(qt::fromCp1252(other->record().name), std::string(other->record().sequence()));
        }
    }
    for (int i = 1; i < kChartSeries; ++i) {
        series(i)->clear();
        series(i)->setName(QStringLiteral("_"));
        series(i)->setVisible(false);
        chart()->legend()->markers(series(i)).front()->setVisible(false);
    }
    recompute();
    fullScale();
}

GraphRange ThydroChart::fullScaleRange() const {
    const int limit = static_cast<int>(std::min<int64_t>(axisLimit_, 1'000'000'000));
    int last = record_.length;
    for (const auto& other : imported_) last = std::max(last, static_cast<int>(other.second.size()));
    return MakeGraphRange(0, last + 1, -limit, limit);
}

QString ThydroChart::printInfoLine() const {
    return QStringLiteral("Kyte-Doolittle hydropathy x 10, summed over a window of %1 residues").arg(window_);
}

}  // namespace korva
