// Responder and the shell's own texts for calls it answers itself.
#include "platform/shell/core/invocation.hpp"

#include <utility>

namespace tellavor::platform::shell {

// Lets a Responder deliver at most one answer: a non-empty sink_ means that one is still owed, and
// respond empties it. Moving passes the debt on, while destroying or overwriting a pending
// responder settles it with DROPPED_ANSWER.
Responder::Responder(Sink sink) : sink_(std::move(sink)) {}

// A plain move could leave the source's sink in an unspecified state; the exchange makes it surely
// empty.
Responder::Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    if (sink_) respond(std::unexpected(std::string(DROPPED_ANSWER)));
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Responder::~Responder() {
  if (sink_) respond(std::unexpected(std::string(DROPPED_ANSWER)));
}

void Responder::respond(Answer answer) {
  if (!sink_) return;
  // Emptied before the call, so a sink that reaches back into this responder finds nothing
  // pending.
  Sink sink = std::exchange(sink_, nullptr);
  sink(std::move(answer));
}

std::string command_not_found(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::string invalid_args(std::string_view arg, std::string_view command, std::string_view message) {
  std::string out = "invalid args `";
  out += arg;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += message;
  return out;
}

std::string missing_arg_message(std::string_view arg, std::string_view command) {
  return "command " + std::string(command) + " missing required key " + std::string(arg);
}

}  // namespace tellavor::platform::shell
