// The event script carries the channel as a quoted string, whatever it holds.
#include "platform/shell/events.hpp"

#include <gtest/gtest.h>

namespace shell = tellavor::platform::shell;

TEST(PageEventScript, QuotesTheChannelAndKeepsThePayload) {
  EXPECT_EQ(shell::page_event_script("updater-download-1", R"({"event":"Finished"})"),
            R"(window.dispatchEvent(new CustomEvent('tellavor:event',{detail:{channel:"updater-download-1",)"
            R"(payload:{"event":"Finished"}}})))");
  EXPECT_EQ(shell::page_event_script("a\");alert(1);//\n", "null"),
            R"(window.dispatchEvent(new CustomEvent('tellavor:event',{detail:{channel:"a\");alert(1);//\n",)"
            R"(payload:null}})))");
}
