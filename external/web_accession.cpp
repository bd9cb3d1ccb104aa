#include "external/web_accession.h"

#include "platform/text_case.h"
#include "platform/text_util.h"

namespace korva {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAlnum(char c) { return isDigit(c) || isLetter(c); }

// [OPQ][0-9][A-Z0-9]{3}[0-9] or [A-NR-Z][0-9]([A-Z][A-Z0-9]{2}[0-9]){1,2}, upper-cased.
bool uniprotCore(std::string_view a) {
    if (a.size() == 6 && (a[0] == 'O' || a[0] == 'P' || a[0] == 'Q') && isDigit(a[1]) && isAlnum(a[2]) &&
        isAlnum(a[3]) && isAlnum(a[4]) && isDigit(a[5]))
        return true;
    if ((a.size() != 6 && a.size() != 10) || !isLetter(a[0]) || a[0] == 'O' || a[0] == 'P' || a[0] == 'Q' ||
        !isDigit(a[1]))
        return false;
    for (size_t block = 2; block < a.size(); block += 4)
        if (!isLetter(a[block]) || !isAlnum(a[block + 1]) || !isAlnum(a[block + 2]) || !isDigit(a[block + 3]))
            return false;
    return true;
}

}  // namespace

std::string_view WebSourceName(WebSource source) {
    switch (source) {
        case WebSource::UniProt: return "uniprot";
        case WebSource::Ncbi: return "ncbi";
        case WebSource::Ipi: return "ipi";
    }
    return "ncbi";
}

bool IsAccessionText(std::string_view text) {
    if (text.empty() || text.size() > kMaxAccessionLength) return false;
    for (const char c : text)
        if (!isAlnum(c) && c != '_' && c != '.' && c != '-') return false;
    return true;
}

bool LooksLikeUniProtAccession(std::string_view text) {
    std::string upper = asciiUpperText(text);
    if (const size_t dash = upper.find('-'); dash != std::string::npos) {
        const std::string_view isoform = std::string_view(upper).substr(dash + 1);
        if (isoform.empty() || isoform.size() > 3) return false;
        for (const char c : isoform)
            if (!isDigit(c)) return false;
        upper.resize(dash);
    }
    for (const char c : upper)
        if (c >= 'a' && c <= 'z') return false;
    return uniprotCore(upper);
}

WebSource ChooseWebSource(std::string_view accession, SourceChoice choice) {
    if (choice == SourceChoice::UniProt) return WebSource::UniProt;
    if (choice == SourceChoice::Ncbi) return WebSource::Ncbi;
    if (LooksLikeUniProtAccession(accession)) return WebSource::UniProt;
    if (accession.size() > 3 && equalsNoCase(accession.substr(0, 3), "IPI") && isDigit(accession[3]))
        return WebSource::Ipi;
    return WebSource::Ncbi;
}

std::optional<std::string> AccessionOfListLine(std::string_view line) {
    std::string_view text = trimBlanks(line);
    if (text.size() > kListLineWordCut) {
        const size_t end = text.find_first_of(" \t,;.");
        if (end != std::string_view::npos) text = text.substr(0, end);
    }
    if (text.size() < kListAccessionMin || text.size() > kListAccessionMax) return std::nullopt;
    return std::string(text);
}

}  // namespace korva
