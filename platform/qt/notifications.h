#pragma once
// Numbered notifications between windows. Every window of korva3 talks to the others with these numbers and
// two integer parameters; a notification is either sent (handled before the call returns) or posted (queued
// and handled when the event loop comes back to it, after the sender is done).
//
// Where a notification points at a file (ImportWebResult, the end of a sibling program) the path travels in
// `text`, so no window has to agree with another on a fixed file name in a shared folder.
#include <QPointer>
#include <QString>
#include <QMdiArea>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>


namespace korva::qt {

enum class Notification : int {
    MassesChanged = 1125,
    ChildClosed = 1126,
    OpenCommandLineFile = 1127,
    StartDigestMassSearch = 1128,
    OpenLastFile = 1129,
    SaveSequenceAs = 1130,
    SaveSequence = 1131,
    UnderlineRange = 1225,
    ClearUnderlines = 1226,
    ApplyHighlights = 1228,
    CopyToClipboard = 1229,
    PrintWindow = 1230,
    OpenDotPlot = 1325,
    ExportToClipboard = 1326,
    OpenMassSearch = 1328,
    AnnotationChanged = 1329,
    SelectionChanged = 1330,
    QuickHighlightCommand = 1331,
    SettingsChanged = 1332,
    ShowPendingMessage = 1333,
    StartPeakAnalysis = 1334,
    DigestWithPreset = 1335,
    TransferCalibration = 1336,
    SetSeriesWidth = 1337,
    ImportWebResult = 1338,
    RedoBlast = 1340,
    CopyAsGraphics = 1341,
};

// The name of a notification as the tables spell it ("MassesChanged"); "?" for a number that is none.
const char* notificationName(Notification id);

struct Notice {
    Notification id{};
    int64_t wParam = 0;
    int64_t lParam = 0;
    QString text;   // a file path or message text handed along; empty for most notifications
};

// --- What each notice carries ----------------------------------------------------------------------------------
// A notice with parameters is made with `encode` and read with `decode` of its pair here, so that sender and
// receiver cannot disagree on which parameter holds what, nor on how a range is packed. The numbers in the two
// parameters stay as the program has always sent them. Notices without a pair carry nothing but their number
// (ClearUnderlines, PrintWindow, MassesChanged...) or only `text` (ImportWebResult, ShowPendingMessage).

// ChildClosed: the slot the closed child held in its parent window.
struct ChildClosedNotice {
    int slot = 0;
    Notice encode() const;
    static ChildClosedNotice decode(const Notice& notice);
};

// OpenCommandLineFile: which argument of the command line names the file.
struct CommandLineFileNotice {
    int argumentIndex = 0;
    Notice encode() const;
    static CommandLineFileNotice decode(const Notice& notice);
};

// OpenDotPlot: the dot-plot window (false) or the dot-plot chart (true), after the pair is chosen.
struct OpenDotPlotNotice {
    bool chart = false;
    Notice encode() const;
    static OpenDotPlotNotice decode(const Notice& notice);
};

// OpenLastFile: the record of the last file to show; 0 asks which.
struct LastFileNotice {
    int recordNumber = 0;
    Notice encode() const;
    static LastFileNotice decode(const Notice& notice);
};

// SaveSequence: whether the highlights are saved too.
struct SaveSequenceNotice {
    bool withHighlights = false;
    Notice encode() const;
    static SaveSequenceNotice decode(const Notice& notice);
};

// UnderlineRange: residues first..last of the parent sequence (1-based), cleared, toggled or set. The range travels
// packed as first * 65536 + last, so both ends must stay below 65536 (a sequence holds far fewer residues); a range
// that does not fit travels as 0..0.
enum class UnderlineMode { Clear = 0, Toggle = 1, Set = 2 };
struct UnderlineRangeNotice {
    int first = 0;
    int last = 0;
    UnderlineMode mode = UnderlineMode::Set;
    Notice encode() const;
    // A mode out of range reads as Set; ends out of range as 0, which underlines nothing.
    static UnderlineRangeNotice decode(const Notice& notice);
};

// SelectionChanged: the selection result windows follow, first..last (in either order as the user dragged);
// 0..0 when there is none.
struct SelectionNotice {
    int first = 0;
    int last = 0;
    Notice encode() const;
    static SelectionNotice decode(const Notice& notice);
};

// QuickHighlightCommand: the command's number (4 the highlight dialog, 11.. the colours of the Quickcolor menu,
// 22 the typed sequence in `text`).
struct QuickHighlightNotice {
    int command = 0;
    QString text;
    Notice encode() const;
    static QuickHighlightNotice decode(const Notice& notice);
};

// ApplyHighlights: the highlight dialog's option bits.
struct ApplyHighlightsNotice {
    uint32_t optionBits = 0;
    Notice encode() const;
    static ApplyHighlightsNotice decode(const Notice& notice);
};

// DigestWithPreset: the digest command (0 an imported peptide list, 1 and 2 the cleavage dialog on that page,
// 40..49 a quick digest with enzyme slot 1..10) and the missed cleavages of a quick digest.
struct DigestNotice {
    int command = 0;
    int missedCleavages = 0;
    Notice encode() const;
    static DigestNotice decode(const Notice& notice);
};

// SetSeriesWidth: wide bars or thin ones.
struct SeriesWidthNotice {
    bool wide = false;
    Notice encode() const;
    static SeriesWidthNotice decode(const Notice& notice);
};

// A window that takes notifications. Returns whether it handled the notice.
class NotificationTarget {
public:
    virtual ~NotificationTarget() = default;
    virtual bool handleNotice(const Notice& notice) = 0;
};

// Delivers `notice` to `target` at once. False when the target is gone or takes no notifications.
bool sendNotice(QWidget* target, const Notice& notice);
// Queues `notice` for `target`; it is dropped quietly when the target is destroyed before its turn.
void postNotice(QWidget* target, Notice notice);

// Reaches the windows of the running program: the main window, the multiple-document area's active child, every
// child, or the children a window created. Children are the widgets inside the area's sub-windows.
class NotificationRouter {
public:
    static NotificationRouter& instance();

    // The main window and its document area; the router forgets both when either is destroyed.
    void attach(QWidget* mainWindow, QMdiArea* area);

    QWidget* mainWindow() const { return main_; }
    QMdiArea* area() const { return area_; }
    QWidget* activeChild() const;
    // Every child, in the area's creation order.
    std::vector<QWidget*> children() const;
    // The children whose parent window (ChildWindow::parentWindow) is `parent`, in creation order.
    std::vector<QWidget*> childrenOf(const QWidget* parent) const;

    bool sendToMain(const Notice& notice);
    void postToMain(const Notice& notice);
    bool sendToActiveChild(const Notice& notice);
    void postToActiveChild(const Notice& notice);
    // Returns how many children handled it.
    int sendToAllChildren(const Notice& notice);
    void postToAllChildren(const Notice& notice);
    int sendToChildrenOf(const QWidget* parent, const Notice& notice);

    // Test hook: called for every delivery, before the target handles it (posted notices when they arrive).
    using Observer = std::function<void(QWidget* target, const Notice& notice)>;
    void setObserverForTesting(Observer observer) { observer_ = std::move(observer); }
    void observe(QWidget* target, const Notice& notice) const {
        if (observer_) observer_(target, notice);
    }

private:
    QPointer<QWidget> main_;
    QPointer<QMdiArea> area_;
    Observer observer_;
};

inline NotificationRouter& router() { return NotificationRouter::instance(); }

}  // namespace korva::qt
