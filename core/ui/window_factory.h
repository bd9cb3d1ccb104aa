#pragma once
// Result windows are made by kind. The sequence window of shell/ui opens peptide windows of digest/ui, fragment
// windows of ms/ui, graphs of graphs/ui and search results of dbsearch/ui, and the main window opens some of them
// too; none of those libraries may link another beside or above it. So each subsystem's window library hands its
// makers to this table when the program starts (app/korva3 does the wiring), and whoever opens a window asks
// the table by kind. A kind nobody registered is simply missing: a command that needs it stays disabled.
#include <functional>
#include <map>

#include "platform/qt/child_window.h"

namespace korva {

class tBaseSeq;

enum class WindowKind {
    // A sequence window's own results (see SequenceWindowSlot for where it keeps each).
    Peptides,
    MassSearch,
    Annotation,
    ChargeVersusPh,
    Fragments,
    Ladder,
    CompositionSearch,
    Hydrophobicity,
    SecondaryStructure,
    PrimerMultiplicity,
    UserGraph,
    CleavageAnalysis,
    BlastResults,
    HelicalWheel,
    AntigenicSites,
    // Results of results, and windows the main window opens.
    Glycosylation,
    SequenceInformation,
    ProteinExplorer,
    CoverageMap,
    DigestComparison,
    ModificationWhatIf,
    PeptideInformation,
    PeptideCharge,
    HplcTrace,
    MassDifferences,
    CrossLinkSearch,
    CysCrossLinks,
    SimulatedSpectrum,
    InclusionList,
    SpectrumViewer,
    PeakAnalysis,
    DigestSearchResults,
    ProteinMassSearch,
    PeptideListSearch,
    SimulatedGel,
    DotPlot,
    DotPlotChart,
    DatabaseSearch,
    CombineDigestSearch,
    MakeDigestDatabase,
    // A new sequence window of the pending sequence (the main window makes it; others ask for it by kind).
    SequenceWindow,
    // Commands that run dialogs of a subsystem and then open its result windows; the maker returns the window.
    DigestSearchInput,
    MultipleDigestSearch,
    // Web retrieval's dialogs (they open beside the documents; their makers return no child window).
    WebEntrez,
    RetrieveList,
    SetupProxy,
    UpdateCheck,           // the Help menu's check, which asks to opt in first
    AutomaticUpdateCheck,  // the start-up check of every 15th run, quiet unless there is news
    // Windows that exist only in tests of this table.
    TestResult,
};

// The child slot a sequence window keeps a result of `kind` in; 0 for kinds a sequence window does not keep.
// Peptide windows take 1 (a second and third digest go to 2 and 3).
int SequenceWindowSlot(WindowKind kind);

class WindowFactory {
public:
    // Makes the window; `opener` is the window whose command asked for it (null from the main window). The
    // maker may return null when the user cancelled a question on the way.
    using Maker = std::function<qt::ChildWindow*(tBaseSeq* opener)>;

    static WindowFactory& instance();

    // Registers (or replaces) the maker of `kind`.
    void add(WindowKind kind, Maker make);
    void remove(WindowKind kind);
    bool has(WindowKind kind) const;
    // Null when no maker is registered for `kind` or the maker made nothing.
    qt::ChildWindow* make(WindowKind kind, tBaseSeq* opener) const;

private:
    std::map<WindowKind, Maker> makers_;
};

inline WindowFactory& windowFactory() { return WindowFactory::instance(); }

// What a digest opened as WindowKind::Peptides is to do, carried as properties of the opener while the maker
// runs: the command (1, 2 the cleavage dialog on page 1 or 2; 40..49 quick digest with enzyme slot 1..10; 0 an
// imported peptide list, cut where it already is), the missed cleavages of a quick digest, and the slot the
// window will take (its caption names it).
constexpr const char* kDigestCommandProperty = "korvaDigestCommand";
constexpr const char* kDigestMissedProperty = "korvaDigestMissed";
constexpr const char* kDigestSlotProperty = "korvaDigestSlot";
// The highlighted range (a QPoint: first, last) a sequence window asks WindowKind::PeptideInformation about, set
// while the maker runs; without it and without a peptide window's list the maker says "No peptide highlighted".
constexpr const char* kPeptideRangeProperty = "korvaPeptideRange";
// Whether the window opening WindowKind::PeptideInformation shows residues in three-letter code (a bool).
constexpr const char* kThreeLetterProperty = "korvaThreeLetter";

}  // namespace korva
