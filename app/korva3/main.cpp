// korva3: the workbench. The splash shows while the main window's creation loads the settings and tables,
// and stays for its minimum time (or until clicked) before the event loop takes over.
#include <QApplication>

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/ui/splash_window.h"
#include "core/ui/window_factory.h"
#include "dbsearch/ui/db_search_form.h"
#include "dbsearch/ui/make_digest_db_dialog.h"
#include "dbsearch/ui/pep_ms_result_register.h"
#include "dbsearch/ui/search_driver.h"
#include "digest/ui/peptide_table_window.h"
#include "external/ui/update_check.h"
#include "external/ui/web_retrieval.h"
#include "external/ui/web_windows.h"
#include "graphs/ui/profile_graph_windows.h"
#include "ms/ui/dual_list_dialog.h"
#include "ms/ui/fragment_form.h"
#include "ms/ui/mass_search_form.h"
#include "ms/ui/msms_setup_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/child_window.h"
#include "platform/qt/gui_message_sink.h"
#include "platform/qt/icons.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/composition_dialog.h"
#include "shell/ui/main_window.h"

namespace {

// The one place that knows every subsystem's windows: each window library hands its makers to the
// WindowFactory (core/ui/window_factory.h) here, so the sequence and main windows open them by kind without
// linking them. A subsystem adds one call.
void registerResultWindows() {
    korva::RegisterDigestWindows();
    korva::RegisterFragmentWindows(korva::windowFactory());
    korva::SetIonCompositionEditor(
        [](QWidget* parent, const korva::ElementTable& elements, const std::string& formula) -> std::optional<std::string> {
            korva::TedComposDlg dialog(elements, formula, parent);
            if (korva::qt::runModal(dialog) != QDialog::Accepted) return std::nullopt;
            return dialog.formula();
        });
    korva::RegisterMassSearchWindows(korva::windowFactory());
    korva::RegisterGraphWindows(korva::windowFactory());
    korva::RegisterDatabaseSearchWindow(korva::windowFactory(), [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<korva::MainWindow*>(widget)) main->createSequenceWindow(false);
    });
    korva::RegisterDigestDatabaseMaker(korva::windowFactory());
    korva::RegisterDigestResultWindows(
        korva::windowFactory(),
        [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<korva::MainWindow*>(widget)) main->createSequenceWindow(false);
        },
        // Redo: the input dialog opens with the result's record, and its search gets a result window of its own.
        [](const korva::DigestSearchRecord& record) {
            korva::DigestSearchDriver& driver = korva::DigestSearchDriver::instance();
            driver.lastSearch = record;
            if (korva::qt::ChildWindow* window = driver.runSingle(QApplication::activeWindow()))
                korva::qt::ChildWindow::showInArea(window);
        });
    korva::RegisterDigestSearchDriver(korva::windowFactory(), [](const std::string& massFile) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<korva::MainWindow*>(widget)) main->chooseMassFile(QString::fromStdString(massFile));
    });
    korva::RegisterWebWindows(korva::windowFactory());
    korva::SetWebBarRetrieval(korva::StartWebBarRetrieval);
    korva::setPreScreenDialog([](QWidget* parent, korva::PeakList& list) {
        const korva::Settings& settings = korva::globalSettings();
        korva::TDualListDlg dialog(list, settings.folders.systemFolder, settings.massSearch.tolerancePercent, parent);
        return korva::qt::runModal(dialog) == QDialog::Accepted;
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVA 7.0"));
    QApplication::setOrganizationName(QStringLiteral("korva"));
    QApplication::setWindowIcon(korva::qt::korvaIcon());
    // Matches the .desktop file, so a desktop groups the windows under korva3's entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("korva3"));

    registerResultWindows();

    korva::qt::GuiMessageSink sink;
    korva::ScopedMessageSink scoped(sink);

    auto* splash = new korva::TSplashForm;
    splash->show();
    splash->raise();
    QApplication::processEvents();   // paint the splash before the tables load

    // QApplication has taken its own options (-platform, -style ...) out of argv; the rest is ours, kept as
    // the bytes the system gave us because they are file names and folders.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Before the start-up counts this run: it decides whether the update check is due.
    korva::globalSettings().updateCheckOptIn = korva::UpdateCheckOptedIn();
    korva::MainWindow window(QCoreApplication::applicationFilePath().toStdString(), std::move(args));
    sink.setParent(&window);
    window.show();
    splash->raise();   // the main window was mapped after it; the splash stays in front until it is due

    splash->waitUntilDue();
    delete splash;
    window.openStartupFiles();
    return app.exec();
}
