// Backend-to-page events: the script that raises a "tellavor:event" DOM event
// on the page's window, with detail {channel, payload}.
#pragma once

#include <string>
#include <string_view>

namespace tellavor::platform::shell {

// `payload_json` must be a JSON value (it becomes a JavaScript literal).
std::string page_event_script(std::string_view channel, std::string_view payload_json);

}  // namespace tellavor::platform::shell
