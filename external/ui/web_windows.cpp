#include "external/ui/web_windows.h"

#include <QApplication>

#include "core/settings.h"
#include "external/ui/entrez_dialog.h"
#include "external/ui/proxy_dialog.h"
#include "external/ui/retrieve_dialog.h"
#include "external/ui/update_check.h"
#include "platform/qt/http_client.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

QWidget* owner() {
    if (QWidget* main = qt::router().mainWindow()) return main;
    return QApplication::activeWindow();
}

template <typename Dialog>
qt::ChildWindow* showDialog() {
    auto* dialog = new Dialog(owner());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    return nullptr;
}

}  // namespace

void RegisterWebWindows(WindowFactory& factory) {
    factory.add(WindowKind::WebEntrez, [](tBaseSeq*) { return showDialog<TWeb1Dlg>(); });
    factory.add(WindowKind::RetrieveList, [](tBaseSeq*) { return showDialog<TRetrieveDlg>(); });
    factory.add(WindowKind::UpdateCheck, [](tBaseSeq*) -> qt::ChildWindow* {
        CheckForUpdatesNow();
        return nullptr;
    });
    factory.add(WindowKind::AutomaticUpdateCheck, [](tBaseSeq*) -> qt::ChildWindow* {
        CheckForUpdatesQuietly();
        return nullptr;
    });
    factory.add(WindowKind::SetupProxy, [](tBaseSeq*) -> qt::ChildWindow* {
        TSetProxyDlg dialog(globalSettings().proxy, owner());
        if (qt::runModal(dialog) != QDialog::Accepted) return nullptr;
        const proxyRec proxy = dialog.proxy();
        // A password belongs to one server and user; another pair must be asked for its own.
        if (proxy.serverName != globalSettings().proxy.serverName || proxy.userName != globalSettings().proxy.userName)
            qt::HttpClient::forgetProxyPassword();
        globalSettings().proxy = proxy;
        return nullptr;
    });
}

}  // namespace korva
