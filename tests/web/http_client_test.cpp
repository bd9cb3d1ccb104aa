/*
 * Tests qt::HttpClient against the in-process LocalServer and a self-signed TLS server. The tests
 * cover the user agent sent, how each kind of server failure is classified, the https-only rule,
 * certificate refusal, per-host concurrency and pacing, waiting out a 429, aborting, and the
 * handling of the proxy password. Most tests go through fetchAll, whose results are read back by
 * position and matched to the requests' order.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include "platform/qt/http_client.h"
#include "tests/external/web_fixtures.h"
#include "tests/web/local_server.h"

namespace korva::test {
namespace {

// Wraps a single URL in a one-element batch and returns its only result.
HttpResult fetchOne(qt::HttpClient& client, const std::string& url) { return client.fetchAll({{url}}).front(); }

Answer redirect(const std::string& location) {
    Answer answer = status(302, "Found");
    answer.headers = {{"Location", location}};
    return answer;
}

// The timeout is 1 second and the body cap is 1 MiB (1048576 bytes). Example: /big sends 1048586
// bytes, which is 10 over the cap.
HttpLimits quickLimits() {
    HttpLimits limits;
    limits.timeoutSeconds = 1;
    limits.maxBytes = 1 << 20;
    return limits;
}

// The request head must carry the configured agent string, and no browser-style agent.
TEST(HttpClient, ARecordedEntryArrivesWholeUnderOurOwnName) {
    LocalServer server;
    server.route([](const std::string& target) {
        return target == "/uniprotkb/P15455.txt" ? ok(webFixture("uniprot_p15455.txt")) : status(404, "Not Found");
    });
    qt::HttpClient client;
    client.setUserAgent("korva3/7.0");
    const HttpResult result = fetchOne(client, server.base() + "/uniprotkb/P15455.txt");
    EXPECT_EQ(result.failure, HttpFailure::None);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, webFixture("uniprot_p15455.txt"));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_NE(server.requests[0].find("User-Agent: korva3/7.0"), std::string::npos);
    EXPECT_EQ(server.requests[0].find("Mozilla"), std::string::npos);
}

// Status errors, an HTML page and an empty body are not failures; they come back with their
// status. The cut body, silent server and endless stream must each map to a distinct failure. A
// drip still times out under the 1 s limit, even though bytes keep arriving. A redirect to a
// relative path is followed, while one that loops ends as a Network failure.
TEST(HttpClient, EveryWayAServerFailsIsToldApart) {
    LocalServer server;
    server.route([&](const std::string& target) {
        Answer answer;
        if (target == "/404") answer = status(404, "Not Found");
        else if (target == "/500") answer = status(500, "Internal Server Error", "oops");
        else if (target == "/html") answer = ok(webFixture("error_page.html"));
        else if (target == "/empty") answer = ok("");
        else if (target == "/cut") {
            // LocalServer announces twice the body's length for a Cut answer, so 5000 of a
            // declared 10000 bytes arrive before the connection is aborted.
            answer = ok(std::string(5000, 'M'));
            answer.mode = Answer::Mode::Cut;
        }
        else if (target == "/silent") answer.mode = Answer::Mode::Silent;
        else if (target == "/drip") answer.mode = Answer::Mode::Drip;
        else if (target == "/endless") answer.mode = Answer::Mode::Endless;
        else if (target == "/big") answer = ok(std::string((1 << 20) + 10, 'A'));
        else if (target == "/to-http") answer = redirect("http://example.org/x");
        else if (target == "/to-ftp") answer = redirect("ftp://127.0.0.1/x");
        else if (target == "/to-here") answer = redirect("/empty");
        else if (target == "/loop") answer = redirect("/loop");
        // A default Answer is 200 OK with an empty body and no special mode.
        return answer;
    });
    qt::HttpClient client;
    client.setLimits(quickLimits());
    struct Case { std::string path; HttpFailure failure; int status; };
    const std::vector<Case> cases = {
        {"/404", HttpFailure::None, 404},          {"/500", HttpFailure::None, 500},
        {"/html", HttpFailure::None, 200},         {"/empty", HttpFailure::None, 200},
        {"/cut", HttpFailure::Network, 0},         {"/silent", HttpFailure::Timeout, 0},
        {"/drip", HttpFailure::Timeout, 0},        {"/endless", HttpFailure::TooLarge, 0},
        {"/big", HttpFailure::TooLarge, 0},        {"/to-http", HttpFailure::InsecureRedirect, 0},
        {"/to-ftp", HttpFailure::InsecureRedirect, 0}, {"/to-here", HttpFailure::None, 200},
        {"/loop", HttpFailure::Network, 0},
    };
    std::vector<HttpRequest> requests;
    for (const Case& c : cases) requests.push_back({server.base() + c.path});
    QElapsedTimer clock;
    clock.start();
    // All thirteen cases run in one batch, and the batch must end within 10 s in total.
    const std::vector<HttpResult> results = client.fetchAll(requests);
    for (size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(results[k].failure, cases[k].failure) << cases[k].path << ": " << DescribeHttpFailure(results[k]);
        if (cases[k].status) {
            EXPECT_EQ(results[k].status, cases[k].status) << cases[k].path;
        }
        // Whenever a failure is reported, no partial body may be handed back with it.
        if (results[k].failure != HttpFailure::None) {
            EXPECT_TRUE(results[k].body.empty()) << cases[k].path;
        }
    }
    EXPECT_EQ(results[2].body, webFixture("error_page.html"));   // handed back as text; judging it is the engine's
    // Index 9 is /to-http, and the description must name the refused target.
    EXPECT_EQ(DescribeHttpFailure(results[9]), "refused a redirect away from https: http://example.org/x");
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(HttpClient, NothingButHttpsLeavesTheMachine) {
    networkApplication();
    qt::HttpClient client;
    for (const char* url : {"http://rest.uniprot.org/uniprotkb/P15455.txt", "ftp://example.org/", "not a url"}) {
        const HttpResult result = fetchOne(client, url);
        EXPECT_EQ(result.failure, HttpFailure::InsecureUrl) << url;
    }
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(fetchOne(client, "http://127.0.0.1:" + std::to_string(port) + "/x").failure, HttpFailure::Refused);
}

// The server's certificate is self-signed, so the client must stop at the handshake with a
// Certificate failure. The served count stays 0 because no request data reaches the server.
TEST(HttpClient, ASelfSignedServerIsRefused) {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    networkApplication();
    QFile certFile(QString::fromStdString(KORVA_SOURCE_DIR "/tests/fixtures/web/self_signed.crt"));
    QFile keyFile(QString::fromStdString(KORVA_SOURCE_DIR "/tests/fixtures/web/self_signed.key"));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    QSslServer server;
    server.setSslConfiguration(tls);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int served = 0;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, [socket, &served] {
                ++served;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi");
            });
        }
    });
    qt::HttpClient client;
    client.setLimits(quickLimits());
    const HttpResult result = fetchOne(client, "https://127.0.0.1:" + std::to_string(server.serverPort()) + "/x");
    EXPECT_EQ(result.failure, HttpFailure::Certificate) << DescribeHttpFailure(result);
    EXPECT_EQ(served, 0);
}

// Ten requests each wait 150 ms on the server, and mostBusy must be exactly 3, so the client runs
// at most three requests at once per host and does reach that limit. In the paced batch, the
// second field of HttpRequest, 5.0, spaces arrivals 1000 / 5 = 200 ms apart; the check allows 20
// ms of slack.
TEST(HttpClient, TheQueueKeepsToItsLimitsPerHost) {
    LocalServer server;
    server.route([](const std::string&) {
        Answer answer = ok("x");
        answer.delayMs = 150;
        return answer;
    });
    qt::HttpClient client;
    std::vector<HttpRequest> requests(10, HttpRequest{server.base() + "/slow"});
    for (const HttpResult& result : client.fetchAll(requests)) EXPECT_EQ(result.status, 200);
    EXPECT_EQ(server.mostBusy, 3);

    LocalServer paced;
    paced.route([](const std::string&) { return ok("x"); });
    std::vector<HttpRequest> ncbi(6, HttpRequest{paced.base() + "/e", 5.0});
    client.fetchAll(ncbi);
    ASSERT_EQ(paced.arrivals.size(), 6u);
    for (size_t k = 1; k < paced.arrivals.size(); ++k)
        EXPECT_GE(paced.arrivals[k] - paced.arrivals[k - 1], 180) << k;   // 5 a second, with the clocks' slack
}

// The first answer asks for a 1 s wait, so the retry must come at least 950 ms later and be the
// second request counted. A Retry-After of 3600 is too long to wait, so the 429 itself is
// returned.
TEST(HttpClient, TooManyRequestsIsWaitedOutAsTheServerAsks) {
    LocalServer server;
    int asked = 0;
    server.route([&](const std::string& target) {
        if (target == "/never") {
            Answer answer = status(429, "Too Many Requests");
            answer.headers = {{"Retry-After", "3600"}};
            return answer;
        }
        if (++asked == 1) {
            Answer answer = status(429, "Too Many Requests");
            answer.headers = {{"Retry-After", "1"}};
            return answer;
        }
        return ok("entry");
    });
    qt::HttpClient client;
    QElapsedTimer clock;
    clock.start();
    const HttpResult result = fetchOne(client, server.base() + "/x");
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "entry");
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_EQ(asked, 2);
    // A wait beyond the limit is not sat out: the 429 is the answer.
    EXPECT_EQ(fetchOne(client, server.base() + "/never").status, 429);
}

// A Silent server never replies, so only the abort after 100 ms ends the transfer. The callback
// must still fire, with Aborted, and the client must have nothing pending afterwards.
TEST(HttpClient, AbortEndsATransferAtOnce) {
    LocalServer server;
    server.route([](const std::string&) {
        Answer answer;
        answer.mode = Answer::Mode::Silent;
        return answer;
    });
    qt::HttpClient client;
    std::optional<HttpResult> seen;
    const uint64_t ticket = client.get({server.base() + "/x"}, [&](const HttpResult& r) { seen = r; });
    QTimer::singleShot(100, &client, [&] { client.abort(ticket); });
    QElapsedTimer clock;
    clock.start();
    while (!seen && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->failure, HttpFailure::Aborted);
    EXPECT_EQ(client.pending(), 0u);
}

// The server plays a proxy that refuses every password: one prompt for the whole run, one failure per request,
// and the password in none of the texts a user or a log could see.
TEST(HttpClient, TheProxyPasswordIsAskedOnceAndNeverShown) {
    // Each request is answered with 407 and a Basic challenge, so every retry with the prompted
    // password fails as well.
    LocalServer proxy;
    proxy.route([](const std::string&) {
        Answer answer = status(407, "Proxy Authentication Required");
        answer.headers = {{"Proxy-Authenticate", "Basic realm=\"korva test\""}};
        return answer;
    });
    // The password is forgotten first, so no password kept from earlier in the process stands in
    // for the prompt.
    qt::HttpClient::forgetProxyPassword();
    qt::HttpClient client;
    client.setLimits(quickLimits());
    client.setProxy({true, "127.0.0.1", proxy.port(), "alice"});
    int prompts = 0;
    // The prompt receives the proxy host and user set just above, and is expected to run once for
    // both requests.
    client.setPasswordPrompt([&](const QString& server, const QString& user) {
        ++prompts;
        EXPECT_EQ(server, "127.0.0.1");
        EXPECT_EQ(user, "alice");
        return std::optional<QString>(QStringLiteral("s3cr3t-pw"));
    });
    // https through the proxy: what the proxy sees is the CONNECT, and it answers that with 407.
    std::vector<HttpRequest> requests = {{"https://sequences.invalid/a"}, {"https://sequences.invalid/b"}};
    const std::vector<HttpResult> results = client.fetchAll(requests);
    EXPECT_EQ(prompts, 1);
    for (const HttpResult& result : results) {
        EXPECT_EQ(result.failure, HttpFailure::ProxyAuthentication) << DescribeHttpFailure(result);
        for (const std::string& text : {result.reason, result.body, result.finalUrl, DescribeHttpFailure(result)})
            EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
    }
    EXPECT_FALSE(proxy.requests.empty());
    for (const std::string& request : proxy.requests) EXPECT_EQ(request.find("s3cr3t"), std::string::npos);
}

}  // namespace
}  // namespace korva::test
