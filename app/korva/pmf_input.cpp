#include "app/korva/pmf_input.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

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
    explicit Notices(Invocation& call) : call_(call), scope_(sink_) {}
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

std::vector<MassTag> tagsOf(const std::vector<double>& masses) {
    std::vector<MassTag> tags;
    for (double mass : masses) tags.push_back({mass, {}, 0});
    return tags;
}

void fill(Invocation& call, DigestSearchRecord& record, const std::vector<MassTag>& tags, const std::string& what) {
    if (const int left = FillMassRows(record, tags); left > 0)
        call.err() << "korva pmf: " << (what.empty() ? "" : what + ": ") << left
                   << " masses past the 300th were not searched\n";
    if (record.massCount == 0) throw InputError((what.empty() ? std::string("the masses") : what) + ": no mass of 200 Da or more to search");
}

}  // namespace

std::vector<PmfSearch> readPmfSearches(Invocation& call, const DigestSearchRecord& base) {
    const std::vector<std::string> typed = call.inputItems();
    const std::optional<std::string> file = call.option("--masses");
    const std::optional<std::string> pml = call.option("--pml");
    const std::vector<std::string> blocks = call.optionValues("--block");
    if (static_cast<int>(!typed.empty()) + static_cast<int>(file.has_value()) + static_cast<int>(pml.has_value()) != 1)
        throw UsageError("give the masses as arguments, with --masses FILE or with --pml FILE, one of them");
    if (!blocks.empty() && !pml) throw UsageError("--block chooses blocks of a --pml file");

    Notices notices(call);
    std::vector<PmfSearch> searches;
    if (!typed.empty()) {
        std::vector<MassTag> tags;
        for (const std::string& text : typed) {
            std::string why;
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
        const std::string path = call.inputPath(*file);
        if (!std::filesystem::is_regular_file(path)) throw InputError(*file + ": no such file");
        const MassListReading reading = ReadMassListFile(path);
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
    for (const std::string& name : blocks)
        if (std::none_of(list->blocks.begin(), list->blocks.end(), [&](const PmlBlock& b) { return b.name == name; }))
            throw InputError(*pml + " holds no block named \"" + cp1252ToUtf8(name) + "\"");
    for (const PmlBlock& block : list->blocks) {
        if (!blocks.empty() && std::find(blocks.begin(), blocks.end(), block.name) == blocks.end()) continue;
        if (block.masses.empty()) continue;
        if (block.droppedMasses > 0)
            call.err() << "korva pmf: " << cp1252ToUtf8(block.name) << ": " << block.droppedMasses
                       << " masses past the 300th were not searched\n";
        PmfSearch search{block.name, base};
        search.record.info = block.name.substr(0, kInfoTextLength);
        const std::vector<MassTag> tags = tagsOf(block.masses);
        FillMassRows(search.record, tags);
        notices.flush(block.name);
        // A block of low masses only is no search, but no reason to stop the others either.
        if (search.record.massCount == 0) continue;
        searches.push_back(std::move(search));
    }
    if (searches.empty()) throw InputError(*pml + ": no block with masses to search");
    return searches;
}

}  // namespace korva::cli
