#pragma once
// "Ms/ms fragmentation": measured MS/MS spectra of a PKL, MGF, mzML or mzXML file one at a time, with labels, the
// residue steps around a peak hovered with Ctrl held, and the a..z ladders of a typed peptide over the sticks and
// in a grid whose cells turn red where a peak matches.
#include <QDialog>

#include <array>
#include <optional>
#include <vector>

#include "core/mass_table.h"
#include "ms/ion_definitions.h"
#include "ms/msms_viewer.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsItem;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableWidget;

namespace korva {

class tBaseSeq;
namespace qt {
class ChildWindow;
class StickChart;
}

class TmsChartDlg : public QDialog {
    Q_OBJECT
public:
    TmsChartDlg(const MassTable& table, const IonTable& ions, QWidget* parent = nullptr);
    ~TmsChartDlg() override;

    bool loadFile(const QString& path);
    void showSpectrum(size_t k);
    void nextSpectrum();
    void previousSpectrum();
    size_t current() const { return current_; }
    size_t count() const { return file_.count(); }
    const std::optional<MsmsSpectrum>& spectrum() const { return spectrum_; }
    // What the mouse does over peak `index`: the position panel, the pale-green bar, and with ctrl the steps.
    void hoverPeak(size_t index, bool ctrl);
    void clickPeak(size_t index);
    const std::vector<ResidueStep>& steps() const { return steps_; }

    qt::StickChart* chart() const { return chart_; }
    QTableWidget* grid() const { return grid_; }
    QListWidget* spectrumList() const { return list_; }
    QLabel* statusPanel(int k) const { return panels_[static_cast<size_t>(k)]; }
    QStatusBar* statusBar() const { return status_; }
    QLineEdit* sequenceField() const { return sequence_; }
    QSpinBox* labelPercent() const { return percent_; }
    QComboBox* toleranceUnit() const { return unit_; }
    QDoubleSpinBox* toleranceField() const { return tolerance_; }
    QPushButton* differenceButton() const { return difference_; }
    QPushButton* massTypeButton() const { return massType_; }
    QCheckBox* ionBox(size_t type) const { return ionBoxes_[type]; }
    double yMaximum() const { return yMax_; }
    // Each ladder item drawn over the chart: (type, k) of the brackets, for tests.
    int ladderBrackets() const { return ladderBrackets_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askForFile();
    void redraw();
    void rescale();
    void drawOverlay();
    void clearOverlay();
    void fillGrid();
    void fillList();
    void unitChanged(int index);
    MsmsTolerance tolerance() const;
    void mouseAt(const QPointF& position, bool ctrl);

    MassTable table_;
    IonTable ions_;
    double proton_ = kDefaultProtonMass;
    MsmsSpectrumFile file_;
    std::optional<MsmsSpectrum> spectrum_;
    size_t current_ = 0;
    std::optional<double> reference_;
    std::vector<ResidueStep> steps_;
    bool stepsFinal_ = false;
    IonLadders ladders_;
    double yMax_ = 1;
    int ladderBrackets_ = 0;
    bool switchingUnit_ = false;
    bool fresh_ = false;
    bool listFilled_ = false;
    bool rescaling_ = false;

    qt::StickChart* chart_ = nullptr;
    std::vector<QGraphicsItem*> overlay_;
    QPushButton* autoScale_ = nullptr;
    QPushButton* doubled_ = nullptr;
    QSpinBox* percent_ = nullptr;
    QPushButton* difference_ = nullptr;
    QPushButton* massType_ = nullptr;
    QDoubleSpinBox* tolerance_ = nullptr;
    QComboBox* unit_ = nullptr;
    QLineEdit* sequence_ = nullptr;
    std::array<QCheckBox*, 6> ionBoxes_{};
    QTableWidget* grid_ = nullptr;
    QStatusBar* status_ = nullptr;
    std::array<QLabel*, 3> panels_{};
    QListWidget* list_ = nullptr;
};

// The viewer with the settings' ion table and the program's mass table; modal.
qt::ChildWindow* RunSpectrumViewer(tBaseSeq* opener);

}  // namespace korva
