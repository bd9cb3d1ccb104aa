#include "core/ui/window_commands.h"

#include <algorithm>

namespace korva {

std::string UnavailableReason(const WindowCommand& command) {
    const std::string owner = command.owner.empty() ? std::string("windows") : command.owner;
    if (!command.run && !command.kind) return "not built yet (" + owner + ")";
    // A planned command may name the kind of window it will open before anyone makes one.
    if (!command.run && !windowFactory().has(*command.kind))
        return command.make ? "needs the " + owner + ", which are not registered" : "not built yet (" + owner + ")";
    return command.unavailable ? command.unavailable() : std::string();
}

CommandRegistry& CommandRegistry::instance() {
    static CommandRegistry* registry = new CommandRegistry;   // outlives every window that listens to it
    return *registry;
}

void CommandRegistry::add(WindowCommand command) {
    if (command.kind && command.make) windowFactory().add(*command.kind, command.make);
    const auto same = std::find_if(commands_.begin(), commands_.end(),
                                   [&](const WindowCommand& known) { return known.name == command.name; });
    if (same != commands_.end())
        *same = std::move(command);
    else
        commands_.push_back(std::move(command));
    emit changed();
}

void CommandRegistry::remove(const std::string& name) {
    const auto gone = std::remove_if(commands_.begin(), commands_.end(),
                                     [&](const WindowCommand& known) { return known.name == name; });
    if (gone == commands_.end()) return;
    commands_.erase(gone, commands_.end());
    emit changed();
}

const WindowCommand* CommandRegistry::find(const std::string& name) const {
    for (const WindowCommand& command : commands_)
        if (command.name == name) return &command;
    return nullptr;
}

const WindowCommand* CommandRegistry::forKind(WindowKind kind) const {
    for (const WindowCommand& command : commands_)
        if (command.kind == kind) return &command;
    return nullptr;
}

MainWindowHooks& mainWindowHooks() {
    static MainWindowHooks hooks;
    return hooks;
}

}  // namespace korva
