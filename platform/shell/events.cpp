// The event script. JSON is a subset of JavaScript (ES2019), so the channel goes
// in as a JSON string and the payload as written.
#include "platform/shell/events.hpp"

#include "platform/json/writer.hpp"

namespace tellavor::platform::shell {

std::string page_event_script(std::string_view channel, std::string_view payload_json) {
  std::string script = "window.dispatchEvent(new CustomEvent('tellavor:event',{detail:{channel:";
  json::append_string(script, channel);
  script += ",payload:";
  script += payload_json;
  script += "}}))";
  return script;
}

}  // namespace tellavor::platform::shell
