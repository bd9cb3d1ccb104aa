#include "app/korva/web_access.h"

#include <cstdlib>

#include "core/settings.h"
#include "platform/ini_file.h"

namespace korva::cli {

WebServices LoadWebServices(Invocation& call) {
    if (!call.environment().web) throw InputError("this build of korva has no network client");
    call.loadEngine();
    IniFile ini;
    ini.load(globalSettings().settingsFile);
    return ReadWebServices(ini);
}

std::vector<HttpResult> SendBatch(Invocation& call, const WebServices& services, const std::vector<HttpRequest>& requests) {
    HttpOptions options;
    options.limits = services.limits;
    options.userAgent = KorvaUserAgent();
    const proxyRec& proxy = globalSettings().proxy;
    options.proxyEnabled = proxy.enabled;
    options.proxyServer = proxy.serverName;
    options.proxyPort = proxy.port;
    options.proxyUser = proxy.userName;
    if (const char* password = std::getenv(kProxyPasswordVariable)) options.proxyPassword = password;
    std::vector<HttpResult> results = call.environment().web(requests, options);
    results.resize(requests.size());
    return results;
}

}  // namespace korva::cli
