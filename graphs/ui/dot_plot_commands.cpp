// The dot plot's commands: both ask for the pair first, from the main window and from a sequence window alike.
#include "core/pending_sequence.h"
#include "core/ui/base_seq_window.h"
#include "core/ui/sequence_pair_dialog.h"
#include "core/ui/window_commands.h"
#include "graphs/ui/dot_plot_chart.h"
#include "graphs/ui/dot_plot_form.h"

namespace korva {

namespace {

template <typename Window>
qt::ChildWindow* makeForPair(tBaseSeq* opener) {
    const auto pair = ChooseSequencePair(TDotPlotDlg::Purpose::DotPlot, opener);
    if (!pair) return nullptr;
    // Both records are copied while the window is made; the windows they came from may close afterwards.
    ScopedParentSequence named(&pair->first->record(), &pair->second->record());
    return new Window;
}

}  // namespace

void RegisterDotPlotCommands() {
    const std::string owner = "graph windows";
    RegisterWindowCommand({.name = "actionDotPlot",
                           .caption = "Dot plot",
                           .iconText = "Dot plot",
                           .ownIcon = "dotplot",
                           .needs = CommandNeeds::AnyWindow,
                           .owner = owner,
                           .kind = WindowKind::DotPlot,
                           .make = makeForPair<TDotPlotForm>});
    // The sequence window's Graph menu and the main window's OpenDotPlot notice offer the chart.
    RegisterWindowCommand({.name = "actionDotPlotChart",
                           .caption = "Dot-Plot chart",
                           .needs = CommandNeeds::AnyWindow,
                           .owner = owner,
                           .kind = WindowKind::DotPlotChart,
                           .make = makeForPair<TDotPlotChart>});
}

}  // namespace korva
