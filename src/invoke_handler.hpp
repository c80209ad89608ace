// The application's command dispatcher: "natal_chart" and "search_places",
// compared exactly, each started as a task on the shell's runtime.
#pragma once

#include "platform/shell/core/invocation.hpp"

namespace tellavor::app {

inline constexpr std::string_view SEARCH_PLACES_COMMAND = "search_places";
inline constexpr std::string_view SEARCH_QUERY_ARG = "query";

// True when the command is one of ours (the invocation's responder is taken);
// false leaves the invocation untouched for the shell's "Command {} not found".
bool invoke_handler(platform::shell::Invocation& invocation);

}  // namespace tellavor::app
