#pragma once
// What one HTTP GET asks and what it brings back, without a network library: the engine builds requests and
// reads answers with these, and the client of the window layer (platform/qt/http_client.h) moves the bytes.
// Also the rules every request obeys: HTTPS only (plain HTTP to this machine alone, for tests), user text in a
// URL always percent-encoded, and secrets never shown.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// What kept an answer from arriving whole. Everything but None means the body must not be used.
enum class HttpFailure {
    None,
    InsecureUrl,       // not https (plain http only to the loopback address)
    InsecureRedirect,  // the server sent us to plain http or to a scheme we do not speak
    Timeout,           // no whole answer within the time limit
    TooLarge,          // the answer outgrew the size cap
    Refused,           // the server refused the connection
    HostNotFound,
    Certificate,       // the server's certificate is not trusted or not for that name
    ProxyAuthentication,
    Aborted,           // the user stopped it
    Network,           // anything else below HTTP (cut connection, reset...)
};

// The rules of a request's transfer. Defaults suit the public services: a silent server gives up after 30 s,
// an endless body stops at 64 MiB.
struct HttpLimits {
    int timeoutSeconds = 30;
    int64_t maxBytes = int64_t{64} << 20;
    int perHost = 3;              // transfers in flight at once to one host
    int maxRetryAfterSeconds = 60;  // a 429's Retry-After is obeyed up to this; longer waits count as failure
};

struct HttpRequest {
    std::string url;
    // Requests started per second to this request's host at most; 0 = no pacing (NCBI asks for 3, 10 with a key).
    double perSecond = 0;
};

struct HttpResult {
    HttpFailure failure = HttpFailure::None;
    int status = 0;               // the HTTP status when one arrived
    std::string reason;           // the status line's text, or the transport's own words for a failure
    std::string body;
    std::string contentType;
    std::string finalUrl;         // after redirects
    bool ok() const { return failure == HttpFailure::None && status == 200; }
};

// Runs a batch of requests and hands back one result per request, in the same order.
using HttpBatch = std::function<std::vector<HttpResult>(const std::vector<HttpRequest>&)>;

// How a batch is to be sent: the limits, who is asking, and the proxy (the password only in memory, for the
// one run that was given it).
struct HttpOptions {
    HttpLimits limits;
    std::string userAgent;
    bool proxyEnabled = false;
    std::string proxyServer;
    int proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
};
// A network client for programs without windows: the command line has one injected when the program can reach
// the network at all (an empty function means it cannot).
using HttpTransport = std::function<std::vector<HttpResult>(const std::vector<HttpRequest>&, const HttpOptions&)>;

// Says what went wrong in a few words for a message: "timed out after 30 s", "HTTP 404 Not Found",
// "certificate not trusted: ...". Empty for a 200 without failure.
std::string DescribeHttpFailure(const HttpResult& result, const HttpLimits& limits = {});

// The host part of an absolute URL ("" when there is none), lower-cased, without port or user.
std::string UrlHost(std::string_view url);
// True for "https://..." and for "http://" to 127.0.0.1, ::1 or localhost; every other URL is refused.
bool UrlAllowed(std::string_view url);
bool IsLoopbackHost(std::string_view host);

// Percent-encodes everything but the unreserved characters of URLs (letters, digits, "-", ".", "_", "~"),
// so that "&", "#", "=", "+" and non-ASCII bytes in user text stay data and never rewrite the query.
std::string PercentEncode(std::string_view text);

// The URL as it may be shown or written: the values of "api_key" and "email" are dropped, and so is a password
// before "@" in the authority.
std::string UrlForDisplay(std::string_view url);

}  // namespace korva
