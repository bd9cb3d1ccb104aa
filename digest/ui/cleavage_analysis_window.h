#pragma once
// "Cleavage analysis -> " + sequence name: the first eight enzymes compared on the parent sequence window's own
// record, as a coverage map with range limits and counters, a bar chart of peptide masses and one enzyme's
// single cleavage report beside its sequence.
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>
#include <string>

#include "digest/cleavage_analysis.h"
#include "digest/ui/coverage_window.h"
#include "platform/qt/child_window.h"
#include "platform/qt/picture.h"

class QAbstractBarSeries;
class QCheckBox;
class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;

namespace korva {

class tBaseSeq;

enum class BarArrangement { SideBySide, SideAll, Stacked, Stacked100 };

class TCleaveAnalForm : public qt::ChildWindow {
    Q_OBJECT
public:
    enum Page { kCoveragePage = 0, kGraphPage = 1, kSinglePage = 2 };

    explicit TCleaveAnalForm(tBaseSeq* parentSequence, QWidget* parent = nullptr);
    ~TCleaveAnalForm() override;

    // Bit n - 1 for a ticked slot n.
    uint32_t ticked() const;
    void setTicked(int slot, bool on);
    void tickAll();
    void showPage(Page page);
    void showReport(int slot);
    int reportSlot() const { return reportSlot_; }
    void setArrangement(BarArrangement arrangement);
    BarArrangement arrangement() const { return arrangement_; }

    // The limit fields as the user leaves them: read, rounded, swapped when reversed and written back.
    void commitLimits();
    const AnalysisLimits& limits() const { return limits_; }
    const AnalysisCounters& counters() const { return counters_; }
    // What the chart shows: its series and the first series' category labels.
    QStringList chartTitles() const;
    QStringList chartCategories() const;

    bool saveTo(const QString& path);
    qt::PictureSource mapPicture();
    qt::PictureSource chartPicture();
    void print();
    // The map and the counters again; the map is built afresh when the parent's sequence, the masses or the
    // enzymes changed.
    void refresh();

    tCovSeq& map() { return *map_; }
    QCheckBox* slotBox(int slot) const { return boxes_[slot - 1]; }
    QToolButton* slotButton(int slot) const { return buttons_[slot - 1]; }
    QPushButton* allButton() const { return all_; }
    QPushButton* saveButton() const { return save_; }
    QLineEdit* limitField(int k) const { return limitFields_[k]; }   // MsLowEd, MsHiEd, HplcLowEd, HplcHiEd
    QCheckBox* noLimitsBox() const { return noLimits_; }
    QLabel* uncoveredLabel() const { return uncovered_; }
    QLabel* singleLabel() const { return single_; }
    QListWidget* reportList() const { return reportList_; }
    QListWidget* sequenceList() const { return sequenceList_; }
    QTabWidget* pages() const { return tabs_; }
    QScrollArea* mapScroll() const { return scroll_; }
    QChartView* chartView() const { return chartView_; }
    // Messages shown (rejected definitions), for tests.
    int messagesShown() const { return messagesShown_; }

protected:
    bool handleNotice(const qt::Notice& notice) override;

private:
    void rebuildMap();
    void redrawChart();
    void pageChanged(int page);
    void askSave();
    void showErrors(const std::vector<std::string>& errors);
    void tellOnce(const SlotDigest& digest);
    SequenceRecord& record();

    QPointer<tBaseSeq> parentSequence_;
    SequenceRecord fallback_;   // when the parent has gone
    SequenceOrigin origin_;
    std::unique_ptr<CleavageAnalysis> analysis_;
    std::unique_ptr<tCovSeq> map_;
    CoverageFonts fonts_;
    CoverageMapView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::array<QCheckBox*, kAnalysisSlots> boxes_{};
    std::array<QToolButton*, kAnalysisSlots> buttons_{};
    std::array<QLineEdit*, 4> limitFields_{};
    QPushButton* all_ = nullptr;
    QPushButton* save_ = nullptr;
    QCheckBox* noLimits_ = nullptr;
    QLabel* uncovered_ = nullptr;
    QLabel* single_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
    QListWidget* reportList_ = nullptr;
    QListWidget* sequenceList_ = nullptr;
    AnalysisLimits limits_;
    AnalysisCounters counters_;
    BarArrangement arrangement_ = BarArrangement::SideBySide;
    int reportSlot_ = 1;
    int messagesShown_ = 0;
};

// The window factory's maker for WindowKind::CleavageAnalysis.
qt::ChildWindow* MakeCleavageAnalysisWindow(tBaseSeq* opener);

}  // namespace korva
