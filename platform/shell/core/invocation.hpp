// One command call from the page: its name, its JSON arguments and the
// responder that carries the single answer back (a JSON text or an error text),
// plus the shell's own English texts for calls it cannot hand on.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace tellavor::platform::shell {

class AppHandle;

// The answer of one command: the result as JSON text, or the error text the
// page's promise rejects with.
using Answer = std::expected<std::string, std::string>;

// Takes exactly one answer. A responder dropped without an answer (a task that
// ended abnormally) still answers, so the page's promise never hangs.
class Responder {
 public:
  using Sink = std::move_only_function<void(Answer)>;

  Responder() = default;
  explicit Responder(Sink sink);
  Responder(Responder&& other) noexcept;
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void respond(Answer answer);
  void resolve(std::string json) { respond(Answer(std::move(json))); }
  void reject(std::string error) { respond(std::unexpected(std::move(error))); }
  bool pending() const { return static_cast<bool>(sink_); }

 private:
  Sink sink_;
};

struct Invocation {
  std::string command;
  std::string args;  // the arguments object as JSON text
  Responder responder;
  AppHandle* app = nullptr;
};

// The dispatcher for the application's own commands: true when it took the
// call (and its responder); false leaves the call to the shell.
using InvokeHandler = std::function<bool(Invocation&)>;

// "Command {} not found"
std::string command_not_found(std::string_view command);
// "invalid args `{}` for command `{}`: {}"
std::string invalid_args(std::string_view arg, std::string_view command, std::string_view message);
// The reader-side message for an argument that is not there at all.
std::string missing_arg_message(std::string_view arg, std::string_view command);

// Text answered by a responder that is dropped unanswered.
inline constexpr std::string_view DROPPED_ANSWER = "the command ended without an answer";

}  // namespace tellavor::platform::shell
