/*
 * Registers the mass spectrometry windows with the program. Five entries are window commands, each
 * with a caption, an optional icon, an owner group, a window kind and the function that builds the
 * window. Three more kinds go straight into the window factory, because no menu of the main window
 * opens them and only another window asks for them by kind. Each entry ties one WindowKind to one
 * maker function taking the opening sequence window.
 */
#include "ms/ui/ms_commands.h"

#include "core/ui/window_commands.h"
#include "core/ui/window_factory.h"
#include "ms/ui/cys_link_form.h"
#include "ms/ui/exclusion_list_dialog.h"
#include "ms/ui/fragment_form.h"
#include "ms/ui/mass_differences_window.h"
#include "ms/ui/mass_search_form.h"
#include "ms/ui/msms_chart_dialog.h"
#include "ms/ui/peak_input_dialog.h"
#include "ms/ui/simulated_spectrum_window.h"

namespace korva {

// Each maker receives the opening tBaseSeq, or ignores it, and returns the child window it made,
// or null when it leaves none open.
void RegisterMassSpectrometryCommands() {
    // Only this command and the next need a sequence window and show their caption beside the
    // icon; the other three leave those fields at their defaults.
    RegisterWindowCommand({.name = "actionMsms",
                           .caption = "MS/MS fragmentation",
                           .iconText = "MS/MS",
                           .ownIcon = "msms",
                           .captionBeside = true,
                           .needs = CommandNeeds::SequenceWindow,
                           .owner = "mass spectrometry windows",
                           .kind = WindowKind::Fragments,
                           .make = MakeFragmentWindow});
    RegisterWindowCommand({.name = "actionMassSearch",
                           .caption = "Mass search",
                           .iconText = "Mass search",
                           .ownIcon = "search",
                           .captionBeside = true,
                           .needs = CommandNeeds::SequenceWindow,
                           .owner = "mass spectrometry windows",
                           .kind = WindowKind::MassSearch,
                           .make = MakeMassSearchWindow});
    RegisterWindowCommand({.name = "actionPeakAnalysis",
                           .caption = "&MS peak analysis",
                           .iconText = "Peaks",
                           .ownIcon = "peaks",
                           .owner = "mass spectrometry windows",
                           .kind = WindowKind::PeakAnalysis,
                           .make = RunPeakAnalysis});
    // The mass difference window needs no opener: the lambda ignores the sequence window and
    // builds a bare TmassDiffDlg.
    RegisterWindowCommand({.name = "actionMassDifference",
                           .caption = "&Mass difference",
                           .owner = "mass spectrometry windows",
                           .kind = WindowKind::MassDifferences,
                           .make = [](tBaseSeq*) -> qt::ChildWindow* { return new TmassDiffDlg; }});
    // The peptide window's "M&ass spectrum": its own command, not one of the main window.
    windowFactory().add(WindowKind::SimulatedSpectrum, MakeSimulatedSpectrumWindow);
    // RunSpectrumViewer runs its dialog modally and returns null, so this command leaves no child
    // window behind.
    RegisterWindowCommand({.name = "actionMsmsTest",
                           .caption = "Ms/ms test",
                           .owner = "mass spectrometry windows",
                           .kind = WindowKind::SpectrumViewer,
                           .make = RunSpectrumViewer});
    // Opened only by a peptide window, on its digest.
    windowFactory().add(WindowKind::InclusionList, RunExclusionList);
    // Opened by a peptide window, not from a menu of the main window.
    windowFactory().add(WindowKind::CysCrossLinks, MakeCysCrossLinkWindow);
}

}  // namespace korva
