#pragma once
// "DigestAlyzer": the peptides of every open peptide window at once. A scatter of two peptide quantities
// coloured by digest or by how crowded a spot is, the table of peptides shared between digests or unique to one,
// and the mass-defect study of a long peptide mass list read from a file. It works on copies of the lists it
// read when it opened, so a peptide window closed meanwhile changes nothing.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "digest/digest_comparison.h"
#include "digest/mass_defect.h"
#include "platform/qt/background_job.h"
#include "platform/qt/picture.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QVBoxLayout;

namespace korva {

class TPeptideForm;

class TDgAlyzeForm : public QDialog {
    Q_OBJECT
public:
    explicit TDgAlyzeForm(std::vector<ComparedDigest> digests, QWidget* parent = nullptr);
    ~TDgAlyzeForm() override;

    // The digests of the open peptide windows, in window order, at most 50.
    static std::vector<ComparedDigest> OpenDigests();

    const std::vector<ComparedDigest>& digests() const { return digests_; }
    QComboBox* xBox() const { return x_; }
    QComboBox* yBox() const { return y_; }
    QComboBox* colourBox() const { return colours_; }
    QPushButton* labelsButton() const { return labels_; }
    QLabel* infoLine() const { return info_; }
    QTabWidget* pages() const { return pages_; }
    QListWidget* namesList() const { return names_; }
    QComboBox* speedBox() const { return speed_; }
    QCheckBox* expandXBox() const { return expandX_; }
    QCheckBox* expandYBox() const { return expandY_; }
    QSpinBox* pointSizeBox() const { return pointSize_; }
    QSlider* dotChangeSlider() const { return dotChange_; }
    QLabel* dotChangeLabel() const { return dotLabel_; }
    QPushButton* updateButton() const { return update_; }
    QChart* chart() const { return chart_; }
    const Scatter& scatter() const { return scatter_; }
    ScatterSettings settings() const;
    bool labelsShown() const;
    // The text labels drawn beside the points (empty while labels are off).
    QStringList drawnLabels() const;

    QComboBox* showBox() const { return show_; }
    QLineEdit* maxDiffEdit() const { return maxDiff_; }
    QLabel* totalLabel() const { return total_; }
    QListWidget* tableList() const { return table_; }

    QLineEdit* toReadEdit() const { return toRead_; }
    QLineEdit* lowEdit() const { return low_; }
    QLineEdit* highEdit() const { return high_; }
    QLineEdit* graphEdit() const { return graph_; }
    QCheckBox* averageBox() const { return average_; }
    QLineEdit* factorEdit() const { return factor_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* progressLabel() const { return progress_; }
    QLabel* summaryLabel() const { return summary_; }
    QChart* defectChart() const { return defectChart_; }
    const DefectStudy* defectStudy() const { return study_.get(); }
    bool defectRunning() const { return job_.running(); }
    void waitForDefect();

    qt::PictureSource graphPicture() const;

public slots:
    void redraw();
    // What a click on point `index` shows in the info line.
    QString clickPoint(int index);
    QString copySorted(CopyOrder order);
    void copyGraph();
    void printGraph();
    bool printGraphToPdf(const QString& path);

    void rebuildTable();
    void sortTable();
    QString copyTable();
    void printTable();
    bool printTableToPdf(const QString& path);

    // Asks for a text file and studies it.
    void chooseDefectFile();
    void runDefect(const QString& path);
    void cancelDefect();

private:
    void buildTopPanel(QVBoxLayout* layout);
    QWidget* buildNamesPage();
    QWidget* buildControlPage();
    QWidget* buildDefectPage();
    QWidget* buildTablePage();
    void placeLabels();
    void showRamp();
    void drawDefect();
    DefectOptions defectOptions();
    void showChartMenu(const QPoint& at);

    std::vector<ComparedDigest> digests_;
    Scatter scatter_;
    ScatterSettings drawn_;
    std::vector<ComparedLine> lines_;
    bool identicalShown_ = false;

    QComboBox* x_ = nullptr;
    QComboBox* y_ = nullptr;
    QComboBox* colours_ = nullptr;
    QPushButton* labels_ = nullptr;
    QLabel* info_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QListWidget* names_ = nullptr;
    QComboBox* speed_ = nullptr;
    QCheckBox* expandX_ = nullptr;
    QCheckBox* expandY_ = nullptr;
    QSpinBox* pointSize_ = nullptr;
    QSlider* dotChange_ = nullptr;
    QLabel* dotLabel_ = nullptr;
    QLabel* ramp_ = nullptr;
    QPushButton* update_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    std::vector<QGraphicsSimpleTextItem*> labelItems_;

    QComboBox* show_ = nullptr;
    QLineEdit* maxDiff_ = nullptr;
    QLabel* total_ = nullptr;
    QListWidget* table_ = nullptr;

    QLineEdit* toRead_ = nullptr;
    QLineEdit* low_ = nullptr;
    QLineEdit* high_ = nullptr;
    QLineEdit* graph_ = nullptr;
    QCheckBox* average_ = nullptr;
    QLineEdit* factor_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* summary_ = nullptr;
    QChart* defectChart_ = nullptr;
    QChartView* defectView_ = nullptr;
    std::shared_ptr<DefectStudy> study_;
    qt::BackgroundJob job_;
};

// Opens the dialog modally on the digests of every open peptide window.
void RunDigestAlyzer(TPeptideForm& opener);

}  // namespace korva
