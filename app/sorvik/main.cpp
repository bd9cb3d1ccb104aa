// Sorvik: the database indexer. "--help" works without a display, so scripts can ask what it offers.
#include <QApplication>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "indexer/database_format.h"
#include "indexer/index_builder.h"
#include "indexer/ui/indexer_window.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/gui_message_sink.h"
#include "platform/qt/icons.h"
#include "platform/qt/screen_fit.h"

namespace {

constexpr const char* kUsage =
    "usage: Sorvik [--help] [--index FILE [--type TYPE]]\n"
    "\n"
    "The database indexer of KORVA 7.0. Without arguments it opens its window.\n"
    "\n"
    "options:\n"
    "  --help          show this help\n"
    "  --index FILE    make the index files of the FastA database FILE without opening a window; the\n"
    "                  progress list goes to standard output\n"
    "  --type TYPE     undetermined, pir, owl, genpep, embl-nr, ncbi-nr, swissprot or ipi (default: what\n"
    "                  the first header suggests, as the window proposes)\n";

// "Make index" without a window: the progress list on stdout, failures on stderr with exit code 1.
int indexHeadless(const std::string& path, const std::optional<std::string>& typeName) {
    korva::IndexOptions options;
    if (typeName) {
        const std::optional<int> type = korva::databaseTypeFromName(*typeName);
        if (!type) {
            std::cerr << "Sorvik: unknown database type " << *typeName << " (see \"Sorvik --help\")\n";
            return 2;
        }
        options.databaseType = *type;
    } else {
        options.databaseType = korva::proposedDatabaseTypeOfFile(path, korva::databaseTextFormatOfFile(path));
    }
    options.log = [](std::string_view line) { std::cout << line << '\n'; };
    const korva::IndexResult result = korva::buildWordIndex(path, options);
    if (result.status != korva::IndexStatus::Done) {
        std::cerr << "Sorvik: " << result.error << '\n';
        return 1;
    }
    std::cout << "Database " << korva::databaseBase(path) << " has been indexed\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> indexPath, typeName;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--index" || arg == "--type") {
            if (i + 1 >= argc) {
                std::cerr << "Sorvik: " << arg << " needs a value (see \"Sorvik --help\")\n";
                return 2;
            }
            (arg == "--index" ? indexPath : typeName) = argv[++i];
            continue;
        }
        if (arg.starts_with("-")) {
            std::cerr << "Sorvik: unknown option " << arg << " (see \"Sorvik --help\")\n";
            return 2;
        }
    }
    if (indexPath) return indexHeadless(*indexPath, typeName);
    if (typeName) {
        std::cerr << "Sorvik: --type goes with --index (see \"Sorvik --help\")\n";
        return 2;
    }
    QApplication app(argc, argv);
    korva::qt::ApplyColourSchemeFromEnvironment();
    QApplication::setApplicationName(QStringLiteral("Sorvik"));
    QApplication::setWindowIcon(korva::qt::sorvikIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("sorvik"));
    korva::qt::installScreenFit(app);
    korva::qt::GuiMessageSink sink;
    korva::ScopedMessageSink scoped(sink);
    korva::TindexerFrm window;
    sink.setParent(&window);
    window.show();
    return app.exec();
}
