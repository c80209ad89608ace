// Dispatch of the page's commands to their tasks. Each task reads its own
// arguments first, so a malformed argument never touches the engine.
#include "src/invoke_handler.hpp"

#include "platform/shell/core/app_handle.hpp"
#include "platform/shell/core/timing.hpp"
#include "src/args.hpp"
#include "src/engine.hpp"
#include "src/natal_chart.hpp"
#include "src/places/places.hpp"

namespace tellavor::app {

namespace shell = platform::shell;

// Matches the command name against two constants and, on a match, moves the arguments and
// responder into a task on the app's runtime. The answer travels through that responder, while the
// return value only says whether the command was taken. A name that matches neither constant
// returns false with nothing moved, so the caller can still answer it.
bool invoke_handler(shell::Invocation& invocation) {
  shell::AppHandle* app = invocation.app;
  if (invocation.command == NATAL_CHART_COMMAND) {
    // The task holds app as a raw pointer, so the handle must outlive it.
    app->runtime().spawn([app, args = std::move(invocation.args), responder = std::move(invocation.responder)]() mutable {
      shell::timing_mark("natal_chart start");
      Engine* engine = app->state<Engine>();
      auto input = read_natal_args(args);
      if (!input) return responder.reject(std::move(input.error()));
      ResolveResource resolve = [app](std::string_view name) { return app->resolve_resource(name); };
      auto answer = natal_chart(*engine, resolve, *input);
      shell::timing_mark("natal_chart end");
      responder.respond(std::move(answer));
    });
    return true;
  }
  if (invocation.command == SEARCH_PLACES_COMMAND) {
    app->runtime().spawn([args = std::move(invocation.args), responder = std::move(invocation.responder)]() mutable {
      auto query = read_string_argument(args, SEARCH_QUERY_ARG, SEARCH_PLACES_COMMAND);
      if (!query) return responder.reject(std::move(query.error()));
      responder.resolve(search_places(*query));
    });
    return true;
  }
  return false;
}

}  // namespace tellavor::app
