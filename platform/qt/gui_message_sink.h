#pragma once
// The message sink of the window programs: modal boxes with the icon of the message kind, transient notices
// that close themselves, and pauses that keep the windows alive.
#include <QPointer>
#include <QWidget>

#include "platform/message_sink.h"

namespace korva::qt {

class GuiMessageSink : public MessageSink {
public:
    // Boxes are centred over `parent` when given, else over the active window of the program.
    explicit GuiMessageSink(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    MessageAnswer show(MessageKind kind, std::string_view text, MessageButtons buttons) override;
    // Returns at once; the notice closes itself after ticks x 56 ms (or when its OK is pressed).
    void showTransient(std::string_view text, int ticks) override;
    // Runs the event loop for ticks x 56 ms, so windows repaint and react while the caller waits.
    void pauseTicks(int ticks) override;

private:
    QWidget* boxParent() const;
    QPointer<QWidget> parent_;
};

// Waits `milliseconds` while processing events (a nested event loop, no busy waiting).
void waitProcessingEvents(int milliseconds);

}  // namespace korva::qt
