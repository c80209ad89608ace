// Updater and process plugins. Network work runs on the task runtime, never on
// the window's thread; the updater keeps each found update under a numeric
// handle until the page closes it.
#include "platform/shell/plugins.hpp"

#include <mutex>
#include <optional>

#include "platform/json/reader.hpp"
#include "platform/json/writer.hpp"
#include "platform/shell/updater/updater.hpp"

namespace tellavor::platform::shell {

namespace {

// Gives the page its updater, resource and process operations as plugins that answer through a
// Responder. An updater call is checked on the caller's thread, then moved with its responder into
// a task that does the network or file work. The steps of an update are joined only by the numeric
// handle: check stores a HeldUpdate in the app's resource table, download attaches a file to it,
// and install uses that file and closes the handle. ResourcesPlugin closes the same handles when
// the page gives an update up.
constexpr long DEFAULT_CHECK_TIMEOUT_MS = 15000;
constexpr long DEFAULT_DOWNLOAD_TIMEOUT_MS = 600000;

// The few loosely typed arguments the plugins take.
struct Args {
  // Stays at its default unless `ok` is true, so callers test `ok` before trusting that a lookup
  // found nothing.
  json::Value value;
  bool ok = false;

  explicit Args(std::string_view text) {
    auto v = json::parse_value(text);
    ok = v && v->kind == json::Value::Kind::Object;
    if (ok) value = std::move(*v);
  }
  // The loop runs to the end so that the last of several equal keys wins, as with JSON.parse:
  // {"rid":1,"rid":2} gives 2. The pointer is into `value` and lives no longer than this Args.
  const json::Value* get(std::string_view key) const {
    const json::Value* found = nullptr;
    for (const auto& [k, m] : value.members) {
      if (k == key) found = &m;
    }
    return found;
  }
  // Fractions are cut toward zero, so 2.9 gives 2; timeout_arg does its own stricter reading for
  // that reason. An unsigned number above INT64_MAX matches no branch and gives nothing.
  std::optional<std::int64_t> integer(std::string_view key) const {
    const json::Value* v = get(key);
    if (!v || v->kind != json::Value::Kind::Number) return std::nullopt;
    const auto& n = v->number;
    if (n.kind == json::Number::Kind::Unsigned && n.u <= static_cast<std::uint64_t>(INT64_MAX)) {
      return static_cast<std::int64_t>(n.u);
    }
    if (n.kind == json::Number::Kind::Negative) return n.i;
    // The bounds come before the cast because converting a double outside the target's range is
    // undefined; NaN fails both comparisons.
    if (n.kind == json::Number::Kind::Float && n.f >= -9e15 && n.f <= 9e15) return static_cast<std::int64_t>(n.f);
    return std::nullopt;
  }
  std::optional<std::string> text(std::string_view key) const {
    const json::Value* v = get(key);
    if (!v || v->kind != json::Value::Kind::String) return std::nullopt;
    return v->string;
  }
};

// A page's time-out: absent or null takes the default; anything else must be
// a whole number of milliseconds from 1 to 2^53 - 1 (the page's safe integers).
// libcurl reads 0 as "no time-out", so a zero or negative one would let a
// stalled server hold a worker until the program closes.
std::expected<long, std::string> timeout_arg(const Args& args, long fallback, std::string_view command) {
  const json::Value* v = args.get("timeout");
  if (!v || v->kind == json::Value::Kind::Null) return fallback;
  // 9007199254740991, so 9007199254740992 is refused.
  constexpr std::uint64_t MAX_SAFE = (std::uint64_t{1} << 53) - 1;
  if (v->kind == json::Value::Kind::Number) {
    const auto& n = v->number;
    if (n.kind == json::Number::Kind::Unsigned && n.u >= 1 && n.u <= MAX_SAFE) return static_cast<long>(n.u);
    // The range is tested first so that the cast back and forth is defined even for 1e300. The
    // round trip then finds fractions: 1.5 becomes 1 and no longer matches, while 1e3 comes back
    // as 1000 and passes.
    if (n.kind == json::Number::Kind::Float && n.f >= 1 && n.f <= static_cast<double>(MAX_SAFE) &&
        n.f == static_cast<double>(static_cast<std::int64_t>(n.f))) {
      return static_cast<long>(n.f);
    }
  }
  return std::unexpected(
      invalid_args("timeout", command, "expected a positive whole number of milliseconds"));
}

// An update found by a check, held in the shell's resource table until the
// page closes it; its downloaded file goes with it.
struct HeldUpdate final : Resource {
  explicit HeldUpdate(Update u) : update(std::move(u)) {}
  // Goes through set_file so that dropping the last reference also deletes the downloaded file.
  ~HeldUpdate() override { set_file(std::nullopt); }

  // Returns a copy taken under the lock, since a download on another worker may replace the path
  // at the same time.
  std::optional<std::filesystem::path> file() {
    std::lock_guard lock(mutex);
    return file_;
  }
  // Takes over the new path and deletes the file held before, so one update keeps at most one
  // download on disk.
  void set_file(std::optional<std::filesystem::path> f) {
    std::lock_guard lock(mutex);
    if (file_) {
      // The error_code form does not throw on a failed removal, which matters because the
      // destructor comes this way.
      std::error_code ec;
      std::filesystem::remove(*file_, ec);
    }
    file_ = std::move(f);
  }

  // Const, so tasks may read it without taking the mutex, which guards only file_.
  const Update update;

 private:
  std::mutex mutex;
  std::optional<std::filesystem::path> file_;  // downloaded and verified
};

// Without a value the data object stays but is empty: an unknown length gives
// {"event":"Started","data":{}}, and a chunk of 4096 bytes gives
// {"event":"Progress","data":{"chunkLength":4096}}.
std::string event_json(std::string_view event, std::string_view key, std::optional<std::int64_t> value) {
  json::Writer w;
  w.begin_object().key("event").string(event).key("data").begin_object();
  if (value) w.key(key).integer(*value);
  w.end_object().end_object();
  return w.take();
}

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
    // What an earlier run left in our own download folder (a transfer cut
    // short, an update never installed) goes now, before any download starts.
    if (!config.download_dir.empty()) clear_download_leftovers(config.download_dir);
    // Shared and const: each task takes its own reference and several tasks may use it at once.
    updater_ = std::make_shared<const Updater>(std::move(config));
    // Resolved now: once an update has replaced the file, /proc/self/exe names
    // the replaced (deleted) one.
    if (options_.install_target.empty()) {
      auto exe = executable_path();
      // A failure here is not reported yet. The target stays empty, check and download still work,
      // and install_target gives the error when an install is asked for.
      if (exe) options_.install_target = *exe;
    }
    return {};
  }

  // Every refusal that needs no network or disk is given before the responder is moved into a
  // task, since after the move `call` can no longer answer.
  void call(PluginCall call) override {
    Args args(call.args);
    if (!args.ok) return call.responder.reject("invalid args for plugin:updater|" + call.operation);
    if (!updater_) return call.responder.reject(std::string("the updater is not set up"));
    const std::string& op = call.operation;
    AppHandle* app = call.app;
    const std::string command = "plugin:updater|" + op;
    if (op == "check") {
      auto timeout = timeout_arg(args, DEFAULT_CHECK_TIMEOUT_MS, command);
      if (!timeout) return call.responder.reject(timeout.error());
      app->runtime().spawn([updater = updater_, app, timeout = *timeout, r = std::move(call.responder)]() mutable {
        r.respond(check(*updater, *app, timeout));
      });
      return;
    }
    // Tested before the handle so that an unknown operation is reported as such and not as a
    // missing `rid`.
    if (op != "download" && op != "download_and_install" && op != "install") {
      return call.responder.reject(command_not_found(command));
    }
    auto rid = args.integer("rid");
    if (!rid) return call.responder.reject(std::string("missing update handle `rid`"));
    if (op == "download" || op == "download_and_install") {
      // The page names its event channel `onEvent`; `channel` is read too.
      std::string channel = args.text("onEvent").value_or(args.text("channel").value_or(""));
      auto timeout = timeout_arg(args, DEFAULT_DOWNLOAD_TIMEOUT_MS, command);
      if (!timeout) return call.responder.reject(timeout.error());
      bool and_install = op == "download_and_install";
      // The task captures copies and no `this`; install_target() is evaluated here, on the calling
      // thread, for the same reason. The raw app pointer relies on AppHandle outliving its tasks.
      app->runtime().spawn([updater = updater_, app, rid = *rid, channel, timeout = *timeout, and_install,
                            target = install_target(), control = call.control,
                            r = std::move(call.responder)]() mutable {
        auto emit = [&](std::string payload) { control->emit(channel, std::move(payload)); };
        auto got = download(*updater, *app, rid, timeout, emit);
        // Install runs only after a good download, and its result then replaces the download's
        // answer. The page has already seen "Finished" by then, so that event does not mean
        // installed.
        if (got && and_install) got = install(*app, rid, target);
        r.respond(std::move(got));
      });
    } else {
      app->runtime().spawn([app, rid = *rid, target = install_target(), r = std::move(call.responder)]() mutable {
        r.respond(install(*app, rid, target));
      });
    }
  }

 private:
  static Answer check(const Updater& updater, AppHandle& app, long timeout) {
    auto found = updater.check(timeout, app.stop_token());
    if (!found) return std::unexpected(found.error());
    // Two layers: the outer one is a failed check, the inner one an answer with nothing newer,
    // which the page gets as null.
    if (!*found) return std::string("null");
    const Update u = **found;
    // Each successful check adds a new entry, even for the same version, so the page has a handle
    // to close for every one.
    std::int64_t rid = app.resources().add(std::make_shared<HeldUpdate>(u));
    json::Writer w;
    w.begin_object();
    w.key("rid").integer(rid);
    w.key("version").string(u.version);
    w.key("currentVersion").string(u.current_version);
    w.key("date").string(u.date);
    w.key("body").string(u.body);
    // Written in unquoted, so it must already be valid JSON.
    w.key("rawJson").raw(u.raw_json);
    w.end_object();
    return w.take();
  }

  static Answer download(const Updater& updater, AppHandle& app, std::int64_t rid, long timeout,
                         const std::function<void(std::string)>& emit) {
    auto held = app.resources().get<HeldUpdate>(rid);
    if (!held) return std::unexpected(std::string("no such update"));
    auto file = updater.download(
        held->update, timeout,
        [&](std::optional<std::uint64_t> length) {
          emit(event_json("Started", "contentLength",
                          length ? std::optional<std::int64_t>(static_cast<std::int64_t>(*length)) : std::nullopt));
        },
        [&](std::size_t n) { emit(event_json("Progress", "chunkLength", static_cast<std::int64_t>(n))); },
        app.stop_token());
    if (!file) return std::unexpected(file.error());
    // Stored before "Finished" is sent, so a page that reacts to the event with an install finds
    // the file.
    held->set_file(*file);
    emit(R"({"event":"Finished"})");
    return std::string("null");
  }

  static Answer install(AppHandle& app, std::int64_t rid,
                        const std::expected<std::filesystem::path, std::string>& target) {
    // A missing target or handle, or a file not yet downloaded, ends the call with the handle
    // still open, so the page can download and try again.
    if (!target) return std::unexpected(target.error());
    auto held = app.resources().get<HeldUpdate>(rid);
    if (!held) return std::unexpected(std::string("no such update"));
    auto file = held->file();
    if (!file) return std::unexpected(std::string("the update has not been downloaded"));
    if (auto ok = install_executable(*file, *target); !ok) return std::unexpected(ok.error());
    app.resources().close(rid);  // installed: the downloaded copy is no longer needed
    return std::string("null");
  }

  std::expected<std::filesystem::path, std::string> install_target() const {
    if (!options_.install_target.empty()) return options_.install_target;
    return std::unexpected(std::string("the program's own path is not known"));
  }

  UpdaterPluginOptions options_;
  std::shared_ptr<const Updater> updater_;
};

// The shell core's resource commands: close {rid} drops what the page held.
class ResourcesPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "resources"; }

  // Bad JSON and a missing or non-numeric `rid` end in the same rejection.
  void call(PluginCall call) override {
    if (call.operation != "close") return call.responder.reject(command_not_found("plugin:resources|" + call.operation));
    Args args(call.args);
    auto rid = args.ok ? args.integer("rid") : std::nullopt;
    if (!rid) return call.responder.reject(std::string("missing resource handle `rid`"));
    // Closing what is already gone is not a fault: the page's intent holds.
    call.app->resources().close(*rid);
    call.responder.resolve("null");
  }
};

class ProcessPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }

  void call(PluginCall call) override {
    if (call.operation == "exit") {
      Args args(call.args);
      // A missing or non-numeric code, or arguments that are not an object, count as 0.
      int code = static_cast<int>(args.ok ? args.integer("code").value_or(0) : 0);
      // Answered before the exit request, because that request destroys the window whose page
      // awaits the promise.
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
std::unique_ptr<Plugin> make_resources_plugin() { return std::make_unique<ResourcesPlugin>(); }

}  // namespace tellavor::platform::shell
