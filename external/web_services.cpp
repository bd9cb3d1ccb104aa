#include "external/web_services.h"

#include <algorithm>

#include "platform/number_format.h"

namespace korva {

std::string WebServices::ncbiCourtesy() const {
    std::string text;
    if (!tool.empty()) text += "&tool=" + PercentEncode(tool);
    if (!email.empty()) text += "&email=" + PercentEncode(email);
    if (!apiKey.empty()) text += "&api_key=" + PercentEncode(apiKey);
    return text;
}

std::string KorvaUserAgent() { return std::string("korva3/") + KORVA_VERSION; }

double KorvaVersion() { return parseDouble(KORVA_VERSION).value_or(0); }

WebServices ReadWebServices(const IniFile& ini) {
    WebServices services;
    const auto text = [&](std::string_view key, std::string& value) {
        if (const std::optional<std::string> read = ini.value(kWebSection, key)) value = *read;
    };
    text("UNIPROT", services.uniprotBase);
    text("EUTILS", services.eutilsBase);
    text("UPDATEURL", services.updateUrl);
    text("TOOL", services.tool);
    text("EMAIL", services.email);
    text("APIKEY", services.apiKey);
    // A trailing "/" would double the path's own.
    for (std::string* base : {&services.uniprotBase, &services.eutilsBase})
        while (base->ends_with('/')) base->pop_back();
    HttpLimits& limits = services.limits;
    limits.timeoutSeconds = static_cast<int>(std::clamp<long long>(
        ini.readInteger(kWebSection, "TIMEOUT", limits.timeoutSeconds), 1, 600));
    limits.maxBytes = std::clamp<long long>(ini.readInteger(kWebSection, "MAXMB", limits.maxBytes >> 20), 1, 1024) << 20;
    limits.perHost = static_cast<int>(std::clamp<long long>(ini.readInteger(kWebSection, "PERHOST", limits.perHost), 1, 10));
    return services;
}

void WriteWebServices(const WebServices& services, IniFile& ini) {
    ini.writeString(kWebSection, "UNIPROT", services.uniprotBase);
    ini.writeString(kWebSection, "EUTILS", services.eutilsBase);
    ini.writeString(kWebSection, "UPDATEURL", services.updateUrl);
    ini.writeString(kWebSection, "TOOL", services.tool);
    ini.writeString(kWebSection, "EMAIL", services.email);
    ini.writeString(kWebSection, "APIKEY", services.apiKey);
    ini.writeInteger(kWebSection, "TIMEOUT", services.limits.timeoutSeconds);
    ini.writeInteger(kWebSection, "MAXMB", services.limits.maxBytes >> 20);
    ini.writeInteger(kWebSection, "PERHOST", services.limits.perHost);
}

}  // namespace korva
