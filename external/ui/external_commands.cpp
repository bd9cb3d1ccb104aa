#include "external/ui/external_commands.h"

#include <QApplication>
#include <QLineEdit>

#include "core/settings.h"
#include "core/ui/window_commands.h"
#include "external/ui/entrez_dialog.h"
#include "external/ui/proxy_dialog.h"
#include "external/ui/retrieve_dialog.h"
#include "external/ui/update_check.h"
#include "external/ui/web_retrieval.h"
#include "platform/qt/http_client.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

QWidget* dialogParent() {
    if (QWidget* main = qt::router().mainWindow()) return main;
    return QApplication::activeWindow();
}

// The dialogs are windows of their own beside the documents: the makers return no child window.
template <typename Dialog>
qt::ChildWindow* showDialog(tBaseSeq*) {
    auto* dialog = new Dialog(dialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    return nullptr;
}

qt::ChildWindow* setUpProxy(tBaseSeq*) {
    TSetProxyDlg dialog(globalSettings().proxy, dialogParent());
    if (qt::runModal(dialog) != QDialog::Accepted) return nullptr;
    const proxyRec proxy = dialog.proxy();
    // A password belongs to one server and user; another pair must be asked for its own.
    if (proxy.serverName != globalSettings().proxy.serverName || proxy.userName != globalSettings().proxy.userName)
        qt::HttpClient::forgetProxyPassword();
    globalSettings().proxy = proxy;
    return nullptr;
}

}  // namespace

void RegisterExternalCommands() {
    const std::string owner = "web retrieval";
    RegisterWindowCommand({.name = "actionWebEntrez",
                           .caption = "&Web Entrez search",
                           .iconText = "Entrez",
                           .ownIcon = "web",
                           .owner = owner,
                           .kind = WindowKind::WebEntrez,
                           .make = showDialog<TWeb1Dlg>});
    RegisterWindowCommand({.name = "actionRetrieveList",
                           .caption = "&Retrieve accession number list",
                           .owner = owner,
                           .kind = WindowKind::RetrieveList,
                           .make = showDialog<TRetrieveDlg>});
    RegisterWindowCommand({.name = "actionSetupProxy",
                           .caption = "Setup proxy ",
                           .owner = owner,
                           .kind = WindowKind::SetupProxy,
                           .make = setUpProxy});
    RegisterWindowCommand({.name = "actionCheckUpdates",
                           .caption = "Check for &updates...",
                           .owner = owner,
                           .kind = WindowKind::UpdateCheck,
                           .make = [](tBaseSeq*) -> qt::ChildWindow* {
                               CheckForUpdatesNow();
                               return nullptr;
                           }});
    // The start-up check has no command: the main window opens it by kind when its run count says so.
    windowFactory().add(WindowKind::AutomaticUpdateCheck, [](tBaseSeq*) -> qt::ChildWindow* {
        CheckForUpdatesQuietly();
        return nullptr;
    });
    // The web bar's button: the main window lays out the bar, this library retrieves what is typed in it.
    RegisterWindowCommand({.name = "actionWebBarRetrieve",
                           .caption = "Retrieve the accession number from the web",
                           .iconText = " We&b",
                           .owner = owner,
                           .run = [](tBaseSeq*) {
                               QWidget* main = qt::router().mainWindow();
                               auto* bar = main ? main->findChild<QLineEdit*>(QStringLiteral("EntrezEdit")) : nullptr;
                               if (bar && !bar->text().trimmed().isEmpty()) StartWebBarRetrieval(bar);
                           }});
}

}  // namespace korva
