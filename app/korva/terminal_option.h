#pragma once
// The options --nterm GROUP and --cterm GROUP of the commands that weigh sequences with terminal groups.
#include <array>
#include <optional>
#include <string_view>

#include "app/korva/cli.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva::cli {

// A terminal group named in the table (any case), else a formula; none when the option is absent. InputError for
// a formula the formula rules would read otherwise than written, or text that is neither.
std::optional<GroupSlot> terminalOption(const Invocation& call, std::string_view option, const MassTable& table,
                                        const std::array<TerminalGroup, kTerminalGroups>& groups);

}  // namespace korva::cli
