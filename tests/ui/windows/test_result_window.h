#pragma once
// A result window of a library of its own, below shell/ui and beside nothing: it shows that a window of any
// subsystem can derive from the window base and be opened by the sequence window through the factory, with no
// library including one above it.
#include <QLabel>

#include <functional>
#include <string>

#include "core/ui/base_seq_window.h"

namespace korva::test {

class TestResultWindow : public tBaseSeq {
    Q_OBJECT
public:
    TestResultWindow();
    QString shownSequence() const { return label_->text(); }

private:
    QLabel* label_;
};

// Registers TestResultWindow as WindowKind::TestResult; counts how many were made.
void RegisterTestResultWindow(int* made = nullptr);

// A feature of its own: one descriptor, "actionTestResult" ("&Test result", Ctrl+Shift+T) at the end of the
// Utilities menu and of the Various toolbar, opening TestResultWindow from the active sequence window while
// `unavailable` says nothing.
void RegisterTestResultCommand(std::function<std::string()> unavailable, int* made = nullptr);

}  // namespace korva::test
