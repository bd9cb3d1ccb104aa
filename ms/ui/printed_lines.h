#pragma once
// The analysis windows of peak lists and residue masses print their reports as plain lines.
#include "platform/qt/print_service.h"

namespace korva {

using qt::PrintedLinesBody;

}  // namespace korva
