#pragma once
// How the program opens the windows of digest search results, without the engine headers behind them (the
// program's entry includes the digest windows too, whose peptide list names some of the same constants).
#include <functional>

namespace korva {

class WindowFactory;
struct DigestSearchRecord;
struct SavedDigestResult;

// A search result the next DigestSearchResults window shows (the search driver sets it before asking the
// window factory); without one that window asks for a result file to load.
void SetPendingDigestResult(SavedDigestResult result);

// Registers the result window (DigestSearchResults) and the combine dialog (CombineDigestSearch).
// `openPending` makes a sequence window of the pending sequence; `startSearch` opens the search input preloaded
// with a record (Redo), and without it Redo is disabled.
void RegisterDigestResultWindows(WindowFactory& factory, std::function<void()> openPending,
                                 std::function<void(const DigestSearchRecord&)> startSearch = {});

}  // namespace korva
