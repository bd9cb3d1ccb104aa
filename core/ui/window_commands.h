#pragma once
// The window commands of every library, one descriptor each. A subsystem's window library describes the commands
// it owns (caption, key, picture, what they need, why they are off, how their window is made) and registers them
// when the program starts; the main window's menus and tool area and the sequence window's menus read them from
// here, so a command is spelled once, in the library that answers it, and no library links the one that shows it.
#include <QKeySequence>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/window_factory.h"

namespace korva {

class tBaseSeq;

// What must be open for a command to run.
enum class CommandNeeds { Nothing, AnyWindow, SequenceWindow };

// Where the main window shows a command that its own layout does not name (a new feature): the end of one of its
// menus and of one of the tool area's toolbars.
enum class CommandMenu { None, File, Edit, Setup, Search, Utilities, Window, Help };
enum class CommandToolbar { None, FileAndPrint, Edit, Basic, Graphics, ImportExport, Sequence, Various, Web };

struct WindowCommand {
    // The action's object name in the main window ("actionMsms"); tests and the main window's layout find it so.
    std::string name{};
    std::string caption{};          // with its mnemonic: "&Digest mass search"
    QKeySequence shortcut{};
    std::string iconText{};         // the tool area's short caption; empty: the caption
    const char* themeIcon = nullptr;   // a freedesktop icon name, or null
    const char* ownIcon = nullptr;     // korva's own drawing (":/icons/<name>.svg"), or null: no picture
    bool captionBeside = false;     // the picture alone does not say what the command does
    CommandNeeds needs = CommandNeeds::Nothing;
    // Who answers the command, as a tooltip names it ("graph windows").
    std::string owner{};
    // The window it opens: registering the command hands `make` to the window factory under `kind`, so sequence
    // windows open it in their slot too. Run from the main window, the command opens it from the active sequence
    // window when it needs one, else on its own.
    std::optional<WindowKind> kind{};
    WindowFactory::Maker make{};
    // What the main window's command does instead of opening `kind` (a notice to the active sequence window...);
    // `active` is the active sequence window, null when there is none.
    std::function<void(tBaseSeq* active)> run{};
    // The rule beyond `needs`: empty while the command may run, else why not, as its tooltip says it.
    std::function<std::string()> unavailable{};
    CommandMenu menu = CommandMenu::None;
    CommandToolbar toolbar = CommandToolbar::None;
};

// Why `command` cannot run now, not counting what it needs open: "not built yet" without a window or a run, the
// owner's missing registration when its kind has no maker, else its own rule. Empty: it can run.
std::string UnavailableReason(const WindowCommand& command);

class CommandRegistry : public QObject {
    Q_OBJECT
public:
    static CommandRegistry& instance();

    // Registers (or replaces, by name) a command; its maker goes to the window factory.
    void add(WindowCommand command);
    // Forgets the command; its kind's maker stays with the factory.
    void remove(const std::string& name);
    const WindowCommand* find(const std::string& name) const;
    // The command that opens `kind`; null when none does.
    const WindowCommand* forKind(WindowKind kind) const;
    // In the order they were registered.
    const std::vector<WindowCommand>& all() const { return commands_; }

signals:
    // A command was added, replaced or removed.
    void changed();

private:
    std::vector<WindowCommand> commands_;
};

inline CommandRegistry& commandRegistry() { return CommandRegistry::instance(); }
inline void RegisterWindowCommand(WindowCommand command) { commandRegistry().add(std::move(command)); }

// What the main window does for windows of libraries that may not link it. It sets these while it exists;
// empty otherwise.
struct MainWindowHooks {
    std::function<void(bool changed)> openPendingSequence;       // a sequence window of the pending sequence
    std::function<void(const std::string& name)> chooseMassFile;  // selects a mass file as its box does
};
MainWindowHooks& mainWindowHooks();

}  // namespace korva
