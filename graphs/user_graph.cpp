#include "graphs/user_graph.h"

#include <algorithm>

#include "graphs/residue_profiles.h"
#include "platform/number_format.h"

namespace korva {

namespace {

std::string cut(std::string_view text, size_t length) { return std::string(text.substr(0, length)); }

int clampSmoothing(int window) { return std::min(kMaxSmoothing, OddWindow(window)); }

// Reads the lines of a ".ugf" text one by one, remembering where it stands for the error text.
class UgfLines {
public:
    explicit UgfLines(std::string_view text) { reader_.openBuffer(text); }

    bool text(std::string& line, std::string& error) {
        if (reader_.next(line)) {
            ++number_;
            return true;
        }
        error = "The user graph file ends at line " + std::to_string(number_) + ", before all its values";
        return false;
    }

    bool number(long long& value, std::string& error) {
        std::string line;
        if (!text(line, error)) return false;
        const std::optional<long long> parsed = parseInteger(line);
        if (!parsed) {
            error = "Line " + std::to_string(number_) + " of the user graph file is no whole number: \"" +
                    cut(line, 40) + "\"";
            return false;
        }
        value = *parsed;
        return true;
    }

    // A number the dialog could not have given is refused by name: a file that claims nine graphs or a window
    // of 999999 was written by something else, and reading it as some other value would show a graph nobody made.
    bool number(long long& value, std::string& error, long long low, long long high, std::string_view what) {
        if (!number(value, error)) return false;
        if (value >= low && value <= high) return true;
        error = "Line " + std::to_string(number_) + " of the user graph file gives " + std::string(what) + " " +
                std::to_string(value) + ", outside " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }

private:
    LineReader reader_;
    int number_ = 0;
};

int toInt(long long value) { return static_cast<int>(std::clamp<long long>(value, -1'000'000'000, 1'000'000'000)); }

}  // namespace

UserGraphDefinition& globalUserGraph() {
    static UserGraphDefinition graph;
    return graph;
}

void ClampUserGraph(UserGraphDefinition& graph) {
    graph.name = cut(graph.name, kUserGraphNameLength);
    graph.comment = cut(graph.comment, kUserGraphCommentLength);
    graph.fileName = cut(graph.fileName, kUserGraphFileNameLength);
    graph.graphCount = std::clamp(graph.graphCount, 1, kUserGraphSlots);
    graph.scalingFactor = std::clamp(graph.scalingFactor, 1, kMaxScalingFactor);
    graph.initialScale = std::max(graph.initialScale, kMinInitialScale);
    graph.smoothing = clampSmoothing(graph.smoothing);
    for (int g = 0; g < kUserGraphSlots; ++g) {
        graph.ids[g] = cut(graph.ids[g], kUserGraphIdLength);
        for (int& value : graph.parameters[g]) value = std::clamp(value, -kMaxUserParameter, kMaxUserParameter);
    }
}

void ResetUserGraph(UserGraphDefinition& graph) {
    graph.name.clear();
    graph.comment.clear();
    graph.fileName.clear();
    for (std::string& id : graph.ids) id.clear();
    for (auto& row : graph.parameters) row.fill(0);
}

UserGraphReadResult ParseUserGraph(std::string_view text) {
    UserGraphReadResult result;
    UgfLines lines(text);
    std::string line;
    std::string& error = result.error;
    if (!lines.text(line, error) || line.substr(0, kUserGraphMagic.size()) != kUserGraphMagic ||
        line.find_first_not_of(' ', kUserGraphMagic.size()) != std::string::npos) {
        error = "Not a user graph file: the first line must be \"" + std::string(kUserGraphMagic) + "\"";
        return result;
    }
    UserGraphDefinition graph;
    long long count = 0, factor = 0, scale = 0, smoothing = 0;
    constexpr long long kLargestScale = 999'999;   // as the dialog's field
    if (!lines.text(graph.name, error) || !lines.text(graph.comment, error) ||
        !lines.number(count, error, 1, kUserGraphSlots, "the number of graphs") ||
        !lines.number(factor, error, 1, kMaxScalingFactor, "the scaling factor") ||
        !lines.number(scale, error, kMinInitialScale, kLargestScale, "the initial scale") ||
        !lines.number(smoothing, error, 1, kMaxSmoothing, "the smoothing window"))
        return result;
    graph.graphCount = static_cast<int>(count);
    graph.scalingFactor = toInt(factor);
    graph.initialScale = toInt(scale);
    graph.smoothing = toInt(smoothing);
    for (int g = 0; g < graph.graphCount; ++g) {
        if (!lines.text(graph.ids[g], error)) return result;
        for (int row = 0; row < kUserGraphRows; ++row) {
            long long value = 0;
            if (!lines.number(value, error, -kMaxUserParameter, kMaxUserParameter, "a parameter")) return result;
            graph.parameters[g][row] = toInt(value);
        }
    }
    ClampUserGraph(graph);
    error.clear();
    result.graph = std::move(graph);
    return result;
}

UserGraphReadResult ReadUserGraphFile(const std::string& path) {
    const std::optional<std::string> text = readWholeFile(path);
    if (!text) return {std::nullopt, "Cannot read " + path};
    UserGraphReadResult result = ParseUserGraph(*text);
    if (result.graph) result.graph->fileName = cut(fileNameOf(path), kUserGraphFileNameLength);
    return result;
}

std::string UserGraphText(UserGraphDefinition& graph) {
    ClampUserGraph(graph);
    std::vector<std::string> lines = {std::string(kUserGraphMagic),
                                      graph.name,
                                      graph.comment,
                                      std::to_string(graph.graphCount),
                                      std::to_string(graph.scalingFactor),
                                      std::to_string(graph.initialScale),
                                      std::to_string(graph.smoothing)};
    for (int g = 0; g < graph.graphCount; ++g) {
        lines.push_back(graph.ids[g]);
        for (int value : graph.parameters[g]) lines.push_back(std::to_string(value));
    }
    return joinLinesCrLf(lines);
}

WriteResult WriteUserGraphFile(const std::string& path, UserGraphDefinition& graph) {
    const std::string text = UserGraphText(graph);
    WriteResult result = writeFileAtomically(path, text);
    if (result) graph.fileName = cut(fileNameOf(path), kUserGraphFileNameLength);
    return result;
}

std::string UserGraphRowLabel(const MassTable& table, int row) {
    if (row == 1) return "N-term";
    if (row == 2) return "C-term";
    if (row < 3 || row > kUserGraphRows) return {};
    const MassEntry& entry = table.entries[static_cast<size_t>(row - 2)];
    return entry.code3.empty() ? std::string(1, entry.code) : entry.code3;
}

UserGraphAxis UserGraphYAxis(const UserGraphDefinition& graph) {
    bool negative = false;
    for (int g = 0; g < std::clamp(graph.graphCount, 1, kUserGraphSlots); ++g)
        for (int value : graph.parameters[g]) negative = negative || value < 0;
    const int scale = std::max(graph.initialScale, kMinInitialScale);
    if (negative) return {-scale, scale, "Positive Negative"};
    return {0, scale, "Positive"};
}

UserGraphCurves ComputeUserGraph(const UserGraphDefinition& graph, std::string_view residues, const MassTable& table) {
    UserGraphCurves result;
    const int count = std::clamp(graph.graphCount, 1, kUserGraphSlots);
    const int factor = std::clamp(graph.scalingFactor, 1, kMaxScalingFactor);
    const int smoothing = clampSmoothing(graph.smoothing);
    // The parameter row of every residue, or -1 for a code that is none of the entries 1..21.
    std::vector<int> rows(residues.size() + 1, -1);
    for (size_t i = 0; i < residues.size(); ++i) {
        const uint8_t code = static_cast<uint8_t>(residues[i]);
        const int entry = code >= 33 ? table.lookup[code] : 0;
        if (entry >= 1 && entry <= kUserGraphResidueEntries)
            rows[i + 1] = entry + 1;
        else
            ++result.unknownResidues;
    }
    const size_t length = residues.size();
    for (int g = 0; g < count; ++g) {
        const auto& parameters = graph.parameters[g];
        auto clamped = [](int value) { return int64_t{std::clamp(value, -kMaxUserParameter, kMaxUserParameter)}; };
        std::vector<int64_t> values(length + 1, 0);
        for (size_t p = 1; p <= length; ++p)
            if (rows[p] >= 0) values[p] = clamped(parameters[static_cast<size_t>(rows[p])]) * factor;
        if (length > 0) {
            values[1] += clamped(parameters[0]);
            values[length] += clamped(parameters[1]);
        }
        result.curves[g] = WindowSums(values, smoothing);
    }
    return result;
}

}  // namespace korva
