#pragma once
// "HPLC trace": the simulated chromatogram of a peptide window's digest, with a typed extra peptide, the
// retentions predicted again on request and the scales offset so that the three series do not overlap.
#include <string>
#include <vector>

#include "core/ui/base_seq_window.h"
#include "platform/qt/picture.h"
#include "platform/qt/print_service.h"
#include "digest/hplc_trace.h"
#include "digest/peptide_list.h"
#include "digest/retention_model.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class QChart;
class QChartView;
class QGraphicsSimpleTextItem;

namespace korva {

// The slot of the trace among the peptide window's children.
constexpr int kPeptideHplcSlot = 8;

class THPLCchart : public qt::ChildWindow {
    Q_OBJECT
public:
    // `residues`: the digested sequence, for retentions predicted again.
    THPLCchart(PeptideList peptides, std::string residues, const std::string& enzymeName,
               const std::string& sequenceName, QWidget* parent = nullptr);

    const std::vector<TraceSeries>& series() const { return series_; }
    const TypedPeptide& typed() const { return typed_; }
    bool offset() const { return offset_; }
    QLineEdit* peptideEdit() const { return peptide_; }
    QCheckBox* recalcBox() const { return recalc_; }
    QPushButton* importButton() const { return import_; }
    QAction* offsetAction() const { return offsetAction_; }
    QChart* chart() const { return chart_; }
    // The drawn y value of series `index` at second t (1..4900).
    double drawnValue(int index, int second) const;
    QString infoText() const;

    void setPeptideText(const QString& text);
    void setOffset(bool on);
    // The model the trace predicts with: "&Recalc" is ticked and the trace drawn again.
    void setModel(const RetentionModel& model);
    void redraw();

    // The trace as the chart shows it, as a picture (SVG or PNG by the name) and as a table (LF lines).
    bool writePicture(const QString& path) const;
    std::string tableText() const;
    bool writeTable(const std::string& path) const;
    void copyTable() const;
    // The numbers marked at the peptides' places, as drawn.
    QStringList hitMarks() const;
    void print();
    bool printToPdf(const QString& path);
    bool handleNotice(const qt::Notice& notice) override;
    // What hovering at `minutes` over series `index` names: "Peptide n" or "".
    QString hoverText(int index, double minutes) const;

private:
    void setupPeptideDisplay();
    // The parent's digest again (its masses changed), then the trace.
    void takeParentList();
    void placeMarks();
    qt::PrintBody printBody() const;
    qt::PictureSource pictureSpec() const;

    PeptideList peptides_;
    std::string residues_;
    RetentionModel model_;
    TypedPeptide typed_;
    std::vector<TraceSeries> series_;
    bool offset_ = false;
    QLineEdit* peptide_ = nullptr;
    QCheckBox* recalc_ = nullptr;
    QPushButton* import_ = nullptr;
    QAction* offsetAction_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QLabel* info_ = nullptr;
    struct HitMark {
        QPointF at;
        QGraphicsSimpleTextItem* label;
    };
    std::vector<HitMark> marks_;
};

// The trace of the peptide window `opener`.
qt::ChildWindow* MakeHplcTraceWindow(tBaseSeq* opener);

}  // namespace korva
