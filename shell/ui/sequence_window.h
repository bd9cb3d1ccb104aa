#pragma once
// The sequence window: one protein (or DNA) sequence with its top panel of buttons and mass panels, the paint box
// that draws and selects residues, an optional side panel beside it (the information tree), and its own menus.
// It is the parent of every result window made from its sequence.
//
// Menus and popups are built in sequence_window_menus.cpp through buildMenus(), showSequencePopup() and
// buildInfoDropDown(); they reach the window only through the public accessors and slots below, so the window's
// drawing and its commands can change independently.
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/ui/base_seq_window.h"
#include "shell/quick_highlight.h"
#include "shell/sequence_view.h"

class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolButton;

namespace korva {

class SequencePaintBox;

// The table of quick-highlight patterns every sequence window shares: a highlight made in one window is the
// user's current motif set.
PatternTable& quickHighlightTable();

class TSeqWindow : public tBaseSeq {
    Q_OBJECT
public:
    // Copies the pending sequence; `changed` marks it unsaved (imports, new sequences).
    explicit TSeqWindow(bool changed = false, QWidget* parent = nullptr);

    bool isSequenceWindow() const override { return true; }

    // --- What menus, popups and side panels read -------------------------------------------------------------
    SequencePaintBox* paintBox() const { return box_; }
    const SelectionSet& selections() const;
    // The window's display word: bit 0 three-letter, bit 2 monoisotopic, bits 3..5 highlight colours in use,
    // bit 7 cleavage positions shown.
    uint16_t displayFlags() const { return displayFlags_; }
    bool threeLetter() const { return (displayFlags_ & kThreeLetterBit) != 0; }
    bool monoisotopic() const { return (displayFlags_ & kMonoisotopicBit) != 0; }
    // The residue under the mouse (0 = none) and the one the last popup was opened on.
    int mouseResidue() const { return mouseResidue_; }
    int popupResidue() const { return popupResidue_; }
    // The panel texts as they stand for the residue under the mouse.
    const PanelTexts& panels() const { return panels_; }
    // The caption without the unsaved-changes mark: "[id] name", or the name alone without an identifier.
    QString shownCaption() const;

    // The splitter holding the side panel (left) and the paint box (right).
    QSplitter* splitter() const { return splitter_; }
    // Puts `widget` at the left of the splitter (the window owns it) and enables the information-frame button;
    // the button then shows and hides it.
    void setSideWidget(QWidget* widget);
    QWidget* sideWidget() const { return side_; }
    bool sideWidgetVisible() const;
    void setSideWidgetVisible(bool visible);

    // The top panel's widgets, by their hints.
    enum class TopWidget { Annotation, Information, InformationFrame, LetterToggle, MassToggle, InfoDropDown,
                           NTerminus, Selected, PeptideMass, ProteinMass, CTerminus };
    QWidget* topWidget(TopWidget which) const;

    // Clicks pick residues instead of selecting them until a right click ends the mode (marked residues, manual
    // cleavage): `pick` gets each left-clicked residue (0 = none), `done` runs when the mode ends. The residues
    // in `shown` are drawn inverted meanwhile; setPickedResidues changes them. No popup opens while picking.
    void startPicking(std::function<void(int)> pick, std::function<void()> done, std::vector<int> shown = {});
    void setPickedResidues(std::vector<int> shown);
    bool picking() const;

    // --- Commands ------------------------------------------------------------------------------------------------
    void setThreeLetter(bool on);
    void setMonoisotopic(bool on);
    // Height to show every line ("Fit sequence window"); `width` > 0 sets the frame's width too.
    void fitWindow(int width = 0);
    // The first size of a window without a saved one: the width of sixty residues (as far as the area allows)
    // and the height of its lines (up to half the area).
    void takeContentSize();
    // "&Increase font size" / "&Decrease font size" (points), "Change sequence &font" (fixed-pitch fonts only).
    void changeFontSize(int delta);
    void chooseFont();
    // The font back to the settings' FONTNAME and FONTSIZE (SettingsChanged).
    void resetFont();
    // The modification dialog on residue `position` (double click; 1 from a menu).
    void modifyResidue(int position);
    void editCrossLinks();
    // "Select N- and C-terminus".
    void chooseTermini();
    // A quick-highlight command 11..22 (22 = Mark with `markText`); false for another number.
    bool quickHighlight(int command, const QString& markText = {});
    // Matches the shared pattern table with the options' bits (invert, L/I, Q/K, F/Mox) and repaints.
    void applyHighlights(uint32_t optionBits);
    // The selections (or the whole sequence) to the clipboard as plain text and as HTML with the highlights.
    void copySelections();
    // The whole sequence as a picture: PNG and SVG on the clipboard.
    void copyAsGraphics();

    // Save in place (SaveSequence); switches to save as when the record has no place in a library file.
    // False when nothing was written.
    bool save(bool withHighlights);
    // Save under a name the user chooses (SaveSequenceAs). False when nothing was written.
    bool saveAs();

    ChangesAnswer askAboutChanges() override;
    bool handleNotice(const qt::Notice& notice) override;

public slots:
    // After the record changed (an edit, a modification, the termini, highlights): chains, layout, panels and
    // caption again, then sequenceChanged().
    void rebuild();

signals:
    // The record changed: a side panel showing facts about it rebuilds.
    void sequenceChanged();
    // The mouse moved over residue n (0 = none) or a selection changed: counts and selected masses follow.
    void residueHovered(int n);
    void selectionsChanged();

protected:
    bool mayClose() override;

private:
    // Defined in sequence_window_menus.cpp.
    void buildMenus(QMenuBar* bar);
    void showSequencePopup(const QPoint& globalPosition, int residue, bool modificationsOnly);
    void buildInfoDropDown(QMenu* menu);

    static constexpr uint16_t kThreeLetterBit = 0x01;
    static constexpr uint16_t kMonoisotopicBit = 0x04;

    void buildTopPanel();
    void refreshPanels(int residue);
    void refreshToggles();
    void setCaptionFromRecord();
    void tellChildrenAboutSelection(int first, int last);
    void showChargedMasses(const QPoint& globalPosition);
    bool eventFilter(QObject* watched, QEvent* event) override;

    SequencePaintBox* box_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPointer<QWidget> side_;
    QMenuBar* menus_ = nullptr;
    QToolButton* annotationButton_ = nullptr;
    QToolButton* infoButton_ = nullptr;
    QToolButton* frameButton_ = nullptr;
    QToolButton* letterButton_ = nullptr;
    QToolButton* massButton_ = nullptr;
    QToolButton* infoDropDown_ = nullptr;
    QLabel* nTerminus_ = nullptr;
    QLabel* selected_ = nullptr;
    QLabel* peptideMass_ = nullptr;
    QLabel* proteinMass_ = nullptr;
    QLabel* cTerminus_ = nullptr;
    PanelTexts panels_;
    uint16_t displayFlags_ = 0;
    int mouseResidue_ = 0;
    int popupResidue_ = 0;
    int markColour_ = 0;   // the highlight colour the last Mark used, 0 = none
    std::function<void(int)> pick_;
    std::function<void()> pickDone_;
};

}  // namespace korva
