// korva coverage: coverage maps combined from coverage files, counted level by level or residue by residue, and
// written back as one map.
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "core/mass_table.h"
#include "digest/coverage_map.h"
#include "digest/retention_model.h"
#include "platform/file_util.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

constexpr int kPercentDecimals = 2;

// Reads one file into the map (the first as a new map). A file that is no map, or has no level line or no free
// level for it, stops the command; a ninth level and skipped elements are told and make the exit code 1.
bool readInto(Invocation& call, tCovSeq& map, const std::string& given, bool newMap) {
    const std::string path = call.inputPath(given);
    requireInputFile(path, given);
    const std::optional<std::string> text = readWholeFile(path);
    if (!text) throw InputError(given + ": cannot be read");
    bool full = !newMap;
    for (int l = 0; l < kCoverageLevels && full; ++l) full = !map.level(l).elements.empty();
    const CoverageReadResult result = map.read(*text, newMap);
    bool warned = false;
    for (size_t i = 0; i < result.messages.size(); ++i) {
        const std::string where = given + " line " + std::to_string(result.messageLines[i]) + ": ";
        const std::string what = cp1252ToUtf8(oneLine(result.messages[i].text));
        // A file without a level line is refused; one that finds every level taken is left out with a word.
        if (!result.recognized || (result.messages[i].text == kNoCoverageLevel && !full))
            throw InputError(where + what);
        call.err() << "korva coverage: " << where << what << "\n";
        warned = true;
    }
    return warned;
}

std::string levelList(uint32_t mask) {
    std::string text;
    for (int l = 0; l < kCoverageLevels; ++l)
        if (mask & (1u << l)) text += (text.empty() ? "" : ",") + std::to_string(l);
    return text;
}

Fixed percent(int count, int length) { return Fixed{length > 0 ? 100.0 * count / length : 0.0, kPercentDecimals}; }

int runCoverage(Invocation& call) {
    call.loadEngine();
    auto map = std::make_unique<tCovSeq>(CoverageEnvironment{globalMassTable(), globalRetentionModel()});
    bool warned = false;
    bool first = true;
    for (const std::string& file : call.rawArguments()) {
        warned |= readInto(call, *map, file, first);
        first = false;
    }
    for (const std::string& file : call.rawOptionValues("--add")) warned |= readInto(call, *map, file, false);

    if (call.flag("--residues")) {
        map->countCoverage();
        Table table({"position", "residue", "count", "levels"});
        const uint32_t shown = map->shownLevels();
        for (int n = 1; n <= map->length(); ++n) {
            uint32_t levels = 0;
            for (int l = 0; l < kCoverageLevels; ++l)
                if ((shown & (1u << l)) && ((map->laneMask(n) >> (kCoverageLanes * l)) & 0xFu)) levels |= 1u << l;
            table.addRow({static_cast<long long>(n), std::string(1, map->residues()[n - 1]),
                          static_cast<long long>(map->residueCounts()[n - 1]), levelList(levels)});
        }
        call.print(table);
    } else {
        Table table({"level", "title", "kind", "elements", "covered", "single", "multiple", "uncovered", "percent"});
        const int length = map->length();
        auto row = [&](const std::string& level, const std::string& title, const std::string& kind, size_t elements,
                       uint32_t mask) {
            const CoverageCounts c = map->countCoverage(0, 0, mask);
            table.addRow({level, title, kind, static_cast<long long>(elements), static_cast<long long>(c.covered()),
                          static_cast<long long>(c.single), static_cast<long long>(c.multiple),
                          static_cast<long long>(c.uncovered), percent(c.covered(), length)});
        };
        size_t all = 0;
        for (int l = 0; l < kCoverageLevels; ++l) {
            const CoverageLevel& level = map->level(l);
            if (!level.hasShown()) continue;
            all += level.elements.size();
            row(std::to_string(l), level.title, level.kind, level.elements.size(), 1u << l);
        }
        row("all", map->name(), "", all, 0xFF);
        call.print(table);
    }

    if (const std::optional<std::string> target = call.pathOption("--write")) {
        const WriteResult written = writeFileAtomically(*target, map->fileText());
        if (!written) throw InputError("--write: " + written.error);
    }
    return warned ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec coverageCommand() {
    return {
        .name = "coverage",
        .arguments = "FILE...",
        .summary = "coverage maps: residues covered by the peptides of coverage files, level by level",
        .description =
            "The first FILE gives the sequence and its levels; every further FILE and each --add FILE adds its\n"
            "levels, in the order given, into the map's free levels (eight in all). One row per level with its\n"
            "title and kind, its number of elements, and the residues it covers (once or more), covers once, covers\n"
            "more than once, leaves uncovered and the share it covers in percent; the row \"all\" counts every\n"
            "level together under the sequence name. A level counts at most four elements over one residue (the\n"
            "map's lanes). --residues prints one row per residue instead: its number, letter, coverage count and\n"
            "the levels covering it. --write FILE writes the combined map as a coverage file.\n"
            "A file that is not a coverage map, or has no level line where one must be, stops the command with exit\n"
            "code 1. Elements outside the sequence, past 4000 on one level and levels past the eighth are skipped,\n"
            "named with their file and line on stderr, with exit code 1.",
        .minArguments = 1,
        .options =
            {
                {"--add", "FILE", "add the levels of another coverage file (may be repeated)"},
                {"--residues", "", "one row per residue: position, residue, count, levels"},
                {"--write", "FILE", "write the combined map as a coverage file"},
            },
        .run = runCoverage,
    };
}

}  // namespace korva::cli
