#pragma once
// Where the engine's messages go. The engine never opens a dialog itself: it says what happened through the
// current sink, and the program decides how to show it (modal boxes in korva3, stderr in the command line,
// a recorder with scripted answers in tests).
#include <string>
#include <string_view>
#include <vector>

namespace korva {

enum class MessageKind { Error, Warning, Information, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// One tick is the 56 ms of the old timer that transient messages and pauses are counted in.
constexpr int kTickMilliseconds = 56;

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows a message and waits for the answer. A "\r" in text is a line break.
    virtual MessageAnswer show(MessageKind kind, std::string_view text,
                               MessageButtons buttons = MessageButtons::Ok) = 0;
    // A notice that closes itself after ticks x 56 ms and needs no answer (ShowTransientMessage).
    virtual void showTransient(std::string_view text, int ticks) = 0;
    // Waits ticks x 56 ms while keeping the program responsive (PauseTicks); a no-op where nothing waits.
    virtual void pauseTicks(int ticks) { (void)ticks; }
};

// The sink in force for this process; never null (a StderrSink until a program installs another).
MessageSink& messages();
// Installs a sink and returns the previous one; nullptr restores the default stderr sink.
MessageSink* setMessageSink(MessageSink* sink);

// Shorthands for the common calls.
inline void showError(std::string_view text) { messages().show(MessageKind::Error, text); }
inline void showWarning(std::string_view text) { messages().show(MessageKind::Warning, text); }
inline void showInformation(std::string_view text) { messages().show(MessageKind::Information, text); }
inline bool confirm(std::string_view text) {
    return messages().show(MessageKind::Confirmation, text, MessageButtons::YesNo) == MessageAnswer::Yes;
}

// Prints "error: text", "warning: text", ... on stderr, "\r" turned into a blank; confirmations answer the
// default given at construction (the command line never waits for a person).
// A prefix, when given, goes before each line ("korva mass: warning: text"), so that a program's messages read like
// its own errors.
class StderrSink : public MessageSink {
public:
    explicit StderrSink(MessageAnswer confirmationAnswer = MessageAnswer::No, std::string prefix = {})
        : answer_(confirmationAnswer), prefix_(std::move(prefix)) {}
    MessageAnswer show(MessageKind kind, std::string_view text, MessageButtons buttons) override;
    void showTransient(std::string_view text, int ticks) override;

private:
    MessageAnswer answer_;
    std::string prefix_;
};

// Records every message; answers come from a script, in order, then the default answer.
class RecordingSink : public MessageSink {
public:
    struct Entry {
        MessageKind kind;
        std::string text;
        bool transient = false;
    };
    MessageAnswer show(MessageKind kind, std::string_view text, MessageButtons buttons) override;
    void showTransient(std::string_view text, int ticks) override;
    void pauseTicks(int ticks) override { pausedTicks += ticks; }

    void scriptAnswers(std::vector<MessageAnswer> answers) { script_ = std::move(answers); next_ = 0; }
    MessageAnswer defaultAnswer = MessageAnswer::Ok;
    std::vector<Entry> entries;
    int pausedTicks = 0;

private:
    std::vector<MessageAnswer> script_;
    size_t next_ = 0;
};

// Installs a sink for the lifetime of a scope (tests, batch runs) and restores the previous one.
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink& sink) : previous_(setMessageSink(&sink)) {}
    ~ScopedMessageSink() { setMessageSink(previous_); }
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    MessageSink* previous_;
};

}  // namespace korva
