#include "graphs/ui/secondary_structure_chart.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include "platform/qt/qt_text.h"

namespace korva {

namespace {
constexpr int kPropensityAxis = 500;
}

TGarnierChart::TGarnierChart(QWidget* parent) : TBaseChartForm(parent) {
    const QString name = qt::fromCp1252(record_.name);
    setWindowTitle(QStringLiteral("Garnier secondary structure -> ") + name);
    axisY()->setTitleText(QStringLiteral("+ Propensity -"));
    axisX()->setTitleText(QStringLiteral("Garnier - ") + name.left(40));
    setMarkerAllowed(true);
    setXDecimals(0);
    prediction_ = PredictGor(record_.sequence(), record_.activeStart);
    for (int s = 0; s < kGorStates; ++s) {
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(prediction_.positions.size()));
        for (size_t i = 0; i < prediction_.positions.size(); ++i)
            points.append(QPointF(prediction_.positions[i], prediction_.sums[static_cast<size_t>(s)][i]));
        QLineSeries* line = series(s);
        line->replace(points);
        line->setName(QString::fromLatin1(kGorStateTitles[static_cast<size_t>(s)].data(),
                                          static_cast<qsizetype>(kGorStateTitles[static_cast<size_t>(s)].size())));
        line->setVisible(true);
        chart()->legend()->markers(line).front()->setVisible(true);
    }
    applySeriesColours();
    fullScale();
}

GraphRange TGarnierChart::fullScaleRange() const {
    return MakeGraphRange(0, record_.length + 1, -kPropensityAxis, kPropensityAxis);
}

QString TGarnierChart::printInfoLine() const {
    return QStringLiteral("GOR I information sums in hundredths over residues 8 either side");
}

qt::ChildWindow* MakeSecondaryStructureWindow(tBaseSeq*) { return new TGarnierChart; }

}  // namespace korva
