#pragma once
// A message an engine hands back with its result instead of showing it, with how serious it is, so the window or
// the command that shows it need not guess from its words.
#include <string>
#include <vector>

#include "platform/message_sink.h"

namespace korva {

struct Message {
    MessageKind kind = MessageKind::Warning;
    std::string text;
    bool operator==(const Message&) const = default;
};

// Shows each through the current sink, as its kind says, in order.
void showMessages(const std::vector<Message>& list);

}  // namespace korva
