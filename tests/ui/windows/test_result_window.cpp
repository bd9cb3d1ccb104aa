/*
 * Provides a test window derived from tBaseSeq that shows its record's sequence in a label. The
 * window can be reached in two ways: as a plain factory entry for WindowKind::TestResult, or
 * through a full command descriptor whose make function builds the same window. Both creators add
 * one to an optional counter on each window made.
 */
#include "tests/ui/windows/test_result_window.h"

#include <QVBoxLayout>

#include "core/ui/window_commands.h"

namespace korva::test {

// The label is filled once, from record_ as it stands after the base constructor has run.
TestResultWindow::TestResultWindow() : tBaseSeq(Source::Parent) {
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(QString::fromStdString(std::string(record_.sequence())), this);
    layout->addWidget(label_);
    setWindowTitle(QStringLiteral("Test result"));
}

void RegisterTestResultWindow(int* made) {
    // The counter pointer is captured by value, so the int it points to must outlive the
    // registration; a null pointer skips the counting.
    windowFactory().add(WindowKind::TestResult, [made](tBaseSeq*) -> qt::ChildWindow* {
        if (made) ++*made;
        return new TestResultWindow;
    });
}

// unavailable is moved into the descriptor, and made is handled the same way as in
// RegisterTestResultWindow.
void RegisterTestResultCommand(std::function<std::string()> unavailable, int* made) {
    RegisterWindowCommand({.name = "actionTestResult",
                           .caption = "&Test result",
                           .shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                           .iconText = "Test",
                           .ownIcon = "search",
                           .captionBeside = true,
                           .needs = CommandNeeds::SequenceWindow,
                           .owner = "test windows",
                           .kind = WindowKind::TestResult,
                           .make = [made](tBaseSeq*) -> qt::ChildWindow* {
                               if (made) ++*made;
                               return new TestResultWindow;
                           },
                           .unavailable = std::move(unavailable),
                           .menu = CommandMenu::Utilities,
                           .toolbar = CommandToolbar::Various});
}

}  // namespace korva::test
