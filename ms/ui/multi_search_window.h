#pragma once
// "Multi mass search": one request searched in every open sequence window, on a worker, and shown as the hits
// of each protein, those only one protein explains, those several share, and a chart of their deviations.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "core/sequence_record.h"
#include "ms/mass_search.h"
#include "ms/multi_mass_search.h"
#include "platform/qt/background_job.h"
#include "platform/qt/picture.h"
#include "platform/qt/print_service.h"

class QChart;
class QGraphicsSimpleTextItem;
class QChartView;
class QComboBox;
class QDoubleSpinBox;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace korva {

struct MultiSearchInput {
    std::string name;
    std::shared_ptr<const SequenceRecord> record;
};

// The open sequence windows' records, in window order.
std::vector<MultiSearchInput> OpenSequenceInputs();

class TMultiSrc : public QDialog {
    Q_OBJECT
public:
    TMultiSrc(const MassSearchRequest& request, std::vector<MultiSearchInput> inputs, QWidget* parent = nullptr);
    ~TMultiSrc() override;

    const MultiSearchResult& result() const { return result_; }
    bool searching() const { return search_.running(); }
    bool waitForSearch(int milliseconds);
    void cancelSearch();
    bool cancelled() const { return cancelled_; }

    void setUnitPpm(bool ppm);
    void chooseProtein(int index);
    void copyPage();
    void copyAll();
    // On the chart page the chart, otherwise the report with the options' choices.
    void printSearch();
    // The same job into a PDF file, without asking.
    bool printToPdf(const QString& path);
    MultiReportOptions& reportOptions() { return reportOptions_; }

    QTabWidget* pages() const { return pages_; }
    QPlainTextEdit* pageText(int page) const { return texts_[page]; }
    QComboBox* proteinChoice() const { return chooser_; }
    QPushButton* unitButton() const { return unit_; }
    QLabel* fitLabel() const { return fitLabel_; }
    QChart* chart() const { return chart_; }
    QCheckBox* labelsBox() const { return labels_; }
    // The label texts drawn beside the points, in point order.
    QStringList pointLabels() const;
    QProgressBar* progressBar() const { return progress_; }

signals:
    void searchFinished();

private:
    void build();
    void startSearch();
    void relist();
    void redrawChart();
    // The points' labels sit beside their marks; the chart draws no text of a point's own choosing.
    void placeLabels();
    qt::PictureSource chartPicture() const;
    std::string printName() const;
    // The report's choices and comment; false when cancelled.
    bool askReportOptions();
    qt::PrintBody printBody() const;
    MultiUnit unit() const;

    MassSearchRequest request_;
    std::vector<MultiSearchInput> inputs_;
    MultiSearchResult result_;
    MultiReportOptions reportOptions_;
    bool cancelled_ = false;
    qt::BackgroundJob search_;
    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* texts_[5] = {};
    std::vector<QGraphicsSimpleTextItem*> pointLabels_;
    QComboBox* chooser_ = nullptr;
    QPushButton* unit_ = nullptr;
    QLabel* fitLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QCheckBox* bestFit_ = nullptr;
    QCheckBox* labels_ = nullptr;
    QDoubleSpinBox* low_ = nullptr;
    QDoubleSpinBox* high_ = nullptr;
};

// "Search all &windows": the multi-window search of `request` over every open sequence window, modal.
void RunMultiMassSearch(const MassSearchRequest& request, QWidget* parent);

}  // namespace korva
