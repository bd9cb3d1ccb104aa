#pragma once
// A sequence window of its own: name, residues, protein mass and termini of one sequence, with save, save as,
// copy and the question about unsaved changes when it closes.
#include "core/ui/base_seq_window.h"

class QLabel;

namespace korva {

class SequencePaintBox;

class PlainSequenceWindow : public tBaseSeq {
    Q_OBJECT
public:
    // Copies the pending sequence; `changed` marks it unsaved (imports, new sequences).
    explicit PlainSequenceWindow(bool changed = false, QWidget* parent = nullptr);

    bool isSequenceWindow() const override { return true; }

    // The text of the information line: "Length: 129  Protein mass (Av): 14313.0 Da  N-/C-terminus: H / OH".
    QString summaryText() const;
    // Residues in groups of ten, sixty to a line, each line led by the number of its first residue.
    QString residueText() const;
    // The caption without the unsaved-changes mark: the sequence's name, "Unnamed sequence" without one.
    QString shownCaption() const;
    SequencePaintBox* paintBox() const { return residues_; }
    // Height to show every line ("Fit sequence window").
    void fitWindow();

    // Save in place (SaveSequence); switches to save as when the record has no place in a library file.
    // False when nothing was written.
    bool save(bool withHighlights);
    // Save under a name the user chooses (SaveSequenceAs). False when nothing was written.
    bool saveAs();

    ChangesAnswer askAboutChanges() override;
    bool handleNotice(const qt::Notice& notice) override;

protected:
    bool mayClose() override;

private:
    void refresh();
    void setCaptionFromRecord();

    QLabel* nameLabel_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    SequencePaintBox* residues_ = nullptr;
    int markColour_ = 0;   // the highlight colour the last Mark used, 0 = none
};

}  // namespace korva
