// korva3: the workbench. The splash shows while the main window's creation loads the settings and tables,
// and stays for its minimum time (or until clicked) before the event loop takes over.
#include <QApplication>
#include <QDir>

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/ui/formula_editor_hook.h"
#include "core/ui/splash_window.h"
#include "core/ui/window_factory.h"
#include "dbsearch/ui/dbsearch_commands.h"
#include "dbsearch/ui/search_driver.h"
#include "digest/ui/digest_commands.h"
#include "external/ui/external_commands.h"
#include "graphs/ui/profile_graph_windows.h"
#include "ms/ui/dual_list_dialog.h"
#include "ms/ui/ms_commands.h"
#include "ms/ui/msms_setup_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/gui_message_sink.h"
#include "platform/qt/icons.h"
#include "platform/qt/screen_fit.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/composition_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_info_dialog.h"

namespace {

// The one place that knows every subsystem's windows: each window library registers the commands it owns
// (core/ui/window_commands.h), so the main and sequence windows offer and open them without linking them. A
// subsystem adds one call. Below them, the dialogs one library lends another it may not link.
void registerFeatures() {
    korva::RegisterDigestCommands();
    korva::RegisterMassSpectrometryCommands();
    korva::RegisterGraphCommands();
    korva::RegisterDatabaseSearchCommands();
    korva::RegisterExternalCommands();

    const auto editComposition =
        [](QWidget* parent, const korva::ElementTable& elements, const std::string& formula) -> std::optional<std::string> {
            korva::TedComposDlg dialog(elements, formula, parent);
            if (korva::qt::runModal(dialog) != QDialog::Accepted) return std::nullopt;
            return dialog.formula();
        };
    korva::SetIonCompositionEditor(editComposition);
    korva::SetFormulaEditor(editComposition);
    // The information dialog opens only from a sequence window's own menus, on the page each item asks for.
    korva::RegisterSequenceInformation(korva::windowFactory());
    korva::setPreScreenDialog([](QWidget* parent, korva::PeakList& list) {
        const korva::Settings& settings = korva::globalSettings();
        korva::TDualListDlg dialog(list, settings.folders.systemFolder, settings.massSearch.tolerancePercent, parent);
        return korva::qt::runModal(dialog) == QDialog::Accepted;
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    korva::qt::ApplyColourSchemeFromEnvironment();
    QApplication::setApplicationName(QStringLiteral("KORVA 7.0"));
    QApplication::setOrganizationName(QStringLiteral("korva"));
    QApplication::setWindowIcon(korva::qt::korvaIcon());
    // Matches the .desktop file, so a desktop groups the windows under korva3's entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("korva3"));

    korva::qt::installScreenFit(app);
    // File dialogs start where the user started the program until a file of their kind has been chosen.
    korva::qt::setDefaultDialogFolder(QDir::currentPath());
    registerFeatures();

    korva::qt::GuiMessageSink sink;
    korva::ScopedMessageSink scoped(sink);

    auto* splash = new korva::TSplashForm;
    splash->show();
    splash->raise();
    QApplication::processEvents();   // paint the splash before the tables load

    // QApplication has taken its own options (-platform, -style ...) out of argv; the rest is ours, kept as
    // the bytes the system gave us because they are file names and folders.
    std::vector<std::string> args(argv + 1, argv + argc);
    korva::MainWindow window(QCoreApplication::applicationFilePath().toStdString(), std::move(args));
    sink.setParent(&window);
    window.show();
    splash->raise();   // the main window was mapped after it; the splash stays in front until it is due

    splash->waitUntilDue();
    delete splash;
    window.openStartupFiles();
    return app.exec();
}
