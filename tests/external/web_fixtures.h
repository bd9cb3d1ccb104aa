#pragma once
// The recorded answers of tests/fixtures/web/.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace korva::test {

inline std::string webFixture(std::string_view name) {
    std::ifstream in(std::string(KORVA_SOURCE_DIR "/tests/fixtures/web/") + std::string(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace korva::test
