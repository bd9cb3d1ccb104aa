/*
 * Turns the masses of `korva pmf`, given as arguments, as a peak list file or as the blocks of a
 * mass list file, into search records, each a copy of the caller's base record with its mass rows
 * filled. Exactly one of the three sources must be given. While reading, the engine's messages are
 * caught by a scoped recording sink and then shown on standard error, and an error among them
 * becomes an InputError. Masses that are not finite or lie above what a digest database holds are
 * refused before FillMassRows sees them.
 */
#include "app/korva/pmf_input.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "dbsearch/digest_search_input.h"
#include "dbsearch/mass_list_input.h"
#include "dbsearch/pml_file.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// The engine's notices of one reading on standard error; its errors fail the command.
class Notices {
public:
    // sink_ is declared before scope_, so the sink exists when the scope is built around it.
    // Engine messages are recorded for as long as this object lives.
    explicit Notices(Invocation& call) : call_(call), scope_(sink_) {}
    // The first error entry throws, after printing any warnings recorded before it. Entries are
    // cleared only when none of them was an error.
    void flush(const std::string& what) {
        for (const auto& entry : sink_.entries) {
            std::string text = entry.text;
            std::replace(text.begin(), text.end(), '\r', ' ');
            if (entry.kind == MessageKind::Error) throw InputError(what + ": " + text);
            call_.err() << "korva pmf: " << (what.empty() ? "" : what + ": ") << text << '\n';
        }
        sink_.entries.clear();
    }

private:
    Invocation& call_;
    RecordingSink sink_;
    ScopedMessageSink scope_;
};

// Masses from a file or block become tags with no residue text and a kind of 0.
std::vector<MassTag> tagsOf(const std::vector<double>& masses) {
    std::vector<MassTag> tags;
    for (double mass : masses) tags.push_back({mass, {}, 0});
    return tags;
}

// A digest database holds a peptide's mass in 32-bit mDa: a measured mass above this matches nothing there, and
// a value such as 1e12 or 1e308 only ever comes from a slip or a damaged file. Searched, it would either
// saturate into false matches or empty the search, so it is refused by name.
constexpr double kMaxPeptideMass = 2147483.647;

// Non-finite values are caught here as well as values above the limit. At most five are named, so
// with seven refused masses the message names five and ends with "and 2 more".
void refuseAbsurdMasses(const std::vector<MassTag>& tags, const std::string& what) {
    std::vector<double> absurd;
    for (const MassTag& tag : tags)
        if (!std::isfinite(tag.mass) || tag.mass > kMaxPeptideMass) absurd.push_back(tag.mass);
    if (absurd.empty()) return;
    std::ostringstream text;
    text << (what.empty() ? std::string() : what + ": ") << absurd.size()
         << (absurd.size() == 1 ? " mass is" : " masses are") << " no peptide mass (above 2147483.647 Da, the largest a"
         << " digest database holds): ";
    constexpr size_t kNamed = 5;
    for (size_t k = 0; k < std::min(absurd.size(), kNamed); ++k) text << (k ? ", " : "") << absurd[k];
    if (absurd.size() > kNamed) text << " and " << absurd.size() - kNamed << " more";
    throw InputError(text.str());
}

void fill(Invocation& call, DigestSearchRecord& record, const std::vector<MassTag>& tags, const std::string& what) {
    refuseAbsurdMasses(tags, what);
    // FillMassRows returns how many masses did not fit in the rows, and that count is only
    // reported.
    if (const int left = FillMassRows(record, tags); left > 0)
        call.err() << "korva pmf: " << (what.empty() ? "" : what + ": ") << left
                   << " masses past the 300th were not searched\n";
    // Masses below 200 Da are dropped, so a list of only small masses leaves no rows and ends in
    // this error.
    if (record.massCount == 0) throw InputError((what.empty() ? std::string("the masses") : what) + ": no mass of 200 Da or more to search");
}

}  // namespace

std::vector<PmfSearch> readPmfSearches(Invocation& call, const DigestSearchRecord& base) {
    const std::vector<std::string> typed = call.inputItems();
    const std::optional<std::string> file = call.option("--masses");
    const std::optional<std::string> pml = call.option("--pml");
    const std::vector<std::string> blocks = call.optionValues("--block");
    // Exactly one source must be given: both none and two or more are usage errors.
    if (static_cast<int>(!typed.empty()) + static_cast<int>(file.has_value()) + static_cast<int>(pml.has_value()) != 1)
        throw UsageError("give the masses as arguments, with --masses FILE or with --pml FILE, one of them");
    if (!blocks.empty() && !pml) throw UsageError("--block chooses blocks of a --pml file");

    Notices notices(call);
    std::vector<PmfSearch> searches;
    if (!typed.empty()) {
        std::vector<MassTag> tags;
        for (const std::string& text : typed) {
            std::string why;
            // The first mass that does not parse stops the command with the parser's own reason.
            const std::optional<MassTag> tag = ParseMassTag(text, &why);
            if (!tag) throw UsageError(cp1252ToUtf8(why));
            tags.push_back(*tag);
        }
        PmfSearch search{{}, base};
        fill(call, search.record, tags, {});
        notices.flush({});
        searches.push_back(std::move(search));
        return searches;
    }
    if (file) {
        // "-" is standard input, read once like any stream.
        const std::string path = *file == "-" ? std::string("/dev/stdin") : call.inputPath(*file);
        requireInputFile(path, *file);
        const MassListReading reading = ReadMassListFile(path);
        // The notices are flushed before the ok check, so an engine error is reported first and a
        // bare "no masses" comes only without one.
        notices.flush(*file);
        if (!reading.ok) throw InputError(*file + ": no masses");
        PmfSearch search{{}, base};
        fill(call, search.record, tagsOf(reading.masses), *file);
        notices.flush(*file);
        searches.push_back(std::move(search));
        return searches;
    }
    std::string error;
    const auto list = ReadPmlFile(call.inputPath(*pml), &error);
    if (!list) throw InputError(*pml + ": " + error);
    // Every name given with --block must match some block by its short or full name before any
    // search runs.
    for (const std::string& name : blocks)
        if (std::none_of(list->blocks.begin(), list->blocks.end(),
                         [&](const PmlBlock& b) { return b.name == name || b.fullName == name; }))
            throw InputError(*pml + " holds no block named \"" + cp1252ToUtf8(name) + "\"");
    // Blocks are kept in the order of the file. A block without masses is skipped, and masses past
    // the 300th are reported from the block's own count.
    for (const PmlBlock& block : list->blocks) {
        if (!blocks.empty() && std::find(blocks.begin(), blocks.end(), block.name) == blocks.end() &&
            std::find(blocks.begin(), blocks.end(), block.fullName) == blocks.end())
            continue;
        if (block.masses.empty()) continue;
        if (block.droppedMasses > 0)
            call.err() << "korva pmf: " << cp1252ToUtf8(block.name) << ": " << block.droppedMasses
                       << " masses past the 300th were not searched\n";
        PmfSearch search{block.name, base};
        // Each block's record takes the block's name as its info text, cut to kInfoTextLength.
        search.record.info = block.name.substr(0, kInfoTextLength);
        const std::vector<MassTag> tags = tagsOf(block.masses);
        refuseAbsurdMasses(tags, *pml + ": block \"" + cp1252ToUtf8(block.fullName) + "\"");
        FillMassRows(search.record, tags);
        notices.flush(block.name);
        // A block of low masses only is no search, but no reason to stop the others either.
        if (search.record.massCount == 0) continue;
        searches.push_back(std::move(search));
    }
    // This is reached when every block is empty, filtered out or left with no mass of 200 Da or
    // more.
    if (searches.empty()) throw InputError(*pml + ": no block with masses to search");
    return searches;
}

}  // namespace korva::cli
