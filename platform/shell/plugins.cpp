// Updater and process plugins. Network work runs on the task runtime, never on
// the window's thread; the updater keeps each found update under a numeric
// handle until the page closes it.
#include "platform/shell/plugins.hpp"

#include <map>
#include <mutex>
#include <optional>

#include "platform/json/reader.hpp"
#include "platform/json/writer.hpp"
#include "platform/shell/updater/updater.hpp"

namespace tellavor::platform::shell {

namespace {

constexpr long DEFAULT_CHECK_TIMEOUT_MS = 15000;
constexpr long DEFAULT_DOWNLOAD_TIMEOUT_MS = 600000;

// The few loosely typed arguments the plugins take.
struct Args {
  json::Value value;
  bool ok = false;

  explicit Args(std::string_view text) {
    auto v = json::parse_value(text);
    ok = v && v->kind == json::Value::Kind::Object;
    if (ok) value = std::move(*v);
  }
  const json::Value* get(std::string_view key) const {
    const json::Value* found = nullptr;
    for (const auto& [k, m] : value.members) {
      if (k == key) found = &m;
    }
    return found;
  }
  std::optional<std::int64_t> integer(std::string_view key) const {
    const json::Value* v = get(key);
    if (!v || v->kind != json::Value::Kind::Number) return std::nullopt;
    const auto& n = v->number;
    if (n.kind == json::Number::Kind::Unsigned && n.u <= static_cast<std::uint64_t>(INT64_MAX)) {
      return static_cast<std::int64_t>(n.u);
    }
    if (n.kind == json::Number::Kind::Negative) return n.i;
    if (n.kind == json::Number::Kind::Float && n.f >= -9e15 && n.f <= 9e15) return static_cast<std::int64_t>(n.f);
    return std::nullopt;
  }
  std::optional<std::string> text(std::string_view key) const {
    const json::Value* v = get(key);
    if (!v || v->kind != json::Value::Kind::String) return std::nullopt;
    return v->string;
  }
};

class UpdaterPlugin final : public Plugin {
 public:
  explicit UpdaterPlugin(UpdaterPluginOptions options) : options_(std::move(options)) {}

  std::string_view name() const override { return "updater"; }

  std::expected<void, std::string> setup(const Context& context) override {
    for (const auto& e : context.updater.endpoints) {
      if (!e.starts_with("https://")) return std::unexpected("endpoint is not HTTPS: " + e);
    }
    UpdaterConfig config;
    config.endpoints = context.updater.endpoints;
    config.pubkey = context.updater.pubkey;
    config.current_version = context.identity.version;
    config.ca_file = options_.ca_file;
    config.download_dir = options_.download_dir;
    state_ = std::make_shared<State>(Updater(std::move(config)));
    return {};
  }

  void call(PluginCall call) override {
    Args args(call.args);
    if (!args.ok) return call.responder.reject("invalid args for plugin:updater|" + call.operation);
    if (!state_) return call.responder.reject(std::string("the updater is not set up"));
    const std::string& op = call.operation;
    if (op == "check") {
      long timeout = static_cast<long>(args.integer("timeout").value_or(DEFAULT_CHECK_TIMEOUT_MS));
      call.app->runtime().spawn([state = state_, timeout, r = std::move(call.responder)]() mutable {
        r.respond(state->check(timeout));
      });
    } else if (op == "download" || op == "download_and_install") {
      auto rid = args.integer("rid");
      auto channel = args.text("channel").value_or("");
      long timeout = static_cast<long>(args.integer("timeout").value_or(DEFAULT_DOWNLOAD_TIMEOUT_MS));
      if (!rid) return call.responder.reject(std::string("missing update handle `rid`"));
      bool install = op == "download_and_install";
      auto target = install_target();
      call.app->runtime().spawn([state = state_, rid = *rid, channel, timeout, install, target,
                                 control = call.control, r = std::move(call.responder)]() mutable {
        auto emit = [&](std::string payload) { control->emit(channel, std::move(payload)); };
        auto got = state->download(rid, timeout, emit);
        if (got && install) got = state->install(rid, target);
        r.respond(std::move(got));
      });
    } else if (op == "install") {
      auto rid = args.integer("rid");
      if (!rid) return call.responder.reject(std::string("missing update handle `rid`"));
      auto target = install_target();
      call.app->runtime().spawn([state = state_, rid = *rid, target, r = std::move(call.responder)]() mutable {
        r.respond(state->install(rid, target));
      });
    } else if (op == "close") {
      auto rid = args.integer("rid");
      if (rid) state_->close(*rid);
      call.responder.resolve("null");
    } else {
      call.responder.reject(command_not_found("plugin:updater|" + op));
    }
  }

 private:
  struct Held {
    Update update;
    std::optional<std::filesystem::path> file;  // downloaded and verified
  };

  // Shared with the tasks, which may outlive a call.
  struct State {
    explicit State(Updater u) : updater(std::move(u)) {}

    Answer check(long timeout) {
      auto found = updater.check(timeout);
      if (!found) return std::unexpected(found.error());
      if (!*found) return std::string("null");
      std::int64_t rid;
      {
        std::lock_guard lock(mutex);
        rid = next_rid++;
        held[rid] = Held{**found, std::nullopt};
      }
      const Update& u = **found;
      json::Writer w;
      w.begin_object();
      w.key("rid").integer(rid);
      w.key("version").string(u.version);
      w.key("currentVersion").string(u.current_version);
      w.key("date").string(u.date);
      w.key("body").string(u.body);
      w.key("rawJson").raw(u.raw_json);
      w.end_object();
      return w.take();
    }

    Answer download(std::int64_t rid, long timeout, const std::function<void(std::string)>& emit) {
      std::optional<Update> update;
      {
        std::lock_guard lock(mutex);
        auto it = held.find(rid);
        if (it != held.end()) update = it->second.update;
      }
      if (!update) return std::unexpected(std::string("no such update"));
      auto file = updater.download(
          *update, timeout,
          [&](std::optional<std::uint64_t> length) {
            json::Writer w;
            w.begin_object().key("event").string("Started").key("data").begin_object();
            if (length) w.key("contentLength").integer(static_cast<std::int64_t>(*length));
            w.end_object().end_object();
            emit(w.take());
          },
          [&](std::size_t n) {
            json::Writer w;
            w.begin_object().key("event").string("Progress").key("data").begin_object();
            w.key("chunkLength").integer(static_cast<std::int64_t>(n));
            w.end_object().end_object();
            emit(w.take());
          });
      if (!file) return std::unexpected(file.error());
      emit(R"({"event":"Finished"})");
      std::lock_guard lock(mutex);
      auto it = held.find(rid);
      if (it == held.end()) {  // closed meanwhile
        std::error_code ec;
        std::filesystem::remove(*file, ec);
        return std::unexpected(std::string("the update was closed"));
      }
      replace_file(it->second, *file);
      return std::string("null");
    }

    Answer install(std::int64_t rid, const std::expected<std::filesystem::path, std::string>& target) {
      if (!target) return std::unexpected(target.error());
      std::optional<std::filesystem::path> file;
      {
        std::lock_guard lock(mutex);
        auto it = held.find(rid);
        if (it == held.end()) return std::unexpected(std::string("no such update"));
        file = it->second.file;
      }
      if (!file) return std::unexpected(std::string("the update has not been downloaded"));
      if (auto ok = install_executable(*file, *target); !ok) return std::unexpected(ok.error());
      close(rid);
      return std::string("null");
    }

    void close(std::int64_t rid) {
      std::lock_guard lock(mutex);
      auto it = held.find(rid);
      if (it == held.end()) return;
      replace_file(it->second, std::nullopt);
      held.erase(it);
    }

    ~State() {
      for (auto& [rid, h] : held) replace_file(h, std::nullopt);
    }

    static void replace_file(Held& h, std::optional<std::filesystem::path> file) {
      if (h.file) {
        std::error_code ec;
        std::filesystem::remove(*h.file, ec);
      }
      h.file = std::move(file);
    }

    Updater updater;
    std::mutex mutex;
    std::int64_t next_rid = 1;
    std::map<std::int64_t, Held> held;
  };

  std::expected<std::filesystem::path, std::string> install_target() const {
    if (!options_.install_target.empty()) return options_.install_target;
    return executable_path();
  }

  UpdaterPluginOptions options_;
  std::shared_ptr<State> state_;
};

class ProcessPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }

  void call(PluginCall call) override {
    if (call.operation == "exit") {
      Args args(call.args);
      int code = static_cast<int>(args.ok ? args.integer("code").value_or(0) : 0);
      call.responder.resolve("null");
      call.control->exit(code);
    } else if (call.operation == "restart") {
      call.responder.resolve("null");
      call.control->restart();
    } else {
      call.responder.reject(command_not_found("plugin:process|" + call.operation));
    }
  }
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin(UpdaterPluginOptions options) {
  return std::make_unique<UpdaterPlugin>(std::move(options));
}
std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace tellavor::platform::shell
