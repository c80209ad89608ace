// The dispatcher: the two command names reach their tasks on the runtime and
// answer through the responder; any other name (case differs too) is left to
// the shell untouched, and no task starts for it.
#include "src/invoke_handler.hpp"

#include <gtest/gtest.h>

#include <future>

#include "platform/shell/core/app_handle.hpp"
#include "src/engine.hpp"

namespace app = tellavor::app;
namespace shell = tellavor::platform::shell;

namespace {

// Drives the dispatcher through a real AppHandle whose resource directory and Engine each test
// chooses. A call helper wires a promise to the responder, so a test waits on a future for the
// answer whether a task or the test itself gives it. The directory decides how a chart request
// ends: the build directory is expected to supply the ephemeris, a path without one makes the load
// fail.
std::unique_ptr<shell::AppHandle> make_app(std::filesystem::path dir,
                                           std::shared_ptr<app::Engine> engine = std::make_shared<app::Engine>()) {
  shell::StateRegistry state;
  state.manage(std::move(engine));
  return std::make_unique<shell::AppHandle>(
      std::move(state), [dir]() -> std::expected<std::filesystem::path, std::string> { return dir; }, 2);
}

// Keeps the invocation next to the future, because a test of a refused command still has to
// inspect and use its responder.
struct Call {
  bool handled = false;
  std::future<shell::Answer> answer;
  shell::Invocation invocation;
};

Call call(shell::AppHandle& a, std::string command, std::string args) {
  // Shared ownership keeps the promise alive in the responder's callback after this function
  // returns. A promise takes one value, so a second answer would throw.
  auto promise = std::make_shared<std::promise<shell::Answer>>();
  Call c;
  c.answer = promise->get_future();
  c.invocation = shell::Invocation{std::move(command), std::move(args),
                                   shell::Responder([promise](shell::Answer x) { promise->set_value(std::move(x)); }),
                                   &a};
  c.handled = app::invoke_handler(c.invocation);
  return c;
}

const std::string MOSCOW =
    R"({"input":{"name":"Анна","date":"1990-05-17","time":"14:30","place":"Москва","country":"RU",)"
    R"("lat":55.7558,"lon":37.6173,"zone":"Europe/Moscow","offsetSeconds":null,"houseSystem":"placidus",)"
    R"("theme":"tellavor"}})";

}  // namespace

TEST(InvokeHandler, RoutesTheTwoCommands) {
  auto a = make_app(TELLAVOR_BINARY_DIR);
  auto chart = call(*a, "natal_chart", MOSCOW);
  ASSERT_TRUE(chart.handled);
  auto got = chart.answer.get();
  ASSERT_TRUE(got) << got.error();
  EXPECT_TRUE(got->starts_with(R"({"svg":"<svg)"));

  auto places = call(*a, "search_places", R"({"query":"москва"})");
  ASSERT_TRUE(places.handled);
  auto found = places.answer.get();
  ASSERT_TRUE(found) << found.error();
  EXPECT_TRUE(found->starts_with(R"([{"name":"Москва",)")) << *found;

  // One letter is a successful search with an empty list, not an error.
  auto short_query = call(*a, "search_places", R"({"query":"м"})");
  EXPECT_EQ(short_query.answer.get(), shell::Answer("[]"));
}

TEST(InvokeHandler, ArgumentFailuresComeBeforeTheEngine) {
  auto a = make_app("/nowhere");  // no ephemeris there: an argument fault must be reported first
  struct Case {
    std::string command, args, want;
  };
  const Case cases[] = {
      {"natal_chart", R"({"input":{"date":"1990-05-17"}})",
       "invalid args `input` for command `natal_chart`: missing field `name`"},
      {"natal_chart", R"({})",
       "invalid args `input` for command `natal_chart`: command natal_chart missing required key input"},
      {"search_places", R"({"query":["x"]})",
       "invalid args `query` for command `search_places`: invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = call(*a, c.command, c.args);
    ASSERT_TRUE(r.handled);
    EXPECT_EQ(r.answer.get(), shell::Answer(std::unexpected(c.want)));
  }
  // None of the three calls above got as far as loading.
  EXPECT_FALSE(a->state<app::Engine>()->loaded());
  // Valid arguments on the same app do reach the load and fail there with the path, which shows
  // that the earlier answers came from argument reading.
  auto file = call(*a, "natal_chart", MOSCOW);
  auto err = file.answer.get();
  ASSERT_FALSE(err);
  EXPECT_TRUE(err.error().starts_with("Не удалось открыть файл эфемерид: opening DE441 data at /nowhere/"));
}

TEST(InvokeHandler, OtherNamesAreLeftToTheShell) {
  auto a = make_app(TELLAVOR_BINARY_DIR);
  // Near misses of the real names: other case, a trailing space, a prefix, an empty name and a
  // plugin command.
  for (std::string name : {"Natal_Chart", "natal_chart ", "search", "", "plugin:updater|check"}) {
    SCOPED_TRACE(name);
    auto r = call(*a, name, "{}");
    EXPECT_FALSE(r.handled);
    EXPECT_TRUE(r.invocation.responder.pending()) << "the responder stays with the shell";
    // A zero wait only polls, so a timeout means that nothing has answered yet.
    EXPECT_EQ(r.answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // Answering through the returned invocation proves that the responder still works and is still
    // tied to this future.
    r.invocation.responder.reject(shell::command_not_found(name));
    EXPECT_EQ(r.answer.get(), shell::Answer(std::unexpected("Command " + name + " not found")));
  }
  // Lets any task started by mistake finish first; otherwise the check below could pass merely by
  // being early.
  a->runtime().wait_idle();
  EXPECT_FALSE(a->state<app::Engine>()->loaded()) << "no task started";
}

TEST(InvokeHandler, ALoadThatEndsAbnormallyIsAnsweredAndPoisonsTheEngine) {
  auto engine = std::make_shared<app::Engine>(
      [](const std::string&) -> std::expected<tellavor::astronomy::CompactEphemeris, tellavor::astronomy::JplError> {
        // The exception unwinds through Engine::ephemeris, where PoisonGuard sets the flag while
        // the handle stays empty.
        throw std::bad_alloc();
      });
  auto a = make_app(TELLAVOR_BINARY_DIR, engine);
  auto first = call(*a, "natal_chart", MOSCOW);
  // Waiting here before the second call settles which request meets the throwing loader; the next
  // one stops at the poisoned flag without calling it.
  EXPECT_EQ(first.answer.get(), shell::Answer(std::unexpected(std::string(shell::DROPPED_ANSWER))));
  auto second = call(*a, "natal_chart", MOSCOW);
  EXPECT_EQ(second.answer.get(), shell::Answer(std::unexpected("Перезапустите программу.")));
  // Other commands go on working.
  EXPECT_TRUE(call(*a, "search_places", R"({"query":"Париж"})").answer.get());
}
