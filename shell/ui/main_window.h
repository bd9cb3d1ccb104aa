#pragma once
// The workbench's frame: a multiple-document area for the sequence windows and their result windows. Its
// creation runs the engine start-up (settings, mass file, terminal groups) and its close the shut-down
// (settings and terminal groups written back); in between it only shows what the engine holds.
#include <QMainWindow>

#include <string>
#include <vector>

#include "core/startup.h"

class QLabel;
class QMdiArea;

namespace korva {

// "KORVA 7.00.1  [Default]": the version and the profile in use (the settings file's base name).
std::string mainWindowCaption(const std::string& settingsFile);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // executablePath decides the program folder; args are the command line without the program name.
    MainWindow(std::string executablePath, std::vector<std::string> args, QWidget* parent = nullptr);
    ~MainWindow() override;

    QMdiArea* mdiArea() const { return mdi_; }
    // What the start-up found: folders, command line, profiles, the mass files of the system folder.
    const StartupResult& startup() const { return startup_; }
    // Caption and status line from the engine's current state (profile, mass file, Cys state).
    void refreshFromEngine();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void showAbout();
    void shutDownOnce();

    StartupResult startup_;
    QMdiArea* mdi_ = nullptr;
    QLabel* massFileLabel_ = nullptr;
    QLabel* cysLabel_ = nullptr;
    bool shutDown_ = false;
};

}  // namespace korva
