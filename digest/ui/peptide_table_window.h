#pragma once
// The peptides of a digest with the value columns the settings choose, a result window of the sequence window,
// and the maker that digests the opener's sequence (through the cleavage dialog, a quick digest or an imported
// list) and opens it.
#include <QAbstractTableModel>

#include <optional>
#include <string>
#include <vector>

#include "core/sequence_record.h"
#include "core/ui/base_seq_window.h"
#include "digest/digest_request.h"
#include "digest/peptide_list.h"
#include "digest/peptide_view.h"

class QTableView;
class QPushButton;

namespace korva {

class TCleaveBox;

class PeptideTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PeptideTableModel(const SequenceRecord& record, const PeptideList& peptides, QObject* parent = nullptr);
    // Sections: "Num", the used column slots, the sequence.
    void setColumns(const std::array<int, kPeptideColumnSlots>& codes);
    const std::vector<int>& columns() const { return columns_; }
    PeptideDisplay& display() { return display_; }
    void setCurrentSort(int order) { currentSort_ = order; }
    void setLowMass(std::optional<double> cutoff);
    // The peptide shown on a row.
    const PeptideRecord& peptideAt(int row) const { return peptides_.peptides[shown_[static_cast<size_t>(row)]]; }
    int sequenceSection() const { return static_cast<int>(columns_.size()) + 1; }
    // The section's code: 0 for "Num", kSequenceSection for the sequence.
    int codeOf(int section) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();

private:
    const SequenceRecord& record_;
    const PeptideList& peptides_;
    std::vector<int> columns_;
    std::vector<size_t> shown_;
    std::optional<double> lowMass_;
    PeptideDisplay display_;
    int currentSort_ = -1;
};

class TPeptideForm : public tBaseSeq {
    Q_OBJECT
public:
    // Made while the opener's record is the parent sequence; `slot` only names the window.
    TPeptideForm(PeptideList peptides, DigestRequest request, int partials, int slot);

    const PeptideList& peptides() const { return peptides_; }
    const DigestRequest& request() const { return request_; }
    QTableView* table() const { return table_; }
    PeptideTableModel* model() const { return model_; }

public slots:
    // Remove partials: asks for one definition of the digest's specificity and removes the peptides with
    // missed cleavages across its sites. "No partials defined" without missed cleavages.
    void removePartials();
    // A click on a header section: sorts by its column, a second click reverses the list.
    void sortBySection(int section);
    void setAlternate(bool on);
    void setMonoisotopic(bool on);
    void setLowMass(bool on);
    // The whole list as text on the clipboard; also returned.
    QString copyToClipboard();

private:
    PeptideList peptides_;
    DigestRequest request_;
    int partials_;
    QTableView* table_;
    PeptideTableModel* model_;
    QPushButton* removePartials_;
    PeptideSorter sorter_;
    bool alternate_ = false;
    void applyColumns();
};

// The program's one cleavage dialog, made on first use.
TCleaveBox& cleaveBox();
// Registers the digest's result windows with the factory (WindowKind::Peptides).
void RegisterDigestWindows();

}  // namespace korva
