#pragma once
// The one QApplication of a window test program, made on first use (offscreen under ctest).
#include <QApplication>

namespace korva::test {

inline QApplication& guiApplication() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace korva::test
