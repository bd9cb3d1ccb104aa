#pragma once
// "Sequence tag": the tags a peak list holds, as the report of the engine, with the selected tag copied, printed
// or found in the linked sequence window.
#include <QPointer>
#include <string>
#include <vector>

#include "ms/sequence_tags.h"
#include "platform/qt/child_window.h"

class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;
class QAction;

namespace korva {

class tBaseSeq;

class TSeqTagForm : public qt::ChildWindow {
    Q_OBJECT
public:
    // `linked` is the sequence window the tags are synchronised with; null for none. A window that closes
    // later simply ends the synchronisation.
    TSeqTagForm(std::vector<double> masses, bool caf, tBaseSeq* linked, const std::string& caption,
                QWidget* parent = nullptr);
    ~TSeqTagForm() override;

    const TagAnalysis& analysis() const { return analysis_; }
    QListWidget* report() const { return report_; }
    QLineEdit* precisionEdit() const { return precision_; }
    QToolButton* compactButton() const { return compact_; }
    QToolButton* deltaButton() const { return delta_; }
    QToolButton* cafButton() const { return caf_; }
    QToolButton* syncButton() const { return sync_; }
    QRadioButton* monoButton() const { return mono_; }
    QRadioButton* averageButton() const { return average_; }

    // Reads the precision field: outside 0.001..2 "Error in input\rResetting" and 0.1.
    void applyPrecision();
    // The tag whose lines hold the current row; -1 for none.
    int selectedTag() const;
    void selectTag(int index);
    void copyReport();
    void copyTag();
    // Underlines the selected tag where the linked window's sequence holds it (read as y ions, else as b ions);
    // false when there is no window, no tag or no match.
    bool syncSequence();
    void redoAnalysis();
    void print();
    bool printToPdf(const QString& path);
    std::vector<std::string> reportLines() const;

protected:
    bool mayClose() override;

private:
    void recompute();
    void showReport();

    std::vector<double> masses_;
    QPointer<tBaseSeq> linked_;
    TagAnalysis analysis_;
    QListWidget* report_ = nullptr;
    QLineEdit* precision_ = nullptr;
    QToolButton* compact_ = nullptr;
    QToolButton* delta_ = nullptr;
    QToolButton* caf_ = nullptr;
    QToolButton* sync_ = nullptr;
    QRadioButton* mono_ = nullptr;
    QRadioButton* average_ = nullptr;
    double precisionValue_ = kDefaultTagPrecision;
};

}  // namespace korva
