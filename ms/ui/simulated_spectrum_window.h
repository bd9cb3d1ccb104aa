#pragma once
// "Simulated peptide mass spectrum": the sticks of a peptide window's digest (a child of it, slot 10), a measured
// peak list laid over them, and the table that pairs the two, shown beside the chart and printed below it.
#include <QString>

#include <string>
#include <vector>

#include "core/ui/base_seq_window.h"
#include "ms/simulated_spectrum.h"
#include "platform/qt/print_service.h"
#include "platform/qt/stick_chart.h"

class QLabel;
class QLineSeries;
class QTableWidget;

namespace korva {

class TmsSpecForm : public tBaseSeq {
    Q_OBJECT
public:
    // The peptides come from the peptide window that opens it (ParentPeptides), the settings give the mass type
    // and the matching window.
    explicit TmsSpecForm(QWidget* parent = nullptr);
    TmsSpecForm(std::vector<PeptideRecord> peptides, const SpectrumEnvironment& environment, QWidget* parent = nullptr);

    // "Load peak table": asks for a file, then loadPeakFile.
    void openPeakList();
    // Reads a peak list of any format with intensities; a spectrum file of several spectra asks which. False,
    // having said why, when it gives no peaks.
    bool loadPeakFile(const QString& path);
    void fullScale();
    void zoomTo(double low, double high);
    bool savePicture(const QString& path);
    void saveToDisk();
    void copyPicture();
    // The comparison table as TSV on the clipboard; returns it.
    QString copyTable();
    void print();
    bool printToPdf(const QString& path);

    qt::StickChart* chart() const { return chart_; }
    QTableWidget* table() const { return table_; }
    QLabel* infoPanel() const { return info_; }
    QLabel* summaryLabel() const { return summary_; }
    const std::vector<SpectrumPeak>& theoretical() const { return theoretical_; }
    const std::vector<SpectrumPeak>& measured() const { return measured_; }
    const std::vector<MergeRow>& rows() const { return rows_; }
    // The lines printed below the chart: the table and the match count.
    std::vector<std::string> printedLines() const;

    bool handleNotice(const qt::Notice& notice) override;

private:
    void build();
    void redraw();
    qt::PrintBody printBody() const;

    std::vector<PeptideRecord> peptides_;
    SpectrumEnvironment environment_;
    std::vector<SpectrumPeak> theoretical_;
    std::vector<SpectrumPeak> measured_;
    std::vector<MergeRow> rows_;
    QString fileName_;
    qt::StickChart* chart_ = nullptr;
    QLineSeries* bars_ = nullptr;   // the matching windows, which the chart wrapper does not draw
    QTableWidget* table_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* summary_ = nullptr;
};

qt::ChildWindow* MakeSimulatedSpectrumWindow(tBaseSeq* opener);

}  // namespace korva
