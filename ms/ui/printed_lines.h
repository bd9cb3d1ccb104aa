#pragma once
// A print job of plain lines under the program's page header, in a fixed-pitch font: how the analysis windows of
// peak lists and residue masses print their reports.
#include <string>
#include <vector>

#include "platform/qt/print_service.h"

namespace korva {

// The body owns its lines: the window may close while the job prints.
qt::PrintBody PrintedLinesBody(std::string title, std::vector<std::string> lines, int points = 9);

}  // namespace korva
