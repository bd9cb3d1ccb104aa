#include "platform/message_sink.h"
#include "platform/message.h"

#include <cstdio>
#include <string>

namespace korva {

namespace {

StderrSink& defaultSink() {
    static StderrSink sink;
    return sink;
}

MessageSink* current = nullptr;

const char* kindWord(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error: return "error";
        case MessageKind::Warning: return "warning";
        case MessageKind::Information: return "note";
        case MessageKind::Confirmation: return "question";
    }
    return "note";
}

// A "\r" in a message is a line break in a box; on one stderr line it reads best as a blank.
std::string oneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

}  // namespace

MessageSink& messages() { return current ? *current : defaultSink(); }

MessageSink* setMessageSink(MessageSink* sink) {
    MessageSink* previous = current ? current : &defaultSink();
    current = sink;
    return previous;
}

void showMessages(const std::vector<Message>& list) {
    for (const Message& message : list) messages().show(message.kind, message.text);
}

MessageAnswer StderrSink::show(MessageKind kind, std::string_view text, MessageButtons buttons) {
    std::fprintf(stderr, "%s%s: %s\n", prefix_.c_str(), kindWord(kind), oneLine(text).c_str());
    switch (buttons) {
        case MessageButtons::Ok: return MessageAnswer::Ok;
        case MessageButtons::OkCancel: return answer_ == MessageAnswer::Yes ? MessageAnswer::Ok : MessageAnswer::Cancel;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return answer_;
    }
    return answer_;
}

void StderrSink::showTransient(std::string_view text, int) {
    std::fprintf(stderr, "%snote: %s\n", prefix_.c_str(), oneLine(text).c_str());
}

MessageAnswer RecordingSink::show(MessageKind kind, std::string_view text, MessageButtons) {
    entries.push_back({kind, std::string(text), false});
    if (next_ < script_.size()) return script_[next_++];
    return defaultAnswer;
}

void RecordingSink::showTransient(std::string_view text, int) {
    entries.push_back({MessageKind::Information, std::string(text), true});
}

}  // namespace korva
