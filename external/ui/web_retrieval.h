#pragma once
// Web retrieval in the window program: the one HTTP client (on the window thread), set from the settings each
// time it is used, the proxy password asked once per run, and the retrieval of one accession whose entry is
// handed to the main window as a private file with ImportWebResult.
#include <QString>

#include <functional>
#include <string>

#include "external/fetch_session.h"
#include "external/web_services.h"
#include "platform/qt/http_client.h"

class QLineEdit;
class QWidget;

namespace korva {

// Section "WEB" of the settings file in force.
WebServices CurrentWebServices();
// The client, with the limits of `services` and the proxy of the settings.
qt::HttpClient& WebClient(const WebServices& services);

// "Connect to proxy server" / "Proxy password", typed characters hidden; nothing when cancelled.
std::optional<QString> AskProxyPassword(QWidget* parent, const QString& server, const QString& user);

// The found entry in a private file of its own (created for this user alone, in the temporary folder), for
// ImportWebResult; empty when it cannot be written.
QString WriteWebResultFile(const FetchOutcome& outcome);

struct WebRetrievalHandlers {
    std::function<void(const QString&)> progress;   // "Query uniprot", "Received 1234 for P12345", "Done uniprot"
    std::function<void(const FetchOutcome&)> done;  // exactly once
};
// Starts one retrieval; an accession that may not be sent ends at once (still through `done`, later).
// Returns the client's ticket (0 when nothing was sent).
uint64_t StartWebRetrieval(const std::string& accession, WebRetrievalHandlers handlers,
                           SourceChoice choice = SourceChoice::Auto);

// The web bar: retrieves the accession typed in `bar`, shows the progress and the outcome in it, and has the
// main window open the entry in a sequence window.
void StartWebBarRetrieval(QLineEdit* bar);

// What the bar shows when nothing came: "No result! (HTTP 404 Not Found)", "No result! (no answer within 30 s)".
QString NoResultText(const FetchOutcome& outcome);

}  // namespace korva
