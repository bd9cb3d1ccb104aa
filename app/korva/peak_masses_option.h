#pragma once
// The masses of `korva tags` and `korva massdiff`: typed as arguments, or the peaks of a peak-list file of any
// format (--masses FILE), a spectrum file's with --spectrum N or --scan N.
#include <string>
#include <vector>

#include "app/korva/cli.h"

namespace korva::cli {

// The masses in the order given (the engine sorts its own copy). `command` prefixes the notices on stderr.
// UsageError for masses and --masses together or neither, InputError for a file that gives no peaks.
std::vector<double> readPeakMasses(Invocation& call, const std::string& command, bool argumentsAllowed);

}  // namespace korva::cli
