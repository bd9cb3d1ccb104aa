#pragma once
// The option --cys reduced|oxidised of the commands that weigh sequences with this run's mass table.
#include "app/korva/cli.h"
#include "core/mass_table.h"

namespace korva::cli {

// As the Cys button does: one hydrogen more or less on the C entry of this run's copy of the table. UsageError
// for another word, InputError when the mass file's cysteine is modified (neither state can be reached).
void applyCysOption(const Invocation& call, MassTable& table);

}  // namespace korva::cli
