#include "digest/ui/digest_commands.h"

#include "core/ui/base_seq_window.h"
#include "core/ui/window_commands.h"
#include "digest/ui/cleavage_analysis_window.h"
#include "digest/ui/coverage_window.h"
#include "digest/ui/glycosylation_window.h"
#include "digest/ui/hplc_trace_window.h"
#include "digest/ui/ladder_window.h"
#include "digest/ui/peptide_info_dialog.h"
#include "digest/ui/peptide_table_window.h"
#include "platform/qt/notifications.h"

namespace korva {

void RegisterDigestCommands() {
    // The sequence window runs a digest itself (cleavage dialog, then the peptide window by kind): the command asks
    // it for the dialog's first page, as its own menu does.
    RegisterWindowCommand({.name = "actionAutomaticDigest",
                           .caption = "Automatic digest",
                           .iconText = "Digest",
                           .ownIcon = "digest",
                           .captionBeside = true,
                           .needs = CommandNeeds::SequenceWindow,
                           .owner = "digest windows",
                           .kind = WindowKind::Peptides,
                           .make = MakePeptideWindow,
                           .run = [](tBaseSeq* active) {
                               qt::sendNotice(active, qt::DigestNotice{.command = 1}.encode());
                           }});
    RegisterWindowCommand({.name = "actionCoverage",
                           .caption = "Coverage analysis",
                           .owner = "digest windows",
                           .kind = WindowKind::CoverageMap,
                           .make = MakeCoverageWindow});
    // Opened from the sequence window's own menu alone, so it needs a maker, not a command.
    windowFactory().add(WindowKind::CleavageAnalysis, MakeCleavageAnalysisWindow);
    // Opened from the sequence window's and the peptide window's own menus only.
    windowFactory().add(WindowKind::Ladder, MakeLadderWindow);
    windowFactory().add(WindowKind::Glycosylation, MakeGlycosylationWindow);
    windowFactory().add(WindowKind::HplcTrace, MakeHplcTraceWindow);
    windowFactory().add(WindowKind::PeptideInformation, MakePeptideInformation);
}

}  // namespace korva
