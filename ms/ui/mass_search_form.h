#pragma once
// "Mass search results": the measured masses of a request matched against the window's copy of its parent
// sequence. The search runs on a worker thread (progress and Cancel at the foot of the window) and its results
// come back queued; changing precision, enzyme, fit mode or deviation unit repeats it on the window's own copy of
// the request. Three pages: the result lines (checkable hits, each drawn with its peptide), the report of the
// checked hits, and the disulfide-linked pairs. The checked hits can be underlined in the parent window.
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

#include "core/ui/base_seq_window.h"
#include "ms/mass_search_session.h"
#include "ms/mass_search_texts.h"
#include "platform/qt/background_job.h"
#include "platform/qt/print_service.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace korva {

class TMsPrecisGraph;

constexpr const char* kMassSearchCaption = "Mass search results";

class TmsSearchForm : public tBaseSeq {
    Q_OBJECT
public:
    // Copies the parent sequence (ParentSequence) and `request`, and starts the search.
    explicit TmsSearchForm(const MassSearchRequest& request, QWidget* parent = nullptr);
    ~TmsSearchForm() override;

    const MassSearchRequest& request() const { return request_; }
    const std::vector<MassSearchResult>& results() const { return results_; }
    const std::vector<MassSearchLine>& lines() const { return lines_; }
    const MassSearchReport& report() const { return report_; }
    bool searching() const { return search_.running(); }
    // Runs the event loop until the search in progress ends; false when it did not end within `milliseconds`.
    bool waitForSearch(int milliseconds = 60000);
    // Stops the search in progress; the masses searched so far are shown.
    void cancelSearch();

    // Commands.
    void setUnit(DeviationUnit unit);
    // In the unit the field shows: ppm when the settings show ppm, else percent.
    void setPrecision(double value);
    void setEnzyme(int slot);
    void setMarkFits(bool mark);
    void setTabular(bool on);
    void setFourDecimals(bool on);
    void check(CheckCommand command);
    void setLineChecked(int line, bool checked);
    void setCurrentLine(int line);
    // "&MS/MS of current peptide": the fragment window for the current hit; null (after saying so) for no hit.
    qt::ChildWindow* openFragments();
    void setHighlightParent(bool on);
    void setColourOverlaps(bool on);
    void redo();
    void copyToClipboard();
    // "&Export ASCII" to `path`; false after telling the user when the file could not be written.
    bool exportAscii(const QString& path);
    void exportAsciiAsked();
    void copyMassValues();
    void print();
    bool printToPdf(const QString& path);
    void selectFont();
    TMsPrecisGraph* openGraph();
    void searchLinked();
    // "MS di&ff": the difference table of the request's masses.
    void openDifferenceTable();
    // Applies a fitted calibration to every measured value and repeats the search.
    void transferCalibration(const CalibrationFit& fit);
    // Report page.
    void showReport();
    bool saveCoverageMap(const QString& path, bool multipleLevels);
    void copyReport();
    void copyReportAsPicture();

    // Controls, for tests and the screenshot.
    QTabWidget* pages() const { return pages_; }
    QListWidget* resultList() const { return list_; }
    QTextBrowser* reportView() const { return reportView_; }
    QPlainTextEdit* linkedView() const { return linkedView_; }
    QComboBox* unitChoice() const { return unit_; }
    QComboBox* enzymeChoice() const { return enzyme_; }
    QLineEdit* precisionField() const { return precision_; }
    QToolButton* fitButton() const { return fit_; }
    QToolButton* pmfButton() const { return pmf_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* headerLabel() const { return header_; }
    TMsPrecisGraph* graph() const;

    bool handleNotice(const qt::Notice& notice) override;

signals:
    void searchFinished();
    void linesChanged();

protected:
    bool mayClose() override;

private:
    void build();
    void buildEngine();
    void startSearch();
    void searchDone(std::vector<MassSearchResult> results);
    void rebuildLines();
    void fillList();
    void underlineParent();
    void updateCaption();
    std::vector<std::string> printedLines() const;
    qt::PrintBody printBody() const;

    MassSearchRequest request_;
    MassSearchEnvironment environment_;   // filled from the program's tables and settings when the window opens
    std::optional<MassSearchSession> session_;          // made again when the enzyme changes
    std::shared_ptr<const MassSearchEngine> engine_;   // the session's, shared with a search under way
    std::shared_ptr<const ModificationTable> modifications_;
    std::vector<std::pair<int, int>> bonds_;
    std::vector<MassSearchResult> results_;
    std::vector<MassSearchLine> lines_;
    MassSearchReport report_;
    MassSearchLineOptions options_;
    bool ppm_ = false;
    bool highlight_ = false;
    bool colourOverlaps_ = false;
    bool updating_ = false;
    qt::BackgroundJob search_;

    QTabWidget* pages_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* header_ = nullptr;
    QTextBrowser* reportView_ = nullptr;
    QPlainTextEdit* linkedView_ = nullptr;
    QComboBox* unit_ = nullptr;
    QComboBox* enzyme_ = nullptr;
    QLineEdit* precision_ = nullptr;
    QToolButton* fit_ = nullptr;
    QToolButton* tabular_ = nullptr;
    QToolButton* four_ = nullptr;
    QToolButton* highlightButton_ = nullptr;
    QToolButton* overlaps_ = nullptr;
    QToolButton* pmf_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPointer<TMsPrecisGraph> graph_;
};

// The result window (WindowKind::MassSearch, ms/ui/ms_commands.h registers it): a sequence window opens it through
// the "Search for mass" dialog; Cancel there opens nothing.
qt::ChildWindow* MakeMassSearchWindow(tBaseSeq* opener);
// The session's environment from the program: the mass table, the enzyme list and the request's modification
// file, loaded by name from the system folder.
MassSearchEnvironment programEnvironment(const MassSearchRequest& request);

}  // namespace korva
