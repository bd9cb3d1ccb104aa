#pragma once
// The first bytes of a file, for telling what kind of file it is before reading it.
#include <cstddef>
#include <optional>
#include <string>

namespace korva {

// The first `maxBytes` bytes of a file (all of a shorter one); empty optional when it cannot be read.
std::optional<std::string> readFileHead(const std::string& path, size_t maxBytes);

}  // namespace korva
