/*
 * Registers eight window commands that share one owner label: the FastA database search, the
 * digest database maker, and the digest mass, protein mass and peptide list searches. Before
 * registering them, it gives the digest search driver a way to switch the main window's mass file.
 */
#include "dbsearch/ui/dbsearch_commands.h"

#include "core/ui/window_commands.h"
#include "dbsearch/ui/db_search_form.h"
#include "dbsearch/ui/make_digest_db_dialog.h"
#include "dbsearch/ui/pep_ms_result_register.h"
#include "dbsearch/ui/peptide_list_window.h"
#include "dbsearch/ui/protein_mass_dialog.h"
#include "dbsearch/ui/search_driver.h"

namespace korva {

void RegisterDatabaseSearchCommands() {
    // One owner string for all eight commands, so they are all grouped under the same label.
    const std::string owner = "database search windows";
    // A search record may name another mass file: the main window's box selects it, as a user would.
    DigestSearchDriver::instance().setMassFileSwitcher([](const std::string& massFile) {
        if (mainWindowHooks().chooseMassFile) mainWindowHooks().chooseMassFile(massFile);
    });
    // The FastA search's maker runs the form modally and returns null, so this command never
    // leaves a child window behind.
    RegisterWindowCommand({.name = "actionOpenFastaDatabase",
                           .caption = "Open &FastA database",
                           .iconText = "FastA db",
                           .ownIcon = "database",
                           .owner = owner,
                           .kind = WindowKind::DatabaseSearch,
                           .make = RunDatabaseSearch});
    RegisterWindowCommand({.name = "actionMakeDigestDatabase",
                           .caption = "&Make Digest Database",
                           .owner = owner,
                           .kind = WindowKind::MakeDigestDatabase,
                           .make = MakeDigestDatabase});
    // F11 is bound only to the single digest mass search. captionBeside shows its icon text next
    // to the icon on the toolbar.
    RegisterWindowCommand({.name = "actionDigestMassSearch",
                           .caption = "&Digest mass search",
                           .shortcut = QKeySequence(Qt::Key_F11),
                           .iconText = "Digest search",
                           .ownIcon = "digest-search",
                           .captionBeside = true,
                           .owner = owner,
                           .kind = WindowKind::DigestSearchInput,
                           .make = RunDigestSearch});
    RegisterWindowCommand({.name = "actionMultipleDigestSearch",
                           .caption = "M&ultiple digest mass search",
                           .owner = owner,
                           .kind = WindowKind::MultipleDigestSearch,
                           .make = RunMultipleDigestSearch});
    // Opens the results window of a finished digest search. It is separate from the combine
    // command below, which merges searches.
    RegisterWindowCommand({.name = "actionViewDigestSearch",
                           .caption = "&View digest mass search",
                           .owner = owner,
                           .kind = WindowKind::DigestSearchResults,
                           .make = MakeDigestResultWindow});
    RegisterWindowCommand({.name = "actionCombineDigestSearch",
                           .caption = "C&ombine digest search...",
                           .owner = owner,
                           .kind = WindowKind::CombineDigestSearch,
                           .make = RunCombineDigestSearch});
    RegisterWindowCommand({.name = "actionProteinMassSearch",
                           .caption = "Protein mass search",
                           .owner = owner,
                           .kind = WindowKind::ProteinMassSearch,
                           .make = RunProteinMassSearchDialog});
    RegisterWindowCommand({.name = "actionSearchPeptideList",
                           .caption = "Search peptide list",
                           .owner = owner,
                           .kind = WindowKind::PeptideListSearch,
                           .make = RunPeptideListSearch});
}

}  // namespace korva
