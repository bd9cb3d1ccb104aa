// The network client of `korva fetch` and `korva entrez`, as a module the command line loads only when one of
// them runs: every other command keeps starting without Qt's libraries.
#include <QCoreApplication>

#include <clocale>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/qt/http_client.h"

extern "C" __attribute__((visibility("default"))) void korvaWebFetchAll(const std::vector<korva::HttpRequest>* requests,
                                                                        const korva::HttpOptions* options,
                                                                        std::vector<korva::HttpResult>* results) {
    // Qt takes the C library's locale from the environment when its application starts; the command line
    // prints numbers after this returns and must keep the "C" locale it runs in.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    static int argc = 1;
    static char name[] = "korva";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);   // lives as long as the process
    std::setlocale(LC_ALL, locale.c_str());

    korva::qt::HttpClient client;
    client.setLimits(options->limits);
    client.setUserAgent(QString::fromStdString(options->userAgent));
    client.setProxy({options->proxyEnabled, options->proxyServer, options->proxyPort, options->proxyUser});
    const QString password = QString::fromStdString(options->proxyPassword);
    if (!password.isEmpty())
        client.setPasswordPrompt([password](const QString&, const QString&) { return std::optional<QString>(password); });
    *results = client.fetchAll(*requests);
}
