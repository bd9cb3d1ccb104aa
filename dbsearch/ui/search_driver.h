#pragma once
// The main window's digest mass search commands, run from this library because their dialogs live here: the
// input dialog (or the multiple-search dialog), the search with its status window, one search after another,
// and each result handed to the result window. The main window reaches them through the window factory
// (WindowKind::DigestSearchInput and WindowKind::MultipleDigestSearch), app/korva3 wires them at start.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dbsearch/digest_search_types.h"
#include "seqio/peak_list.h"

class QWidget;

namespace korva {

class tBaseSeq;
namespace qt {
class ChildWindow;
}

// Runs one search and returns what it found. The default runs it under the status window ("Peptide search
// status") on the program's mass table, enzyme list and folders, after making the raw FastA digest database anew
// when `rebuild` asks for it; tests put a recorder in its place.
using DigestSearchRunner =
    std::function<DigestSearchResult(const DigestSearchRecord& record, bool rebuild, QWidget* parent)>;

class DigestSearchDriver {
public:
    static DigestSearchDriver& instance();

    void setRunner(DigestSearchRunner runner) { runner_ = std::move(runner); }
    // Selects a mass file of the system folder in the main window (its mass-file box).
    void setMassFileSwitcher(std::function<void(const std::string&)> switcher) { switchMassFile_ = std::move(switcher); }

    // "&Digest mass search": returns the result window made for the search, or null (cancelled, nothing found,
    // no result window in this build: then the result is kept in results()).
    qt::ChildWindow* runSingle(QWidget* parent);
    // "M&ultiple digest mass search": shows each search's result window as it comes; returns null.
    qt::ChildWindow* runMultiple(QWidget* parent);

    // Ticks between the searches of a multiple search (200 = 11.2 s, time to look at a result); 0 in tests.
    int pauseTicks = 200;
    // The record the next input dialog opens with instead of the defaults (a redone search); cleared by Cancel.
    std::optional<DigestSearchRecord> lastSearch;
    // Results no result window took, oldest first.
    std::vector<DigestSearchResult>& results() { return results_; }
    void forgetSavedDefaults() { savedDefaults_.reset(); }
    // The searches of the running (or last) multiple search that were left when the user cancelled.
    int cancelledSearches = 0;

private:
    DigestSearchRecord defaults() const;
    qt::ChildWindow* handOver(DigestSearchResult result);
    DigestSearchResult run(const DigestSearchRecord& record, bool rebuild, QWidget* parent);

    DigestSearchRunner runner_;
    std::function<void(const std::string&)> switchMassFile_;
    std::vector<DigestSearchResult> results_;
    // The mass list of the last search run with "Save settings": the settings hold the parameters, not the masses.
    std::optional<DigestSearchRecord> savedDefaults_;
};

// The result window's half of the hand-over: the search the driver just ran, taken once by the window that
// WindowKind::DigestSearchResults makes.
std::optional<DigestSearchResult> TakePendingDigestSearchResult();

// "&Edit && Pre-screen" shows the "Enable/disable peptide masses" dialog of the mass spectrometry windows, which
// this library may not link: the program hands it over at start. False when the user cancelled.
using PreScreenDialog = std::function<bool(QWidget* parent, PeakList& list)>;
void setPreScreenDialog(PreScreenDialog dialog);

// The makers of the two commands (WindowKind::DigestSearchInput, MultipleDigestSearch): the search input, then
// the searches and their result windows.
qt::ChildWindow* RunDigestSearch(tBaseSeq* opener);
qt::ChildWindow* RunMultipleDigestSearch(tBaseSeq* opener);

}  // namespace korva
