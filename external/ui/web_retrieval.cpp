/*
 * Shared plumbing for web retrieval. It reads the web services from the settings file and keeps
 * one HTTP client, set afresh to the current limits and proxy. StartWebRetrieval plans a fetch,
 * sends it and passes progress and the interpreted outcome to the caller's handlers, and
 * WriteWebResultFile turns a found result into a file the main window imports by path.
 */
#include "external/ui/web_retrieval.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>

#include "core/mass_table.h"
#include "core/settings.h"
#include "platform/ini_file.h"
#include "platform/qt/notifications.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

// Reloads the settings file on every call, so an edit to it is seen by the next retrieval.
WebServices CurrentWebServices() {
    IniFile ini;
    ini.load(globalSettings().settingsFile);
    return ReadWebServices(ini);
}

qt::HttpClient& WebClient(const WebServices& services) {
    // One client for the whole program, made on the first call with qApp as parent; later calls
    // reuse it.
    static qt::HttpClient* client = [] {
        auto* made = new qt::HttpClient(qApp);
        made->setUserAgent(QString::fromStdString(KorvaUserAgent()));
        made->setPasswordPrompt([](const QString& server, const QString& user) {
            return AskProxyPassword(QApplication::activeWindow(), server, user);
        });
        return made;
    }();
    // Limits and proxy are applied on every call, so the client follows the services passed in and
    // the proxy currently in the settings.
    client->setLimits(services.limits);
    const proxyRec& proxy = globalSettings().proxy;
    client->setProxy({proxy.enabled, proxy.serverName, proxy.port, proxy.userName});
    return *client;
}

// The prompt names neither server nor user; they are accepted and not used.
std::optional<QString> AskProxyPassword(QWidget* parent, const QString& server, const QString& user) {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::Text;
    request.title = QStringLiteral("Connect to proxy server");
    request.label = QStringLiteral("Proxy password");
    request.secret = true;
    (void)server;
    (void)user;
    const std::optional<qt::DialogAnswer> answer = qt::askUser(parent, request);
    if (!answer) return std::nullopt;
    return answer->text;
}

QString WriteWebResultFile(const FetchOutcome& outcome) {
    // A name of its own for every retrieval, readable by this user alone: one retrieval's "not found" can
    // never remove another's result, and no other user can read or swap the file.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/korva-web-XXXXXX.txt"));
    file.setAutoRemove(false);
    if (!file.open()) return {};
    const std::string& text = outcome.answer.text;
    // A short write or a failed flush removes the file and returns an empty name, which callers
    // take as failure.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.flush()) {
        file.remove();
        return {};
    }
    return file.fileName();
}

uint64_t StartWebRetrieval(const std::string& accession, WebRetrievalHandlers handlers, SourceChoice choice) {
    const WebServices services = CurrentWebServices();
    const FetchPlan plan = PlanFetch(accession, choice, services);
    // With no request to send, done is delivered through a zero timer, so it never runs before
    // this function returns 0 and the caller has stored that ticket.
    if (!plan.request) {
        QTimer::singleShot(0, qApp, [plan, handlers] {
            if (handlers.done) handlers.done(UnsentFetch(plan));
        });
        return 0;
    }
    const QString source = QString::fromLatin1(WebSourceName(plan.source).data());
    if (handlers.progress) handlers.progress(QStringLiteral("Query ") + source);
    const HttpLimits limits = services.limits;
    // The returned ticket is the client's, which callers keep in order to abort the transfer.
    return WebClient(services).get(
        *plan.request,
        [plan, handlers, source, limits](const HttpResult& result) {
            const FetchOutcome outcome = InterpretFetch(plan, result, globalMassTable(), limits);
            if (handlers.progress) handlers.progress(QStringLiteral("Done ") + source);
            if (handlers.done) handlers.done(outcome);
        },
        [plan, handlers](int64_t bytes) {
            if (handlers.progress)
                handlers.progress(QStringLiteral("Received %1 for %2").arg(bytes).arg(qt::fromCp1252(plan.accession)));
        });
}

QString NoResultText(const FetchOutcome& outcome) {
    return QStringLiteral("No result! (") + qt::fromCp1252(outcome.detail) + QLatin1Char(')');
}

void StartWebBarRetrieval(QLineEdit* bar) {
    // QPointer lets the handlers skip the bar if it is destroyed before the answer comes.
    QPointer<QLineEdit> guarded(bar);
    // The bar's text is read now; later progress text overwrites it.
    const std::string accession = qt::toCp1252(bar->text());
    WebRetrievalHandlers handlers;
    handlers.progress = [guarded](const QString& text) {
        if (guarded) guarded->setText(text);
    };
    handlers.done = [guarded](const FetchOutcome& outcome) {
        if (outcome.status != FetchStatus::Found) {
            if (guarded) guarded->setText(NoResultText(outcome));
            return;
        }
        const QString path = WriteWebResultFile(outcome);
        if (path.isEmpty()) {
            if (guarded) guarded->setText(QStringLiteral("No result! (cannot write a temporary file)"));
            return;
        }
        qt::router().postToMain({qt::Notification::ImportWebResult, 0, 0, path});
    };
    StartWebRetrieval(accession, std::move(handlers));
}

}  // namespace korva
