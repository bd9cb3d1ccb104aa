#pragma once
// The peptides of a digest in a plain table, a result window of the sequence window, and the maker that
// digests the opener's sequence (through the cleavage dialog, a quick digest or an imported list) and opens it.
#include <QAbstractTableModel>

#include <string>

#include "core/sequence_record.h"
#include "core/ui/base_seq_window.h"
#include "digest/digest_request.h"
#include "digest/peptide_list.h"

class QTableView;
class QPushButton;

namespace korva {

class TCleaveBox;

class PeptideTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PeptideTableModel(const SequenceRecord& record, const PeptideList& peptides, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const SequenceRecord& record_;
    const PeptideList& peptides_;
};

class TPeptideTableWindow : public tBaseSeq {
    Q_OBJECT
public:
    // Made while the opener's record is the parent sequence; `slot` only names the window.
    TPeptideTableWindow(PeptideList peptides, DigestRequest request, int partials, int slot);

    const PeptideList& peptides() const { return peptides_; }
    const DigestRequest& request() const { return request_; }
    QTableView* table() const { return table_; }
    PeptideTableModel* model() const { return model_; }

public slots:
    // Remove partials: asks for one definition of the digest's specificity and removes the peptides with
    // missed cleavages across its sites. "No partials defined" without missed cleavages.
    void removePartials();

private:
    PeptideList peptides_;
    DigestRequest request_;
    int partials_;
    QTableView* table_;
    PeptideTableModel* model_;
    QPushButton* removePartials_;
};

// The program's one cleavage dialog, made on first use.
TCleaveBox& cleaveBox();
// Registers the digest's result windows with the factory (WindowKind::Peptides).
void RegisterDigestWindows();

}  // namespace korva
