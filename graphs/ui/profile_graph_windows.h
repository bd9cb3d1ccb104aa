#pragma once
// The own-drawn profile graphs of a sequence window: the user graph (slot 15) and the primer multiplicity graph
// (slot 13), and the registration of every graph window of this library with the window factory.
#include "core/ui/window_factory.h"
#include "graphs/ui/base_graph_window.h"
#include "graphs/user_graph.h"

namespace korva {

class TuserGraphForm : public TBaseGraphWin {
    Q_OBJECT
public:
    // Draws `graph` for the parent sequence; beeps once when a residue has no row of the graph.
    explicit TuserGraphForm(const UserGraphDefinition& graph, QWidget* parent = nullptr);
    const UserGraphDefinition& definition() const { return graph_; }
    int unknownResidues() const { return unknown_; }

private:
    UserGraphDefinition graph_;
    int unknown_ = 0;
};

class TPrimerMultiWin : public TBaseGraphWin {
    Q_OBJECT
public:
    explicit TPrimerMultiWin(QWidget* parent = nullptr);

protected:
    void printExtra(QPainter& painter, const QRect& page, int top) const override;
};

// The window commands of the graph windows: hydrophobicity, charge versus pH, user graph and primer multiplicity,
// and the maker of the peptide window's charge window. The user graph
// asks its parameters first and makes nothing when that dialog is cancelled.
void RegisterGraphCommands();

}  // namespace korva
