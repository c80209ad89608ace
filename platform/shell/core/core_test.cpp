// Core shell pieces: responder answers once, the runtime runs every task, state
// lookup by type, resource resolution, the policy text and MIME types.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "platform/shell/core/app_handle.hpp"
#include "platform/shell/core/context.hpp"
#include "platform/shell/core/invocation.hpp"

namespace shell = tellavor::platform::shell;

// Checks the core pieces one at a time, each test with its own objects, so their order does not
// matter. The responder test collects answers in a vector that outlives both scopes: the first
// responder keeps "1" and ignores the late rejection, while the second hands its sink to another,
// whose destructor sends DROPPED_ANSWER.
TEST(Responder, AnswersOnceAndDroppedOnesStillAnswer) {
  std::vector<shell::Answer> got;
  {
    shell::Responder r([&](shell::Answer a) { got.push_back(std::move(a)); });
    r.resolve("1");
    r.reject("late");
    EXPECT_FALSE(r.pending());
  }
  {
    shell::Responder r([&](shell::Answer a) { got.push_back(std::move(a)); });
    shell::Responder moved = std::move(r);
    EXPECT_FALSE(r.pending());
    EXPECT_TRUE(moved.pending());
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], shell::Answer("1"));
  EXPECT_EQ(got[1], shell::Answer(std::unexpected(std::string(shell::DROPPED_ANSWER))));
}

TEST(ShellTexts, ReadExactly) {
  EXPECT_EQ(shell::command_not_found("Natal_Chart"), "Command Natal_Chart not found");
  EXPECT_EQ(shell::invalid_args("input", "natal_chart", "missing field `name`"),
            "invalid args `input` for command `natal_chart`: missing field `name`");
}

TEST(TaskRuntime, RunsEveryTaskAndSurvivesAThrowingOne) {
  std::atomic<int> n = 0;
  {
    shell::TaskRuntime rt(3);
    // Queued first, so the hundred counting tasks run on a pool that has already met an exception.
    // One that escaped a worker thread would end the whole process.
    rt.spawn([] { throw std::runtime_error("boom"); });
    for (int i = 0; i < 100; ++i) rt.spawn([&] { ++n; });
    // Without this wait the count could be read while tasks are still running.
    rt.wait_idle();
    EXPECT_EQ(n.load(), 100);
    // Not waited for on purpose: the closing scope destroys the runtime, which must still run this
    // task, hence 101 below.
    rt.spawn([&] { ++n; });
  }
  EXPECT_EQ(n.load(), 101);
}

TEST(StateRegistry, OneValuePerType) {
  shell::StateRegistry reg;
  EXPECT_TRUE(reg.manage(std::make_shared<int>(4)));
  // The second int is refused and the first value, 4, stays in place.
  EXPECT_FALSE(reg.manage(std::make_shared<int>(5)));
  ASSERT_NE(reg.get<int>(), nullptr);
  EXPECT_EQ(*reg.get<int>(), 4);
  EXPECT_EQ(reg.get<double>(), nullptr);
}

TEST(Resources, ResolvesPlainNamesOnly) {
  // The directory need not exist, since resolving only joins paths.
  shell::ResourceDirFn dir = [] { return std::expected<std::filesystem::path, std::string>("/opt/t"); };
  EXPECT_EQ(*shell::resolve_resource(dir, "de441-1800-2200.ephem"), "/opt/t/de441-1800-2200.ephem");
  EXPECT_FALSE(shell::resolve_resource(dir, "../x"));
  EXPECT_FALSE(shell::resolve_resource(dir, "/etc/passwd"));
  // The name "a" is acceptable, so the error can come only from the directory function and must
  // arrive unchanged.
  shell::ResourceDirFn broken = [] {
    return std::expected<std::filesystem::path, std::string>(std::unexpected("no dir"));
  };
  EXPECT_EQ(shell::resolve_resource(broken, "a").error(), "no dir");
  auto exe = shell::executable_dir();
  ASSERT_TRUE(exe);
  EXPECT_TRUE(std::filesystem::is_directory(*exe));
}

TEST(Context, PolicyTextMimeAndPermissions) {
  std::vector<shell::CspDirective> csp{{"default-src", {"'self'"}}, {"img-src", {"'self'", "data:"}}};
  EXPECT_EQ(shell::csp_text(csp), "default-src 'self'; img-src 'self' data:");
  EXPECT_EQ(shell::mime_type("index.html"), "text/html");
  EXPECT_EQ(shell::mime_type("assets/inter-latin-400.WOFF2"), "font/woff2");
  EXPECT_EQ(shell::mime_type("assets/index-1a2b.js"), "text/javascript");
  EXPECT_EQ(shell::mime_type("a.b/noext"), "application/octet-stream");
  shell::Permissions p{{"updater:check", "process:restart"}};
  EXPECT_TRUE(p.allows("updater", "check"));
  EXPECT_FALSE(p.allows("updater", "install"));
  // Plugin and operation run together would spell "updater:check"; the colon has to stand exactly
  // between the two arguments.
  EXPECT_FALSE(p.allows("update", "r:check"));
}
