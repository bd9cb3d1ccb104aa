#pragma once
// Where korva's web retrieval goes and how hard it may pull: the base addresses of the sequence services and the
// update notice, NCBI's courtesy parameters, and the transfer limits. Kept in section "WEB" of the settings
// file; every key may be missing, and then the default below holds.
#include <string>

#include "platform/http.h"
#include "platform/ini_file.h"

namespace korva {

constexpr std::string_view kWebSection = "WEB";

struct WebServices {
    std::string uniprotBase = "https://rest.uniprot.org";                  // UNIPROT
    std::string eutilsBase = "https://eutils.ncbi.nlm.nih.gov/entrez/eutils";  // EUTILS
    // The update notice; empty (the default) means there is none to ask for, so nothing leaves the machine.
    std::string updateUrl;                                                 // UPDATEURL
    std::string tool = "korva3";                                           // TOOL
    std::string email;                                                     // EMAIL
    std::string apiKey;                                                    // APIKEY
    HttpLimits limits;                                                     // TIMEOUT (s), MAXMB, PERHOST

    // NCBI's published ceiling: 3 requests a second, 10 with an API key.
    double ncbiPerSecond() const { return apiKey.empty() ? 3.0 : 10.0; }
    // "&tool=...&email=...&api_key=..." for every E-utilities request (only the parts that are set).
    std::string ncbiCourtesy() const;
};

// "korva3/7.0": who is asking, in every request's User-Agent (no borrowed browser name).
std::string KorvaUserAgent();
// The program's version as the update notice compares it (7.0).
double KorvaVersion();

// The values of section "WEB" of `ini`, each missing or unusable key at its default (limits kept in sane bounds:
// 1..600 s, 1..1024 MB, 1..10 per host).
WebServices ReadWebServices(const IniFile& ini);
void WriteWebServices(const WebServices& services, IniFile& ini);

}  // namespace korva
