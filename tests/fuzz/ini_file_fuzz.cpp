// Settings files are edited by hand and copied between installations: any bytes must parse, the text written back
// must read back as itself, and a write that is accepted must read back as written, whatever the document holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first two bytes give the lengths of a section and a key to write, then up to 16 bytes of value; the rest
    // is the document.
    std::string_view section, key, value;
    if (input.size() >= 2) {
        size_t sectionLength = static_cast<uint8_t>(input[0]) % 16, keyLength = static_cast<uint8_t>(input[1]) % 16;
        input.remove_prefix(2);
        section = input.substr(0, sectionLength);
        input.remove_prefix(section.size());
        key = input.substr(0, keyLength);
        input.remove_prefix(key.size());
        value = input.substr(0, 16);
        input.remove_prefix(value.size());
    }

    korva::IniFile ini;
    ini.parse(input);
    const std::string text = ini.text();
    korva::IniFile again;
    again.parse(text);
    if (again.text() != text) std::abort();
    for (const std::string& s : ini.sections())
        for (const std::string& k : ini.keys(s))
            if (again.value(s, k) != ini.value(s, k)) std::abort();

    if (ini.writeString(section, key, value)) {
        korva::IniFile written;
        written.parse(ini.text());
        std::string_view trimmed = value;
        while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
        if (written.value(section, key) != std::string(trimmed)) std::abort();
        if (written.text() != ini.text()) std::abort();
    }
    ini.eraseSection(section);
    if (ini.hasSection(section) || ini.hasKey(section, key)) std::abort();
    return 0;
}
