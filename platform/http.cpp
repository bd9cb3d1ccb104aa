#include "platform/http.h"

#include "platform/text_case.h"

namespace korva {

std::string DescribeHttpFailure(const HttpResult& result, const HttpLimits& limits) {
    const std::string detail = result.reason.empty() ? std::string() : ": " + result.reason;
    switch (result.failure) {
        case HttpFailure::None: break;
        case HttpFailure::InsecureUrl: return "refused a URL that is not https" + detail;
        case HttpFailure::InsecureRedirect: return "refused a redirect away from https" + detail;
        case HttpFailure::Timeout:
            return "no answer within " + std::to_string(limits.timeoutSeconds) + " s";
        case HttpFailure::TooLarge:
            return "answer larger than " + std::to_string(limits.maxBytes >> 20) + " MB";
        case HttpFailure::Refused: return "connection refused" + detail;
        case HttpFailure::HostNotFound: return "host not found" + detail;
        case HttpFailure::Certificate: return "certificate not trusted" + detail;
        case HttpFailure::ProxyAuthentication: return "the proxy refused the user name or password";
        case HttpFailure::Aborted: return "aborted";
        case HttpFailure::Network: return "network error" + detail;
    }
    if (result.status == 200) return {};
    std::string text = "HTTP " + std::to_string(result.status);
    if (!result.reason.empty()) text += " " + result.reason;
    return text;
}

std::string UrlHost(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (rest.starts_with('[')) {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return {};
        rest = rest.substr(1, close - 1);
    } else {
        rest = rest.substr(0, rest.find(':'));
    }
    std::string host(rest);
    for (char& c : host) c = asciiLower(c);
    return host;
}

bool IsLoopbackHost(std::string_view host) {
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

bool UrlAllowed(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string name(url.substr(0, scheme));
    for (char& c : name) c = asciiLower(c);
    const std::string host = UrlHost(url);
    if (host.empty()) return false;
    if (name == "https") return true;
    return name == "http" && IsLoopbackHost(host);
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string UrlForDisplay(std::string_view url) {
    std::string out(url);
    // A password in the authority ("https://user:secret@host/") goes first.
    if (const size_t scheme = out.find("://"); scheme != std::string::npos) {
        const size_t start = scheme + 3;
        const size_t end = out.find_first_of("/?#", start);
        const size_t at = out.rfind('@', end == std::string::npos ? std::string::npos : end);
        if (at != std::string::npos && at >= start) {
            const size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at) out.erase(colon, at - colon);
        }
    }
    const size_t query = out.find('?');
    if (query == std::string::npos) return out;
    std::string kept = out.substr(0, query);
    std::string_view rest(out);
    rest.remove_prefix(query + 1);
    char separator = '?';
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::string_view key = pair.substr(0, pair.find('='));
        if (!equalsNoCase(key, "api_key") && !equalsNoCase(key, "email")) {
            kept += separator;
            kept += pair;
            separator = '&';
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return kept;
}

}  // namespace korva
