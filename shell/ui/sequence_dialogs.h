#pragma once
// The sequence window's own dialogs: the motif highlight grid with its profiles, the residue-range question of
// "Create fragment" and "Select underline range" (TFragWinDlg), and "Print sequence".
#include <QDialog>

#include <array>
#include <string>

#include "core/sequence_record.h"
#include "shell/quick_highlight.h"
#include "shell/fragment_range.h"
#include "shell/sequence_report.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace korva {

struct MassTable;

// "Highlight residues (motifs)": three rows of four patterns, each row on its highlight colour.
class HighlightDialog : public QDialog {
    Q_OBJECT
public:
    struct State {
        PatternTable patterns;
        uint32_t optionBits = 0;   // HighlightOptions::bits()
        bool global = false;   // "Highlight &Global": every window, not only this one
        bool keep = false;     // "&Keep Highlight": the table is not emptied when the dialog opens
    };
    // `table` and `colours` must outlive the dialog; profiles start in `systemFolder`.
    HighlightDialog(const State& state, const MassTable& table, const std::array<uint32_t, 16>& colours,
                    std::string systemFolder, QWidget* parent = nullptr);

    // What the controls say; read after OK.
    State state() const;
    QLineEdit* cell(int colour, int pattern) const { return cells_[colour - 1][pattern]; }
    // "&Save..." and "&Load...": the profile dialogs, then the file. False when nothing was done.
    bool saveProfile();
    bool loadProfile();

private:
    void setPatterns(const PatternTable& patterns);

    const MassTable& table_;
    std::string folder_;
    std::array<std::array<QLineEdit*, kPatternsPerColour>, kHighlightColours> cells_{};
    QCheckBox* invert_ = nullptr;
    QCheckBox* isobaricLI_ = nullptr;
    QCheckBox* isobaricQK_ = nullptr;
    QCheckBox* isobaricFM_ = nullptr;
    QCheckBox* global_ = nullptr;
    QCheckBox* keep_ = nullptr;
};

// The residue range of a new fragment window ("Create fragment") or of an underline ("Select underline range"),
// asked in the numbers the window shows.
class TFragWinDlg : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Fragment, Underline };
    // Preset with the positions first..last (shown as their displayed numbers).
    TFragWinDlg(const SequenceRecord& record, Purpose purpose, int first, int last, QWidget* parent = nullptr);

    // The answer as positions; read after OK.
    FragmentRange range() const;
    QSpinBox* firstBox() const { return first_; }
    QSpinBox* lastBox() const { return last_; }
    QCheckBox* retainBox() const { return retain_; }

private:
    const SequenceRecord& record_;
    QSpinBox* first_ = nullptr;
    QSpinBox* last_ = nullptr;
    QCheckBox* retain_ = nullptr;
};

// "Print sequence": what the report holds and how it looks.
class PrintSequenceDialog : public QDialog {
    Q_OBJECT
public:
    PrintSequenceDialog(const ReportOptions& preset, QWidget* parent = nullptr);
    ReportOptions options() const;

private:
    QCheckBox* omitHeader_ = nullptr;
    QCheckBox* extended_ = nullptr;
    QCheckBox* mark10_ = nullptr;
    QCheckBox* double_ = nullptr;
    QCheckBox* omitModified_ = nullptr;
    QCheckBox* colour_ = nullptr;
    std::array<QRadioButton*, 3> sizes_{};
    QRadioButton* threeLetter_ = nullptr;
    QLineEdit* comment_ = nullptr;
};

}  // namespace korva
