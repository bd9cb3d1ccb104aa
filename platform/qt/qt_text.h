#pragma once
// Text crosses between the engine (CP1252 bytes) and Qt (Unicode) only here, at the window edge.
#include <QString>

#include <string>
#include <string_view>

namespace korva::qt {

// Engine bytes (CP1252) to a QString; every byte gives one character, none is lost.
QString fromCp1252(std::string_view bytes);
// A QString to engine bytes; characters CP1252 cannot hold become "?".
std::string toCp1252(const QString& text);
// Message texts use "\r" (or "\r\n") as their line break; Qt boxes and labels want "\n".
QString messageText(std::string_view bytes);

}  // namespace korva::qt
