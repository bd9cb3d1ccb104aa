#include "platform/qt/http_client.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <deque>

namespace korva::qt {

namespace {

constexpr int kMaxRedirects = 5;
constexpr int kMaxRetries = 3;

// The proxy password of this run: in memory only, shared by every client of the process.
std::optional<QString>& proxyPassword() {
    static std::optional<QString> password;
    return password;
}

bool loopback(const QUrl& url) { return IsLoopbackHost(url.host().toLower().toStdString()); }

// https anywhere; plain http only from loopback to loopback, so no redirect can take a request off TLS.
bool redirectAllowed(const QUrl& from, const QUrl& to) {
    const QString scheme = to.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && loopback(to) && from.scheme().toLower() == QLatin1String("http") &&
           loopback(from);
}

HttpFailure failureOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError: return HttpFailure::Refused;
        case QNetworkReply::HostNotFoundError: return HttpFailure::HostNotFound;
        case QNetworkReply::SslHandshakeFailedError: return HttpFailure::Certificate;
        case QNetworkReply::TimeoutError: return HttpFailure::Timeout;
        case QNetworkReply::ProxyAuthenticationRequiredError: return HttpFailure::ProxyAuthentication;
        case QNetworkReply::OperationCanceledError: return HttpFailure::Aborted;
        default: return HttpFailure::Network;
    }
}

// Seconds of a Retry-After header (a number or an HTTP date); -1 when there is none to read.
int retryAfterSeconds(const QByteArray& value) {
    bool number = false;
    const int seconds = value.trimmed().toInt(&number);
    if (number) return seconds < 0 ? 0 : seconds;
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(value.trimmed()), Qt::RFC2822Date);
    if (!when.isValid()) return -1;
    const qint64 wait = QDateTime::currentDateTimeUtc().secsTo(when);
    return wait < 0 ? 0 : wait > 1000000 ? 1000000 : static_cast<int>(wait);
}

class ProxyFactory : public QNetworkProxyFactory {
public:
    explicit ProxyFactory(const ProxySettings& settings) : settings_(settings) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (IsLoopbackHost(query.peerHostName().toLower().toStdString())) return {QNetworkProxy::NoProxy};
        if (settings_.enabled && !settings_.serverName.empty() && settings_.port > 0)
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(settings_.serverName),
                                  static_cast<quint16>(settings_.port), QString::fromStdString(settings_.userName))};
        return systemProxyForQuery(query);
    }

private:
    ProxySettings settings_;
};

}  // namespace

struct HttpClient::Job {
    uint64_t ticket = 0;
    HttpRequest request;
    QUrl url;
    std::string host;
    Done done;
    Progress progress;
    QPointer<QNetworkReply> reply;
    QTimer deadline;
    HttpFailure stopReason = HttpFailure::None;
    std::string certificateProblem;
    int redirects = 0;
    int retries = 0;
};

HttpClient::HttpClient(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    manager_->setProxyFactory(new ProxyFactory(proxy_));
    // The password was asked before the transfers started; here it is only handed over, and a proxy that
    // refuses it once gets nothing more, so a wrong password ends in one failure instead of a loop.
    connect(manager_, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy&, QAuthenticator* authenticator) {
                std::optional<QString>& password = proxyPassword();
                if (!password || proxyRejected_) {
                    proxyRejected_ = true;
                    return;
                }
                if (proxyTried_) {
                    proxyRejected_ = true;
                    forgetProxyPassword();
                    return;
                }
                proxyTried_ = true;
                authenticator->setUser(QString::fromStdString(proxy_.userName));
                authenticator->setPassword(*password);
            });
}

HttpClient::~HttpClient() {
    for (auto& [ticket, job] : jobs_)
        if (job->reply) {
            job->reply->disconnect(this);
            job->reply->abort();
        }
}

void HttpClient::setProxy(const ProxySettings& proxy) {
    proxy_ = proxy;
    manager_->setProxyFactory(new ProxyFactory(proxy_));
    proxyTried_ = false;
    proxyRejected_ = false;
}

void HttpClient::forgetProxyPassword() { proxyPassword().reset(); }

uint64_t HttpClient::get(const HttpRequest& request, Done done, Progress progress) {
    const uint64_t ticket = nextTicket_++;
    auto job = std::make_unique<Job>();
    job->ticket = ticket;
    job->request = request;
    job->url = QUrl(QString::fromStdString(request.url), QUrl::StrictMode);
    job->host = UrlHost(request.url);
    job->done = std::move(done);
    job->progress = std::move(progress);
    job->deadline.setSingleShot(true);
    connect(&job->deadline, &QTimer::timeout, this, [this, ticket] {
        const auto found = jobs_.find(ticket);
        if (found == jobs_.end() || !found->second->reply) return;
        found->second->stopReason = HttpFailure::Timeout;
        found->second->reply->abort();
    });
    const bool allowed = UrlAllowed(request.url) && job->url.isValid();
    const std::string host = job->host;
    jobs_.emplace(ticket, std::move(job));
    if (!allowed) {
        QTimer::singleShot(0, this, [this, ticket] { fail(ticket, HttpFailure::InsecureUrl); });
        return ticket;
    }
    // Asked here, on the window thread and before any transfer, so that one prompt serves the whole run.
    if (proxy_.enabled && !proxy_.userName.empty() && !proxyPassword() && prompt_ && !IsLoopbackHost(host)) {
        if (std::optional<QString> password = prompt_(QString::fromStdString(proxy_.serverName),
                                                      QString::fromStdString(proxy_.userName)))
            proxyPassword() = std::move(password);
    }
    Host& queue = hosts_[host];
    if (!queue.clock.isValid()) queue.clock.start();
    queue.waiting.push_back(ticket);
    QTimer::singleShot(0, this, [this, host] { pump(host); });
    return ticket;
}

void HttpClient::pump(const std::string& host) {
    Host& queue = hosts_[host];
    while (queue.inFlight < limits_.perHost && !queue.waiting.empty()) {
        const auto found = jobs_.find(queue.waiting.front());
        if (found == jobs_.end()) {
            queue.waiting.pop_front();
            continue;
        }
        Job& job = *found->second;
        qint64 wait = queue.blockedUntil - queue.clock.elapsed();
        if (job.request.perSecond > 0 && queue.lastStart.isValid())
            wait = std::max(wait, static_cast<qint64>(1000.0 / job.request.perSecond) - queue.lastStart.elapsed());
        if (wait > 0) {
            if (!queue.wakeScheduled) {
                queue.wakeScheduled = true;
                QTimer::singleShot(static_cast<int>(wait), this, [this, host] {
                    hosts_[host].wakeScheduled = false;
                    pump(host);
                });
            }
            return;
        }
        queue.waiting.pop_front();
        ++queue.inFlight;
        queue.lastStart.start();
        start(job);
    }
}

void HttpClient::start(Job& job) {
    QNetworkRequest request(job.url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    job.stopReason = HttpFailure::None;
    job.certificateProblem.clear();
    QNetworkReply* reply = manager_->get(request);
    job.reply = reply;
    const uint64_t ticket = job.ticket;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, ticket](qint64 received, qint64 total) {
        const auto found = jobs_.find(ticket);
        if (found == jobs_.end() || !found->second->reply) return;
        Job& current = *found->second;
        if (received > limits_.maxBytes || total > limits_.maxBytes) {
            current.stopReason = HttpFailure::TooLarge;
            current.reply->abort();
            return;
        }
        if (current.progress) current.progress(received);
    });
    connect(reply, &QNetworkReply::sslErrors, this, [this, ticket](const QList<QSslError>& errors) {
        const auto found = jobs_.find(ticket);
        if (found == jobs_.end() || errors.isEmpty()) return;
        found->second->certificateProblem = errors.front().errorString().toStdString();
    });
    connect(reply, &QNetworkReply::finished, this, [this, ticket] { onFinished(ticket); });
    job.deadline.start(limits_.timeoutSeconds * 1000);
}

void HttpClient::onFinished(uint64_t ticket) {
    const auto found = jobs_.find(ticket);
    if (found == jobs_.end()) return;
    Job& job = *found->second;
    QNetworkReply* reply = job.reply;
    if (!reply) return;
    job.reply = nullptr;
    job.deadline.stop();
    reply->deleteLater();
    Host& queue = hosts_[job.host];
    --queue.inFlight;
    const std::string host = job.host;
    const auto next = [this, host] { QTimer::singleShot(0, this, [this, host] { pump(host); }); };
    next();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (job.stopReason != HttpFailure::None) {
        fail(ticket, job.stopReason);
        return;
    }
    if (status != 407) proxyTried_ = false;
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        const HttpFailure failure = failureOf(reply->error());
        std::string reason = failure == HttpFailure::Certificate && !job.certificateProblem.empty()
                                 ? job.certificateProblem
                                 : reply->errorString().toStdString();
        fail(ticket, failure, UrlForDisplay(reason));
        return;
    }
    if (status == 407 || reply->error() == QNetworkReply::ProxyAuthenticationRequiredError) {
        fail(ticket, HttpFailure::ProxyAuthentication);
        return;
    }
    if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
        const QUrl target = job.url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
        if (!redirectAllowed(job.url, target)) {
            fail(ticket, HttpFailure::InsecureRedirect, UrlForDisplay(target.toString().toStdString()));
            return;
        }
        if (++job.redirects > kMaxRedirects) {
            fail(ticket, HttpFailure::Network, "too many redirects");
            return;
        }
        job.url = target;
        job.host = UrlHost(target.toString().toStdString());
        Host& other = hosts_[job.host];
        if (!other.clock.isValid()) other.clock.start();
        other.waiting.push_front(ticket);
        const std::string otherHost = job.host;
        QTimer::singleShot(0, this, [this, otherHost] { pump(otherHost); });
        return;
    }
    if (status == 429 && job.retries < kMaxRetries) {
        const int wait = reply->hasRawHeader("Retry-After") ? retryAfterSeconds(reply->rawHeader("Retry-After")) : 1;
        if (wait >= 0 && wait <= limits_.maxRetryAfterSeconds) {
            ++job.retries;
            // The whole host waits: the service said it is busy, not that this one request is.
            queue.blockedUntil = queue.clock.elapsed() + qint64{wait} * 1000;
            queue.waiting.push_front(ticket);
            return;
        }
    }
    HttpResult result;
    result.status = status;
    result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
    result.finalUrl = UrlForDisplay(job.url.toString().toStdString());
    const QByteArray body = reply->readAll();
    if (body.size() > limits_.maxBytes) {
        fail(ticket, HttpFailure::TooLarge);
        return;
    }
    // A body cut short by a closed connection must not pass for a whole answer.
    if (reply->error() != QNetworkReply::NoError && status == 200) {
        fail(ticket, failureOf(reply->error()), reply->errorString().toStdString());
        return;
    }
    result.body.assign(body.constData(), static_cast<size_t>(body.size()));
    finish(ticket, std::move(result));
}

void HttpClient::fail(uint64_t ticket, HttpFailure failure, std::string reason) {
    HttpResult result;
    result.failure = failure;
    result.reason = std::move(reason);
    finish(ticket, std::move(result));
}

void HttpClient::finish(uint64_t ticket, HttpResult result) {
    const auto found = jobs_.find(ticket);
    if (found == jobs_.end()) return;
    std::unique_ptr<Job> job = std::move(found->second);
    jobs_.erase(found);
    if (job->reply) {
        job->reply->disconnect(this);
        job->reply->abort();
        job->reply->deleteLater();
        --hosts_[job->host].inFlight;
    }
    if (job->done) job->done(result);
}

void HttpClient::abort(uint64_t ticket) {
    const auto found = jobs_.find(ticket);
    if (found == jobs_.end()) return;
    if (found->second->reply) {
        found->second->stopReason = HttpFailure::Aborted;
        found->second->reply->abort();
        return;
    }
    fail(ticket, HttpFailure::Aborted);
}

void HttpClient::abortAll() {
    std::vector<uint64_t> tickets;
    for (const auto& [ticket, job] : jobs_) tickets.push_back(ticket);
    for (const uint64_t ticket : tickets) abort(ticket);
}

std::vector<HttpResult> HttpClient::fetchAll(const std::vector<HttpRequest>& requests) {
    std::vector<HttpResult> results(requests.size());
    size_t remaining = requests.size();
    if (remaining == 0) return results;
    QEventLoop loop;
    for (size_t k = 0; k < requests.size(); ++k)
        get(requests[k], [&results, &remaining, &loop, k](const HttpResult& result) {
            results[k] = result;
            if (--remaining == 0) loop.quit();
        });
    if (remaining > 0) loop.exec();
    return results;
}

}  // namespace korva::qt
