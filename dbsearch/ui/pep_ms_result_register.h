#pragma once
// How the windows of digest search results are made, without the engine headers behind them (a file that includes
// the digest windows too would meet some of the same constants in their peptide list).
#include <functional>

namespace korva {

class tBaseSeq;
namespace qt {
class ChildWindow;
}
struct DigestSearchRecord;
struct SavedDigestResult;

// A search result the next DigestSearchResults window shows (the search driver sets it before asking the
// window factory); without one that window asks for a result file to load.
void SetPendingDigestResult(SavedDigestResult result);

// The makers of the result window (DigestSearchResults) and the combine dialog (CombineDigestSearch). The result
// window shows the result SetPendingDigestResult left, else asks for a saved one. Its Redo opens the search input
// preloaded with the result's record.
qt::ChildWindow* MakeDigestResultWindow(tBaseSeq* opener);
qt::ChildWindow* RunCombineDigestSearch(tBaseSeq* opener);

}  // namespace korva
