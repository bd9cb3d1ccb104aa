// Sorvik: the database indexer. "--help" works without a display, so scripts can ask what it offers.
#include <QApplication>

#include <cstring>
#include <iostream>
#include <string_view>

#include "indexer/ui/indexer_window.h"
#include "platform/message_sink.h"
#include "platform/qt/gui_message_sink.h"
#include "platform/qt/icons.h"

namespace {

constexpr const char* kUsage =
    "usage: Sorvik [--help]\n"
    "\n"
    "The database indexer of KORVA 7.0. Without arguments it opens its window.\n"
    "\n"
    "options:\n"
    "  --help    show this help\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg.starts_with("-")) {
            std::cerr << "Sorvik: unknown option " << arg << " (see \"Sorvik --help\")\n";
            return 2;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvik"));
    QApplication::setWindowIcon(korva::qt::sorvikIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("sorvik"));
    korva::qt::GuiMessageSink sink;
    korva::ScopedMessageSink scoped(sink);
    korva::TindexerFrm window;
    sink.setParent(&window);
    window.show();
    return app.exec();
}
