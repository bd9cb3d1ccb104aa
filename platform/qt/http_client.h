#pragma once
// The one HTTP client of the window programs: GETs over one QNetworkAccessManager on the thread that owns it,
// with the rules of platform/http.h enforced here, where the bytes move:
//  - https with the system's certificate check (errors are never ignored); plain http only to the loopback
//    address; redirects followed (at most 5) only to https, or within loopback http;
//  - a deadline for each transfer and a cap on its size, both from HttpLimits, and abort on demand;
//  - a queue per host: at most `perHost` transfers in flight, started no faster than a request's `perSecond`,
//    and a 429 answer waited out as its Retry-After says (up to the limit), then asked again;
//  - the proxy of the settings (or the system's when none is set; never for loopback), whose password is asked
//    once per run through the prompt the program hands in, kept in memory only and never put in a URL or text.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace korva::qt {

struct ProxySettings {
    bool enabled = false;
    std::string serverName;
    int port = 0;
    std::string userName;
};

// Asks the user for the proxy password (the window thread); nothing when the user declines.
using ProxyPasswordPrompt = std::function<std::optional<QString>(const QString& server, const QString& user)>;

class HttpClient : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const HttpResult&)>;
    using Progress = std::function<void(int64_t bytes)>;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    void setLimits(const HttpLimits& limits) { limits_ = limits; }
    const HttpLimits& limits() const { return limits_; }
    void setUserAgent(const QString& agent) { userAgent_ = agent; }
    void setProxy(const ProxySettings& proxy);
    void setPasswordPrompt(ProxyPasswordPrompt prompt) { prompt_ = std::move(prompt); }

    // Queues a GET; `done` runs exactly once, later, on this object's thread (also for a refused URL).
    // Returns a ticket for abort().
    uint64_t get(const HttpRequest& request, Done done, Progress progress = {});
    void abort(uint64_t ticket);
    void abortAll();
    // Transfers queued or running.
    size_t pending() const { return jobs_.size(); }

    // Runs the whole batch and waits for it in a local event loop: for the command line. One result per request,
    // in order.
    std::vector<HttpResult> fetchAll(const std::vector<HttpRequest>& requests);

    // The proxy password of this run, shared by every client; forgotten when the proxy refuses it.
    static void forgetProxyPassword();

private:
    struct Job;
    struct Host {
        std::deque<uint64_t> waiting;
        int inFlight = 0;
        QElapsedTimer lastStart;     // invalid until the first start
        qint64 blockedUntil = 0;     // msecs of `clock` before which nothing starts (a 429's Retry-After)
        QElapsedTimer clock;
        bool wakeScheduled = false;
    };
    void pump(const std::string& host);
    void start(Job& job);
    void onFinished(uint64_t ticket);
    void finish(uint64_t ticket, HttpResult result);
    void fail(uint64_t ticket, HttpFailure failure, std::string reason = {});

    QNetworkAccessManager* manager_ = nullptr;
    HttpLimits limits_;
    QString userAgent_ = QStringLiteral("korva3");
    ProxySettings proxy_;
    ProxyPasswordPrompt prompt_;
    uint64_t nextTicket_ = 1;
    std::map<uint64_t, std::unique_ptr<Job>> jobs_;
    std::map<std::string, Host> hosts_;
    bool proxyTried_ = false;      // the password went to the proxy and no answer has come back past it yet
    bool proxyRejected_ = false;
};

}  // namespace korva::qt
