#pragma once
// The information tree beside a sequence window's residues: what BuildInfoTree says about the record, kept up to
// date as the sequence changes and as the mouse and the selections move, with its popup (expand, collapse, copy).
#include <QTreeWidget>

#include <string>
#include <vector>

namespace korva {

class TSeqWindow;
struct InfoNode;

class SequenceInfoPanel : public QTreeWidget {
    Q_OBJECT
public:
    explicit SequenceInfoPanel(TSeqWindow& window);

    // The tree again from the window's record, selections and panels; expanded nodes stay expanded.
    void refresh();
    // "&Copy to clipboard" and "Copy &expanded only": the texts, and the clipboard.
    std::string copyText(bool expandedOnly) const;
    void copyToClipboard(bool expandedOnly) const;

private:
    void showPopup(const QPoint& at);
    void fill(const InfoNode& root);

    TSeqWindow& window_;
};

}  // namespace korva
