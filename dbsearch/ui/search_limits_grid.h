#pragma once
// The grid of digest search limits ("Low mass" ... "Mass type"): one value column the user edits, with a spin box
// for the overlaps (0..3) and the min. hits (3..10) and a list for the mass type. Shared by the single-search
// dialog and the parameter dialog of the multiple search.

#include "dbsearch/digest_search_input.h"

#include <QTableWidget>

namespace korva {

class SearchLimitsGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Row { LowMass, HighMass, Precision, Minimum, MonoMass, Overlaps, MinHits, MassType, ResidueType, RowCount };

    explicit SearchLimitsGrid(QWidget* parent = nullptr);

    void setLimits(const SearchLimits& limits);
    // The values as typed; a value that is no number keeps the one last set.
    SearchLimits limits() const;
    // "Residue tp" shows the letter the rows are tagged with; it follows the dialog's choice.
    void setResidueType(char letter);

private:
    // The unit cells of "Mass type" and "Residue type" in words ("neutral", "sequence").
    void explainCodes();

    SearchLimits shown_;
};

}  // namespace korva
