#pragma once
// What `korva fetch` and `korva entrez` share: the web services and transfer rules of the settings file, and the
// batch sender over the program's network client.
#include "app/korva/cli.h"
#include "external/web_services.h"
#include "platform/http.h"

namespace korva::cli {

// The proxy password of the command line comes from this variable, never from an option (which `ps` would show)
// and never from a file.
constexpr const char* kProxyPasswordVariable = "KORVA_PROXY_PASSWORD";

// Loads the engine and reads section "WEB" of its settings file. Throws InputError when this build has no
// network client.
WebServices LoadWebServices(Invocation& call);
// Sends a batch under the settings' limits, user agent and proxy.
std::vector<HttpResult> SendBatch(Invocation& call, const WebServices& services, const std::vector<HttpRequest>& requests);

}  // namespace korva::cli
