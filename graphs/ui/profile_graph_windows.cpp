#include "graphs/ui/profile_graph_windows.h"

#include <QApplication>
#include <QPainter>

#include "core/mass_table.h"
#include "graphs/residue_profiles.h"
#include "graphs/ui/charge_windows.h"
#include "graphs/ui/composition_search_form.h"
#include "graphs/ui/dot_plot_form.h"
#include "graphs/ui/antigenic_form.h"
#include "graphs/ui/gel_form.h"
#include "graphs/ui/helix_form.h"
#include "graphs/ui/hydrophobicity_chart.h"
#include "graphs/ui/secondary_structure_chart.h"
#include "graphs/ui/user_graph_dialog.h"
#include "core/ui/window_commands.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

TuserGraphForm::TuserGraphForm(const UserGraphDefinition& graph, QWidget* parent) : TBaseGraphWin(parent), graph_(graph) {
    ClampUserGraph(graph_);
    setWindowTitle(QStringLiteral("User graph -> ") + qt::fromCp1252(graph_.name));
    const UserGraphAxis axis = UserGraphYAxis(graph_);
    setAxisTitles(QStringLiteral("Residue"), qt::fromCp1252(axis.title));
    setTickStep(10);
    setRange(0, record_.length, axis.low, axis.high);
    const UserGraphCurves curves = ComputeUserGraph(graph_, record_.sequence(), globalMassTable());
    int mask = 0;
    for (int g = 1; g <= graph_.graphCount; ++g) {
        setCurveValues(g, curves.curves[static_cast<size_t>(g - 1)]);
        curve(g).legend = qt::fromCp1252(graph_.ids[static_cast<size_t>(g - 1)]).left(20);
        mask |= 1 << (g + 2);
    }
    setCurveMask(mask);
    setExtraText(qt::fromCp1252(graph_.comment));
    unknown_ = curves.unknownResidues;
    if (unknown_ > 0) QApplication::beep();
}

TPrimerMultiWin::TPrimerMultiWin(QWidget* parent) : TBaseGraphWin(parent) {
    setWindowTitle(QStringLiteral("Primer multiplicity for ") + qt::fromCp1252(record_.name));
    setAxisTitles(QStringLiteral("Residue"), QStringLiteral("Multiplicity"));
    setTickStep(10);
    setYMultiplier(10);
    setRange(record_.activeStart, std::max(record_.activeStart, record_.length), 0, 50);
    const auto curves = PrimerMultiplicity(record_.sequence());
    for (size_t c = 0; c < curves.size(); ++c) {
        setCurveValues(static_cast<int>(c) + 1, curves[c]);
        curve(static_cast<int>(c) + 1).legend = QString::fromLatin1(kPrimerLegends[c].data(), static_cast<int>(kPrimerLegends[c].size()));
    }
    setCurveMask(1 << 3 | 1 << 4 | 1 << 5 | 1 << 6);   // curves 1..4
    setSelectionBandEnabled(true);
}

void TPrimerMultiWin::printExtra(QPainter& painter, const QRect& page, int top) const {
    const int line = painter.fontMetrics().height();
    painter.drawText(QPoint(page.left(), top + line), QStringLiteral("First residue in selection: %1").arg(selectionFirst()));
    painter.drawText(QPoint(page.left(), top + 2 * line), QStringLiteral("Last residue in selection : %1").arg(selectionLast()));
}

void RegisterGraphCommands() {
    const std::string owner = "graph windows";
    RegisterWindowCommand({.name = "actionHydrophobicity",
                           .caption = "Hydrophobicity",
                           .iconText = "Hydro",
                           .ownIcon = "hydrophobicity",
                           .needs = CommandNeeds::SequenceWindow,
                           .owner = owner,
                           .kind = WindowKind::Hydrophobicity,
                           .make = [](tBaseSeq*) -> qt::ChildWindow* { return new ThydroChart; }});
    RegisterWindowCommand({.name = "actionTitration",
                           .caption = "Titration (charge vs pH)",
                           .iconText = "Titration",
                           .ownIcon = "titration",
                           .needs = CommandNeeds::SequenceWindow,
                           .owner = owner,
                           .kind = WindowKind::ChargeVersusPh,
                           .make = [](tBaseSeq*) -> qt::ChildWindow* { return new TChargeVsPhChart; }});
    // The peptide window's charge window: its own command, not one of the main window.
    windowFactory().add(WindowKind::PeptideCharge, [](tBaseSeq*) -> qt::ChildWindow* { return new TChargeWin; });
    // Only the sequence window's Graph menu offers these two.
    RegisterWindowCommand({.name = "actionPrimerMultiplicity",
                           .caption = "&Primer Multiplicity",
                           .needs = CommandNeeds::SequenceWindow,
                           .owner = owner,
                           .kind = WindowKind::PrimerMultiplicity,
                           .make = [](tBaseSeq*) -> qt::ChildWindow* { return new TPrimerMultiWin; }});
    RegisterWindowCommand({.name = "actionUserGraph",
                           .caption = "&User Graph...",
                           .needs = CommandNeeds::SequenceWindow,
                           .owner = owner,
                           .kind = WindowKind::UserGraph,
                           .make = [](tBaseSeq* opener) -> qt::ChildWindow* {
                               TUserGraphDlg dialog(globalUserGraph(), opener);
                               if (qt::runModal(dialog) != QDialog::Accepted) return nullptr;
                               return new TuserGraphForm(globalUserGraph());
                           }});
    // Opened from the main window alone, a new gel each time; it imports the sequence windows itself.
    RegisterWindowCommand({.name = "actionSimulatedGel",
                           .caption = "&Simulated 2D gel",
                           .iconText = "2D gel",
                           .ownIcon = "gel",
                           .needs = CommandNeeds::Nothing,
                           .owner = owner,
                           .kind = WindowKind::SimulatedGel,
                           .make = MakeGelWindow});
    RegisterDotPlotCommands();
    RegisterWindowCommand({.name = "actionSecondaryStructure",
                           .caption = "Secondary structure",
                           .iconText = "2nd str",
                           .ownIcon = "structure",
                           .needs = CommandNeeds::SequenceWindow,
                           .owner = owner,
                           .kind = WindowKind::SecondaryStructure,
                           .make = MakeSecondaryStructureWindow});
    // The sequence window's Graph menu opens these two; the main window has no command for them.
    windowFactory().add(WindowKind::HelicalWheel, MakeHelicalWheelWindow);
    windowFactory().add(WindowKind::AntigenicSites, MakeAntigenicSitesWindow);
    windowFactory().add(WindowKind::CompositionSearch, MakeCompositionSearchWindow);
}

}  // namespace korva
