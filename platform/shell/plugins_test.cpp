// The plugins as the page reaches them: the updater's check, download with its
// events, install and close through plugin calls, and the process plugin's
// exit and restart requests.
#include "platform/shell/plugins.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "platform/shell/updater/testing/minisign_maker.hpp"
#include "platform/shell/updater/testing/tls_server.hpp"

namespace shell = tellavor::platform::shell;
namespace fs = std::filesystem;
using shell::testing::base64;
using shell::testing::MinisignMaker;
using shell::testing::TlsServer;

namespace {

// Drives the plugins without a window: FakeControl records what they ask of the shell, and the
// call helper turns the asynchronous answer into a blocking one. The updater tests talk to a
// loopback TLS server whose update entries are signed by a MinisignMaker, with the matching key
// put into the context. Events arrive from a worker thread and are stored under the mutex; the
// tests read them without it only after the answer has come, which is after the last event.
struct FakeControl final : shell::ShellControl {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> events;
  std::vector<std::string> requests;
  void emit(std::string channel, std::string payload) override {
    std::lock_guard lock(mutex);
    events.emplace_back(std::move(channel), std::move(payload));
  }
  void exit(int code) override { requests.push_back("exit " + std::to_string(code)); }
  void restart() override { requests.push_back("restart"); }
};

shell::Answer call(shell::Plugin& plugin, shell::AppHandle& app, FakeControl& control, std::string op,
                   std::string args) {
  // Shared between this frame and the responder's sink, which keeps the sink copyable and the
  // promise alive on whichever thread answers.
  auto promise = std::make_shared<std::promise<shell::Answer>>();
  auto future = promise->get_future();
  plugin.call(shell::PluginCall{std::move(op), std::move(args),
                                shell::Responder([promise](shell::Answer a) { promise->set_value(std::move(a)); }),
                                &app, &control});
  // Blocks until the plugin answers, so a path that never answered would hang the test here.
  return future.get();
}

// Version 0.4.1 checking the loopback server's /latest.json with the maker's key.
shell::Context updater_context(const TlsServer& server, const MinisignMaker& maker) {
  // Leaves everything else at its default; the updater's setup reads just the endpoints, the key
  // and the version.
  shell::Context context;
  context.identity.version = "0.4.1";
  context.updater.endpoints = {server.url("/latest.json")};
  context.updater.pubkey = maker.key_setting();
  return context;
}

}  // namespace

TEST(UpdaterPlugin, CheckDownloadInstallClose) {
  TlsServer server;
  MinisignMaker maker;
  // 200019 bytes: 19 of script and 200000 of padding, so the body is large enough to be passed on
  // in several chunks.
  const std::string program = "#!/bin/sh\necho new\n" + std::string(200000, '#');
  server.route("/f", TlsServer::answer(program, true));
  server.route("/latest.json",
               TlsServer::answer(R"({"version":"0.5.0","notes":"n","pub_date":"d","platforms":{"linux-x86_64":)"
                                 R"({"url":")" + server.url("/f") + R"(","signature":")" +
                                 base64(maker.sign(program)) + R"("}}})"));
  std::string t = (fs::temp_directory_path() / "tellavor-plugin-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, so it needs the string's own buffer.
  fs::path dir = ::mkdtemp(t.data());
  // The target sits in the download folder on purpose: counting the folder's entries later shows
  // whether a downloaded copy is still there.
  fs::path target = dir / "tellavor";
  std::ofstream(target) << "old";

  // The fields go by position: trust anchor, download folder, install target.
  auto plugin = shell::make_updater_plugin({server.ca_file().string(), dir, target});
  ASSERT_TRUE(plugin->setup(updater_context(server, maker)));
  shell::AppHandle app({}, [] { return std::expected<fs::path, std::string>("/"); }, 2);
  FakeControl control;

  // The first handle is 1. Only the beginning is compared, because rawJson carries the server's
  // whole answer, with its port and signature.
  auto found = call(*plugin, app, control, "check", R"({"timeout":5000})");
  ASSERT_TRUE(found) << found.error();
  EXPECT_TRUE(found->starts_with(R"({"rid":1,"version":"0.5.0","currentVersion":"0.4.1","date":"d","body":"n",)"
                                 R"("rawJson":{"version":"0.5.0")"))
      << *found;

  // A refused install must leave the handle open, as the download below uses it again.
  EXPECT_EQ(call(*plugin, app, control, "install", R"({"rid":1})"),
            shell::Answer(std::unexpected("the update has not been downloaded")));
  auto got = call(*plugin, app, control, "download", R"({"rid":1,"onEvent":"dl-7","timeout":5000})");
  ASSERT_TRUE(got) << got.error();
  // One Started, at least one Progress and one Finished.
  ASSERT_GE(control.events.size(), 3u);
  EXPECT_EQ(control.events.front().first, "dl-7");
  EXPECT_EQ(control.events.front().second,
            R"({"event":"Started","data":{"contentLength":)" + std::to_string(program.size()) + "}}");
  EXPECT_EQ(control.events.back().second, R"({"event":"Finished"})");
  std::size_t sum = 0;
  // Skips the first and last events, leaving the progress ones. The number follows the last colon,
  // and stoul stops at the closing braces.
  for (std::size_t i = 1; i + 1 < control.events.size(); ++i) {
    const auto& e = control.events[i].second;
    ASSERT_TRUE(e.starts_with(R"({"event":"Progress","data":{"chunkLength":)")) << e;
    sum += std::stoul(e.substr(e.rfind(':') + 1));
  }
  // The chunk lengths add up to the whole body, so none is lost or reported twice.
  EXPECT_EQ(sum, program.size());

  EXPECT_EQ(call(*plugin, app, control, "install", R"({"rid":1})"), shell::Answer("null"));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), program);
  // One entry is the installed program itself.
  EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})), 1u)
      << "the downloaded file is released after the install";
  // The install closed the handle, so a second one finds nothing.
  EXPECT_EQ(call(*plugin, app, control, "install", R"({"rid":1})"),
            shell::Answer(std::unexpected("no such update")));
  auto resources = shell::make_resources_plugin();
  // Handle 1 is already gone, and closing it again still answers null.
  EXPECT_EQ(call(*resources, app, control, "close", R"({"rid":1})"), shell::Answer("null"));

  // A second update, downloaded and then closed: its file goes with it.
  auto again = call(*plugin, app, control, "check", "{}");
  // The number goes up to 2; a closed handle's number is not given out again.
  ASSERT_TRUE(again && again->starts_with(R"({"rid":2,)")) << (again ? *again : again.error());
  ASSERT_TRUE(call(*plugin, app, control, "download", R"({"rid":2,"onEvent":"x"})"));
  // The installed program and the new download.
  EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})), 2u);
  EXPECT_EQ(call(*resources, app, control, "close", R"({"rid":2})"), shell::Answer("null"));
  // No install took place this time, so it is the close that removed the file.
  EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})), 1u);
  EXPECT_EQ(call(*plugin, app, control, "download", R"({"rid":2,"onEvent":"x"})"),
            shell::Answer(std::unexpected("no such update")));
  EXPECT_EQ(call(*plugin, app, control, "nope", "{}"),
            shell::Answer(std::unexpected("Command plugin:updater|nope not found")));

  // Nothing newer: null.
  server.route("/latest.json", TlsServer::answer(R"({"version":"0.4.1"})"));
  // The offered version equals the running 0.4.1, which does not count as an update.
  EXPECT_EQ(call(*plugin, app, control, "check", "{}"), shell::Answer("null"));
  fs::remove_all(dir);
}

TEST(UpdaterPlugin, TimeOutsThatAreNotPositiveWholeNumbersAreRefused) {
  TlsServer server;
  MinisignMaker maker;
  server.route("/latest.json",
               TlsServer::answer(R"({"version":"0.5.0","platforms":{"linux-x86_64":{"url":")" + server.url("/f") +
                                 R"(","signature":")" + base64(maker.sign("x")) + R"("}}})"));
  // With an empty download folder setup clears no leftovers. The target need not exist, because no
  // call in this test gets as far as an install.
  auto plugin = shell::make_updater_plugin({server.ca_file().string(), {}, "/nonexistent/tellavor"});
  ASSERT_TRUE(plugin->setup(updater_context(server, maker)));
  shell::AppHandle app({}, [] { return std::expected<fs::path, std::string>("/"); }, 2);
  FakeControl control;
  // Also creates handle 1, so the refusals below cannot come from an unknown handle.
  auto found = call(*plugin, app, control, "check", R"({"timeout":null})");  // null: the default
  ASSERT_TRUE(found && found->starts_with(R"({"rid":1,)")) << (found ? *found : found.error());
  const int requests = server.requests();

  for (const char* op : {"check", "download", "download_and_install"}) {
    // Covers each way to fail: zero and negatives, fractions, values too large, and other JSON
    // types. 9007199254740992 is 2^53, one above the largest accepted value.
    for (const char* timeout : {"0", "-1", "0.5", "1.5", "-0.0", "1e300", "9007199254740992", R"("5000")", "true",
                                "[]", "{}"}) {
      SCOPED_TRACE(std::string(op) + " " + timeout);
      auto got = call(*plugin, app, control, op, std::string(R"({"rid":1,"onEvent":"c","timeout":)") + timeout + "}");
      EXPECT_EQ(got, shell::Answer(std::unexpected("invalid args `timeout` for command `plugin:updater|" +
                                                   std::string(op) +
                                                   "`: expected a positive whole number of milliseconds")));
    }
  }
  EXPECT_EQ(server.requests(), requests) << "a refused time-out reaches no server";
  // 1e3 is read as 1000 ms, so the check goes through.
  EXPECT_TRUE(call(*plugin, app, control, "check", R"({"timeout":1e3})")) << "a whole number in exponent form";
}

TEST(ProcessPlugin, ExitAndRestartAskTheShell) {
  auto plugin = shell::make_process_plugin();
  shell::AppHandle app({}, [] { return std::expected<fs::path, std::string>("/"); }, 1);
  FakeControl control;
  // The fake only records the request, so the process lives on and the test can compare the order
  // of both.
  EXPECT_EQ(call(*plugin, app, control, "exit", R"({"code":3})"), shell::Answer("null"));
  EXPECT_EQ(call(*plugin, app, control, "restart", "{}"), shell::Answer("null"));
  EXPECT_EQ(control.requests, (std::vector<std::string>{"exit 3", "restart"}));
}
