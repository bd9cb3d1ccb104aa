#include "platform/message_sink.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

// The command line gives the engine's messages its own prefix, so they read like the command's errors.
TEST(StderrSink, PrefixGoesBeforeEveryKindOfMessage) {
    StderrSink sink(MessageAnswer::No, "korva mass: ");
    ::testing::internal::CaptureStderr();
    sink.show(MessageKind::Warning, "cut\rshort", MessageButtons::Ok);
    sink.showTransient("done", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "korva mass: warning: cut short\nkorva mass: note: done\n");
}

}  // namespace
}  // namespace korva
