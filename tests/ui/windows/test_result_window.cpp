#include "tests/ui/windows/test_result_window.h"

#include <QVBoxLayout>

namespace korva::test {

TestResultWindow::TestResultWindow() : tBaseSeq(Source::Parent) {
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(QString::fromStdString(std::string(record_.sequence())), this);
    layout->addWidget(label_);
    setWindowTitle(QStringLiteral("Test result"));
}

void RegisterTestResultWindow(int* made) {
    windowFactory().add(WindowKind::TestResult, [made](tBaseSeq*) -> qt::ChildWindow* {
        if (made) ++*made;
        return new TestResultWindow;
    });
}

}  // namespace korva::test
