#include <gtest/gtest.h>

#include "platform/http.h"

namespace korva {
namespace {

TEST(Http, UserTextStaysDataInAUrl) {
    struct Case { const char* text; const char* encoded; };
    for (const Case& c : {Case{"P12345", "P12345"}, Case{"a b", "a%20b"}, Case{"x&db=nucleotide#", "x%26db%3Dnucleotide%23"},
                          Case{"1+1", "1%2B1"}, Case{"NP_001234.1-x~", "NP_001234.1-x~"},
                          Case{"\xC3\xA9t\xE9", "%C3%A9t%E9"}, Case{"[ACCN]", "%5BACCN%5D"}})
        EXPECT_EQ(PercentEncode(c.text), c.encoded) << c.text;
}

TEST(Http, OnlyHttpsLeavesTheMachine) {
    struct Case { const char* url; bool allowed; };
    for (const Case& c : {Case{"https://rest.uniprot.org/x", true}, Case{"HTTPS://eutils.ncbi.nlm.nih.gov", true},
                          Case{"http://rest.uniprot.org/x", false}, Case{"http://127.0.0.1:8080/x", true},
                          Case{"http://localhost/x", true}, Case{"http://[::1]:99/", true},
                          Case{"http://127.0.0.1.example.org/", false},
                          Case{"ftp://127.0.0.1/", false}, Case{"file:///etc/passwd", false}, Case{"https://", false},
                          Case{"127.0.0.1/x", false}})
        EXPECT_EQ(UrlAllowed(c.url), c.allowed) << c.url;
    EXPECT_EQ(UrlHost("https://User:pw@Example.ORG:8443/path?q=1"), "example.org");
}

TEST(Http, ShownUrlsKeepNoSecrets) {
    EXPECT_EQ(UrlForDisplay("https://h/e.fcgi?db=protein&api_key=SECRET&id=1&email=me%40x.org&tool=korva3"),
              "https://h/e.fcgi?db=protein&id=1&tool=korva3");
    EXPECT_EQ(UrlForDisplay("https://h/e.fcgi?API_KEY=s"), "https://h/e.fcgi");
    EXPECT_EQ(UrlForDisplay("https://bob:hunter2@proxy:8080/x"), "https://bob@proxy:8080/x");
}

TEST(Http, FailuresSayWhatFailed) {
    HttpLimits limits;
    limits.timeoutSeconds = 12;
    HttpResult result;
    result.failure = HttpFailure::Timeout;
    EXPECT_EQ(DescribeHttpFailure(result, limits), "no answer within 12 s");
    result.failure = HttpFailure::Certificate;
    result.reason = "self-signed";
    EXPECT_EQ(DescribeHttpFailure(result), "certificate not trusted: self-signed");
    result = HttpResult{};
    result.status = 404;
    result.reason = "Not Found";
    EXPECT_EQ(DescribeHttpFailure(result), "HTTP 404 Not Found");
    result.status = 200;
    EXPECT_EQ(DescribeHttpFailure(result), "");
}

}  // namespace
}  // namespace korva
