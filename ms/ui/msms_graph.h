#pragma once
// "MSMS Graph": the simulated spectrum of the fragment table it was opened from, with a measured spectrum laid
// over it when one is opened; measured peaks within the tolerance of an ion carry that ion's label.
#include <QWidget>

#include <vector>

#include "core/tolerance.h"
#include "ms/fragment_spectrum.h"
#include "platform/qt/print_service.h"
#include "platform/qt/stick_chart.h"

class QLabel;
class QLineEdit;
class QPrinter;

namespace korva {

constexpr int kMaxGraphPeptideLength = 200;

class TmsmsGraph : public QWidget {
    Q_OBJECT
public:
    explicit TmsmsGraph(QWidget* parent = nullptr);

    // Draws the sticks of the fragment table (the values the table shows).
    void setFragments(const FragmentIons& fragments, const IonTable& ions, int highestCharge);
    // Lays a measured spectrum over the sticks; `name` goes into the panel that says "No peak file" without one.
    void setMeasuredSpectrum(const std::vector<double>& mz, const std::vector<double>& intensity, const QString& name);
    // "Open peak list": asks for a spectrum or peak-list file and shows its first spectrum.
    void openPeakList();
    // "Save to disk": a PNG or SVG picture, by the name's extension.
    void saveToDisk();
    bool savePicture(const QString& path);
    // The chart on a page of its own through the program's printing options (printer, PDF file, preview), or
    // a PDF file directly.
    void print();
    bool printToPdf(const QString& path);

    qt::StickChart* chart() const { return chart_; }
    QLabel* peakFilePanel() const { return panel_; }
    QLineEdit* toleranceField() const { return tolerance_; }
    const std::vector<MeasuredPeak>& measuredPeaks() const { return measured_; }

private:
    void redraw();
    Tolerance tolerance() const;
    qt::PrintBody printBody() const;

    qt::StickChart* chart_ = nullptr;
    QLabel* panel_ = nullptr;
    QLineEdit* tolerance_ = nullptr;
    std::vector<StickSeries> sticks_;
    std::vector<double> mz_, intensity_;
    std::vector<MeasuredPeak> measured_;
};

}  // namespace korva
