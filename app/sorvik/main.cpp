// Sorvik: the database indexer. "--help" works without a display, so scripts can ask what it offers.
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "core/program_folders.h"
#include "indexer/database_conversion.h"
#include "indexer/indexer_settings.h"
#include "indexer/database_format.h"
#include "indexer/index_builder.h"
#include "indexer/ui/indexer_window.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/gui_message_sink.h"
#include "platform/qt/icons.h"
#include "platform/qt/screen_fit.h"

namespace {

constexpr const char* kUsage =
    "usage: Sorvik [--help] [--index FILE [--type TYPE]] [--convert FILE --to KIND [--out NAME] [--max-name N]\n"
    "              [--upper] [--accession-only]] [--filter FILE [--limits L] [--mass LOW-HIGH] [--ignore-composition]\n"
    "              [--ignore-mass] [--out NAME]] [--append FILE --into DB] [--peek FILE]\n"
    "\n"
    "The database indexer of KORVA 7.0. Without arguments it opens its window.\n"
    "\n"
    "options:\n"
    "  --help          show this help\n"
    "  --index FILE    make the index files of the FastA database FILE without opening a window; the\n"
    "                  progress list goes to standard output\n"
    "  --type TYPE     undetermined, pir, owl, genpep, embl-nr, ncbi-nr, swissprot or ipi (default: what\n"
    "                  the first header suggests, as the window proposes)\n"
    "  --convert FILE  convert FILE as --to says: swissprot (flat file to NAME.SEQ, .IDX, .FC1; NAME default\n"
    "                  SWISS), ncbi-nr, embl-nr, other (standard FastA headers of at most --max-name\n"
    "                  characters, default 200; --upper raises residues), crlf (CR LF line ends, in place\n"
    "                  without --out; --accession-only repeats a lone accession as description), text\n"
    "                  (\"*\"-ended entries to FastA)\n"
    "  --filter FILE   write the entries within the composition limits (--limits D=0-20,W=0-5,...; * for\n"
    "                  every residue) and protein mass (--mass 5-100 kDa) to --out (default DBSORT.DAT)\n"
    "  --append FILE   add FILE to the end of the database --into DB\n"
    "  --peek FILE     show whether FILE is FastA, its text kind and its first 10,000 bytes\n";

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

// An output named without a folder goes beside the input, as the window writes it.
std::string besideInput(const std::string& input, const std::string& name) {
    return name.find('/') != std::string::npos ? name : korva::joinPath(korva::folderOf(input), name);
}

std::string withoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int finish(const korva::ConversionResult& result, const std::string& done) {
    if (result.status != korva::ConversionStatus::Done) {
        std::cerr << "Sorvik: " << result.error << '\n';
        return 1;
    }
    std::cout << done << '\n';
    if (!result.note.empty()) std::cout << result.note << '\n';
    return 0;
}

// The conversions, the filter, appending and the view without a window.
int convertHeadless(const std::map<std::string, std::string, std::less<>>& values, const std::set<std::string>& flags) {
    auto value = [&](std::string_view key) -> std::optional<std::string> {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const korva::ProgressFn quiet;
    if (const auto path = value("--peek")) {
        if (!korva::fileExists(*path)) {
            std::cerr << "Sorvik: File does not exist: " << *path << '\n';
            return 1;
        }
        std::cout << korva::peekDatabase(*path) << '\n';
        return 0;
    }
    if (const auto path = value("--append")) {
        const auto database = value("--into");
        if (!database) {
            std::cerr << "Sorvik: --append needs --into DB (see \"Sorvik --help\")\n";
            return 2;
        }
        return finish(korva::appendDatabase(*database, *path), "File added!");
    }
    if (const auto path = value("--filter")) {
        korva::FilterOptions options;
        options.ignoreComposition = flags.contains("--ignore-composition");
        options.ignoreMass = flags.contains("--ignore-mass");
        std::string error;
        if (const auto limits = value("--limits"); limits && !korva::parseCompositionLimits(*limits, options, error)) {
            std::cerr << "Sorvik: --limits takes " << error << '\n';
            return 2;
        }
        if (const auto mass = value("--mass"); mass && !korva::parseMassLimits(*mass, options, error)) {
            std::cerr << "Sorvik: --mass takes " << error << '\n';
            return 2;
        }
        const std::string output = besideInput(*path, value("--out").value_or("DBSORT.DAT"));
        const korva::ConversionResult result = korva::filterDatabase(*path, output, options);
        return finish(result, "Filtered database " + output + " containing " + std::to_string(result.written) +
                                  " sequence entries has been created from " + *path + " (" +
                                  std::to_string(result.read) + " entries)");
    }
    const std::string path = *value("--convert");
    const std::string kind = value("--to").value_or("");
    const std::optional<std::string> out = value("--out");
    if (kind == "swissprot")
        return finish(korva::convertSwissProt(path, besideInput(path, withoutExtension(out.value_or("SWISS")))),
                      "Database conversion done");
    if (kind == "ncbi-nr" || kind == "embl-nr" || kind == "other") {
        korva::NonRedundantOptions options;
        options.kind = kind == "ncbi-nr"   ? korva::NonRedundantKind::Ncbi
                       : kind == "embl-nr" ? korva::NonRedundantKind::Embl
                                           : korva::NonRedundantKind::Other;
        if (const auto max = value("--max-name")) {
            char* end = nullptr;
            const long n = std::strtol(max->c_str(), &end, 10);
            if (*end != '\0' || n < 10 || n > 999) {
                std::cerr << "Sorvik: --max-name takes a whole number from 10 to 999\n";
                return 2;
            }
            options.maxNameLength = static_cast<int>(n);
        }
        options.upperCase = flags.contains("--upper");
        std::string name = out.value_or(kind == "ncbi-nr"   ? "NCBInr"
                                        : kind == "embl-nr" ? "EMBLnr"
                                                            : withoutExtension(korva::fileNameOf(path)));
        if (!korva::fileNameHasExtension(name)) name += ".SEQ";
        return finish(korva::convertNonRedundant(path, besideInput(path, name), options), "Database conversion done");
    }
    if (kind == "crlf")
        return finish(korva::convertLineEnds(path, out ? besideInput(path, *out) : std::string(),
                                             flags.contains("--accession-only")),
                      "DOS format conversion done");
    if (kind == "text") {
        std::string name = out.value_or(withoutExtension(korva::fileNameOf(path)));
        if (!korva::fileNameHasExtension(name)) name += ".seq";
        return finish(korva::convertPlainText(path, besideInput(path, name)), "Database " + name + " written to disk");
    }
    std::cerr << "Sorvik: --convert needs --to swissprot, ncbi-nr, embl-nr, other, crlf or text (see \"Sorvik --help\")\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> indexPath, typeName;
    std::map<std::string, std::string, std::less<>> values;
    std::set<std::string> flags;
    static const std::set<std::string_view> kValueOptions = {"--convert", "--to",     "--out",    "--max-name",
                                                              "--filter",  "--limits", "--mass",   "--append",
                                                              "--into",    "--peek"};
    static const std::set<std::string_view> kFlags = {"--upper", "--accession-only", "--ignore-composition",
                                                       "--ignore-mass"};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--index" || arg == "--type" || kValueOptions.contains(arg)) {
            if (i + 1 >= argc) {
                std::cerr << "Sorvik: " << arg << " needs a value (see \"Sorvik --help\")\n";
                return 2;
            }
            if (arg == "--index") indexPath = argv[++i];
            else if (arg == "--type") typeName = argv[++i];
            else values[std::string(arg)] = argv[++i];
            continue;
        }
        if (kFlags.contains(arg)) {
            flags.insert(std::string(arg));
            continue;
        }
        if (arg.starts_with("-")) {
            std::cerr << "Sorvik: unknown option " << arg << " (see \"Sorvik --help\")\n";
            return 2;
        }
    }
    const int commands = (indexPath ? 1 : 0) + static_cast<int>(values.count("--convert") + values.count("--filter") +
                                                                values.count("--append") + values.count("--peek"));
    if (commands > 1) {
        std::cerr << "Sorvik: one of --index, --convert, --filter, --append and --peek at a time\n";
        return 2;
    }
    if (commands == 1 && !indexPath) return convertHeadless(values, flags);
    if (!values.empty() || !flags.empty()) {
        std::cerr << "Sorvik: options without --convert, --filter, --append or --peek (see \"Sorvik --help\")\n";
        return 2;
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
    const korva::ProgramFolders folders = korva::DetermineProgramFolders(korva::RunningExecutablePath());
    window.setSettingsFile(korva::indexerSettingsPath(folders.programFolder), folders.programFolder);
    sink.setParent(&window);
    window.show();
    return app.exec();
}
