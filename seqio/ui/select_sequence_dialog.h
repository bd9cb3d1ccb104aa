#pragma once
// "Select sequence": picks one entry of a file that holds several (FastA, Swiss-Prot/EMBL).
#include <QDialog>

#include <string>
#include <vector>

#include "seqio/swissprot_fasta_file.h"

class QListWidget;

namespace korva {

class SelectSequenceDialog : public QDialog {
    Q_OBJECT
public:
    SelectSequenceDialog(const std::vector<std::string>& items, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    // 1-based number of the chosen entry, 0 when none is chosen.
    int chosen() const;

private:
    QListWidget* list_ = nullptr;
};

// A chooser for the Swiss-Prot/EMBL and FastA file readers that asks through the dialog (0 when the user cancels).
SequenceChooser DialogSequenceChooser(QWidget* parent);

}  // namespace korva
