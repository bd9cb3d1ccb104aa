// User graph files are passed between users: any bytes must read without failing, a graph that reads keeps every
// limit (so the window never indexes past its four graphs or sums over an even window), and writing it and
// reading it again gives the same graph.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/mass_table.h"
#include "graphs/user_graph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korva::UserGraphReadResult read = korva::ParseUserGraph(text);
    if (!read.graph) return 0;
    korva::UserGraphDefinition& graph = *read.graph;
    if (graph.graphCount < 1 || graph.graphCount > korva::kUserGraphSlots) __builtin_trap();
    if (graph.smoothing < 1 || graph.smoothing > korva::kMaxSmoothing || graph.smoothing % 2 == 0) __builtin_trap();
    if (graph.scalingFactor < 1 || graph.scalingFactor > korva::kMaxScalingFactor) __builtin_trap();
    if (graph.initialScale < korva::kMinInitialScale) __builtin_trap();
    const korva::UserGraphDefinition before = graph;
    const korva::UserGraphReadResult again = korva::ParseUserGraph(korva::UserGraphText(graph));
    if (!again.graph || !(*again.graph == before)) __builtin_trap();
    static const korva::MassTable table = korva::defaultMassTable();
    const korva::UserGraphCurves curves = korva::ComputeUserGraph(graph, "MWKLXBAAWQQ", table);
    if (curves.curves[static_cast<size_t>(graph.graphCount - 1)].size() != 12) __builtin_trap();
    return 0;
}
