// GTK 3 / WebKitGTK 4.1 back end of the shell. Everything that touches GTK or
// WebKit runs on the main thread; commands run on the task runtime and their
// answers come back through g_main_context_invoke.
#include "platform/shell/shell.hpp"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/shell/assets.hpp"
#include "platform/shell/core/timing.hpp"
#include "platform/shell/events.hpp"
#include "platform/shell/js_text.hpp"
#include "platform/shell/plugins.hpp"

namespace tellavor::platform::shell {

namespace {

// Runs the program's single window and carries calls between its page and C++. A page message goes
// through on_message and dispatch to a plugin or the invoke handler, and the answer returns
// through a Responder to deliver_reply. Builder::build sets up the plugins, then GTK, then the
// window; App::run keeps the main loop going until the window is destroyed. on_destroy clears the
// window and view pointers, which jobs queued from other threads test before use. The AppHandle is
// dropped before the process exits or replaces itself.
constexpr std::string_view SCHEME = "tellavor";
// Ends in a slash, so a prefix test cannot match a longer host name that merely starts with
// "localhost".
constexpr std::string_view ORIGIN = "tellavor://localhost/";
constexpr std::string_view PLUGIN_PREFIX = "plugin:";

// Takes ownership of the error and frees it; a null error gives "unknown error".
std::string gerror_text(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

// One pending page promise, carried to the main thread with its answer.
struct PendingReply {
  // Both pointers carry a reference of their own, which free_reply gives back.
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* js = nullptr;
  Answer answer;
};

// Settles the page's promise: a value resolves it, an error rejects it. It leaves `p` alone, since
// free_reply runs afterwards as the destroy notifier.
gboolean deliver_reply(gpointer data) {
  auto* p = static_cast<PendingReply*>(data);
  timing_mark("reply to the page");
  if (p->answer) {
    JSCValue* v = js_new_string(p->js, *p->answer);
    webkit_script_message_reply_return_value(p->reply, v);
    g_object_unref(v);
  } else {
    // This call takes a C string, so NULs are escaped first; otherwise the text would end at the
    // first one.
    webkit_script_message_reply_return_error_message(p->reply, page_error_text(p->answer.error()).c_str());
  }
  return G_SOURCE_REMOVE;
}

void free_reply(gpointer data) {
  auto* p = static_cast<PendingReply*>(data);
  webkit_script_message_reply_unref(p->reply);
  g_object_unref(p->js);
  delete p;
}

Responder page_responder(WebKitScriptMessageReply* reply, JSCContext* js) {
  // WebKit lends the reply and the context for the length of the signal handler only, while the
  // answer may come much later from a worker.
  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  // Responder calls its sink exactly once (a dropped one answers too), so the
  // references taken here are given back by free_reply after that one answer.
  return Responder([reply, js](Answer answer) {
    auto* p = new PendingReply{reply, js, std::move(answer)};
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver_reply, p, free_reply);
  });
}

// Gives the call's arguments as JSON text. Absent, undefined and null arguments become "{}", and
// so does a value that has no JSON form, such as a function, for which jsc_value_to_json returns
// null.
std::string js_args_json(JSCValue* object) {
  JSCValue* v = jsc_value_object_get_property(object, "args");
  std::string out = "{}";
  if (v && !jsc_value_is_undefined(v) && !jsc_value_is_null(v)) {
    char* s = jsc_value_to_json(v, 0);
    if (s) {
      out = s;
      g_free(s);
    }
  }
  if (v) g_object_unref(v);
  return out;
}

}  // namespace

// Holds all that the running window needs and is the ShellControl the plugins see. The GTK
// pointers are used on the main thread, so emit, exit and restart post a job there and touch
// nothing themselves.
struct App::Impl final : ShellControl {
  Context context;
  std::vector<std::unique_ptr<Plugin>> plugins;
  InvokeHandler handler;
  bool automation = false;
  std::vector<std::string> argv;
  std::unique_ptr<AssetServer> assets;
  std::unique_ptr<AppHandle> handle;

  WebKitWebContext* web_context = nullptr;
  WebKitUserContentManager* content = nullptr;
  // Not owned: GTK destroys the window, and the window holds the view. Both are null before
  // make_window and after on_destroy.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  int exit_code = 0;
  bool restart_requested = false;
  // Taken at start: after an update replaced the file, /proc/self/exe names the old one.
  std::expected<std::filesystem::path, std::string> exe = std::unexpected(std::string("unknown"));

  // Releases only the two objects this struct holds references to.
  ~Impl() override {
    if (content) g_object_unref(content);
    if (web_context) g_object_unref(web_context);
  }

  // --- ShellControl (any thread) ---
  void emit(std::string channel, std::string payload_json) override {
    std::string script = page_event_script(channel, payload_json);
    // Carries its own copy of the script, because the caller's strings may be gone when the job
    // runs.
    struct Job {
      Impl* self;
      std::string script;
    };
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer d) {
          auto* job = static_cast<Job*>(d);
          // Looked at when the job runs, not when it is posted: the window may have closed in
          // between, and the event is then dropped.
          if (job->self->view) {
            webkit_web_view_evaluate_javascript(job->self->view, job->script.c_str(), -1, nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
          }
          return G_SOURCE_REMOVE;
        },
        new Job{this, std::move(script)}, [](gpointer d) { delete static_cast<Job*>(d); });
  }

  void exit(int code) override {
    struct Job {
      Impl* self;
      int code;
    };
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer d) {
          auto* job = static_cast<Job*>(d);
          // Set before the window is destroyed, since that ends the main loop and run then reads
          // the code.
          job->self->exit_code = job->code;
          if (job->self->window) gtk_widget_destroy(job->self->window);
          return G_SOURCE_REMOVE;
        },
        new Job{this, code}, [](gpointer d) { delete static_cast<Job*>(d); });
  }

  void restart() override {
    g_main_context_invoke(
        nullptr,
        [](gpointer d) {
          auto* self = static_cast<Impl*>(d);
          // Only a flag: run does the actual restart once the loop has ended and the tasks are
          // done.
          self->restart_requested = true;
          if (self->window) gtk_widget_destroy(self->window);
          return G_SOURCE_REMOVE;
        },
        this);
  }

  // --- page calls (main thread) ---
  void dispatch(std::string command, std::string args, Responder responder) {
    if (command.starts_with(PLUGIN_PREFIX)) {
      // For "plugin:updater|check" the name is "updater" and the operation "check". Both are views
      // into `command`, which therefore must not be moved from in this block.
      std::string_view rest = std::string_view(command).substr(PLUGIN_PREFIX.size());
      auto bar = rest.find('|');
      if (bar != std::string_view::npos) {
        std::string_view name = rest.substr(0, bar);
        std::string_view op = rest.substr(bar + 1);
        for (auto& p : plugins) {
          if (p->name() != name) continue;
          // Asked after the name has matched and before the plugin sees the call. A known plugin
          // thus answers "updater.check not allowed", while an unknown name, or one without a bar,
          // falls through to the not-found rejection.
          if (!context.permissions.allows(name, op)) {
            responder.reject(std::string(name) + "." + std::string(op) + " not allowed");
            return;
          }
          p->call(PluginCall{std::string(op), std::move(args), std::move(responder), handle.get(), this});
          return;
        }
      }
      responder.reject(command_not_found(command));
      return;
    }
    // The command is copied, not moved, because the rejection below still needs its text.
    Invocation inv{command, std::move(args), std::move(responder), handle.get()};
    bool handled = handler && handler(inv);
    // A handler that returns false must leave the responder in `inv` unused, as it is answered
    // here.
    if (!handled) inv.responder.reject(command_not_found(command));
  }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer data) {
    auto* self = static_cast<Impl*>(data);
    timing_mark("ipc message");
    // Made before the message is looked at, so malformed calls get a rejection too and the page's
    // promise does not stay open.
    Responder responder = page_responder(reply, jsc_value_get_context(message));
    if (!jsc_value_is_object(message)) {
      responder.reject("invalid call: expected an object {cmd, args}");
      return TRUE;
    }
    // The whole name, NULs included, so that only the exact name matches.
    std::optional<std::string> cmd = js_string_property(message, "cmd");
    if (!cmd) {
      responder.reject("invalid call: `cmd` must be a string");
      return TRUE;
    }
    self->dispatch(std::move(*cmd), js_args_json(message), std::move(responder));
    // TRUE tells WebKit the message is taken and the reply may follow later.
    return TRUE;
  }

  // --- built-in assets (main thread) ---
  static void on_scheme(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::string uri = webkit_uri_scheme_request_get_uri(request);
    // The test spares building the string when no log is being written.
    if (timing_enabled()) timing_mark("asset " + uri);
    // A URI with our scheme but another host gets the not-found answer, without its path being
    // looked up.
    AssetResponse res = uri.starts_with(ORIGIN) ? self->assets->serve(webkit_uri_scheme_request_get_path(request))
                                                : self->assets->not_found();
    // Moved to the heap so that the GBytes can point at the text without a copy; the free function
    // deletes it when the last reference goes.
    auto* body = new std::string(std::move(res.body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(res.status),
                                          res.status == 200 ? "OK" : (res.status == 404 ? "Not Found" : "Error"));
    webkit_uri_scheme_response_set_content_type(response, res.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Replace, not append: if a name is listed twice, the later value stands.
    for (const auto& [k, v] : res.headers) soup_message_headers_replace(headers, k.c_str(), v.c_str());
    // The response takes ownership of the headers, which is why they are not released below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    if (timing_enabled()) timing_mark("asset served");
    // The request and response keep what they still need, so only the references made here are
    // given up.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  // --- navigation (main thread) ---
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    // Links and scripts that ask for a new window are refused whatever their address. TRUE means
    // the decision has been made here.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // Other decisions, such as those on a response, are left to WebKit.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view u = uri ? uri : "";
    if (u.starts_with(ORIGIN) || u == "about:blank") return FALSE;  // the default: use
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // Returning no widget means that a window.open which gets this far creates nothing.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  // Reached when the page closes itself; it takes the same way out as any other close, through
  // on_destroy.
  static void on_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->window) gtk_widget_destroy(self->window);
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Cleared before the loop is told to quit, so that a job still to run sees null and not a
    // destroyed widget.
    self->window = nullptr;
    self->view = nullptr;
    gtk_main_quit();
  }

  // Hands the automation session the existing view, so a driver works on the program's own window
  // and not a new one.
  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Impl*>(data)->view;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->context.identity.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    // Parts that cannot be read stay 0: "0.4.1" gives 0, 4, 1 and "1.2" gives 1, 2, 0. Text after
    // the third number is ignored.
    std::sscanf(self->context.identity.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), self);
  }

  // The window manager's icon; a picture that cannot be read leaves the default.
  void set_icon(std::string_view bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    // The loader has to be closed before it is released, even after a failed write, so close comes
    // first in the expression and `ok` second.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    // Borrowed from the loader; the window takes its own reference, so only the loader is
    // released.
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    g_object_unref(loader);
  }

  std::expected<void, std::string> make_window(const WindowConfig& w) {
    // Storage and cache are kept under the identifier, so changing it makes the page start with
    // empty storage.
    std::string data_dir = std::string(g_get_user_data_dir()) + "/" + context.identity.identifier;
    std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + context.identity.identifier;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // The page is Russian; without this the web view's own date and time
    // controls take the process locale's order and clock (month first and
    // AM/PM under C.UTF-8 or en_US.UTF-8).
    const gchar* const languages[] = {"ru", nullptr};
    webkit_web_context_set_preferred_languages(web_context, languages);
    if (automation) {
      webkit_web_context_set_automation_allowed(web_context, TRUE);
      g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), this);
    }
    // Registered before the view loads anything, as the first page already comes through this
    // scheme.
    webkit_web_context_register_uri_scheme(web_context, std::string(SCHEME).c_str(), on_scheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Lets the page count as a secure context, which some web interfaces demand; the next call
    // lets requests to the scheme take part in CORS.
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(SCHEME).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(SCHEME).c_str());

    content = webkit_user_content_manager_new();
    // Connected before the handler is registered, so that no message can arrive with nobody
    // listening.
    g_signal_connect(content, "script-message-with-reply-received::ipc", G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);

    // These properties can be set only while the view is being constructed, so the context and the
    // content manager must exist by now.
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                        content, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // A form and one SVG need no GPU: painting on the CPU spares the first
    // chart the compiling of GPU shaders (over half a second on a software GL).
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view, "close", G_CALLBACK(on_close), this);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, w.label.c_str());
    gtk_window_set_title(GTK_WINDOW(window), w.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), w.width, w.height);
    // One positive minimum is enough to send both values.
    if (w.min_width > 0 || w.min_height > 0) {
      GdkGeometry hints{};
      hints.min_width = w.min_width;
      hints.min_height = w.min_height;
      gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (!w.icon.empty()) set_icon(w.icon);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);

    std::string url = std::string(ORIGIN) + w.url;
    timing_mark("page load");
    webkit_web_view_load_uri(view, url.c_str());
    gtk_widget_show_all(window);
    return {};
  }
};

Builder& Builder::plugin(std::unique_ptr<Plugin> p) {
  plugins_.push_back(std::move(p));
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::automation(bool on) {
  automation_ = on;
  return *this;
}

Builder& Builder::arguments(std::vector<std::string> argv) {
  argv_ = std::move(argv);
  return *this;
}

// Meant to be called once per builder, since it moves the plugins, handler, arguments and state
// out.
std::expected<std::unique_ptr<App>, std::string> Builder::build(Context context) {
  if (context.windows.size() != 1) return std::unexpected(std::string("exactly one window is supported"));
  // Added last, and dispatch takes the first plugin whose name matches.
  plugins_.push_back(make_resources_plugin());
  for (auto& p : plugins_) {
    // Runs before GTK starts, so a bad configuration is reported even without a display.
    if (auto r = p->setup(context); !r) {
      return std::unexpected("plugin " + std::string(p->name()) + ": " + r.error());
    }
  }
  GError* error = nullptr;
  // Reports a missing display through `error`, where plain gtk_init would end the process.
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
    return std::unexpected("cannot open the display: " + gerror_text(error));
  }
  auto impl = std::make_unique<App::Impl>();
  // `context` is moved from here on, so everything below reads impl->context.
  impl->context = std::move(context);
  impl->plugins = std::move(plugins_);
  impl->handler = std::move(handler_);
  impl->automation = automation_;
  impl->exe = executable_path();
  impl->argv = std::move(argv_);
  impl->assets = std::make_unique<AssetServer>(impl->context.assets, csp_text(impl->context.csp));
  impl->handle = std::make_unique<AppHandle>(std::move(state_), executable_dir);
  // The names are set before make_window so that they are in place when the window is created.
  g_set_prgname(impl->context.identity.package_name.c_str());
  // Both parts of WM_CLASS are the package name, whatever argv[0] was, so
  // that the desktop entry's StartupWMClass finds the window.
  gdk_set_program_class(impl->context.identity.package_name.c_str());
  g_set_application_name(impl->context.identity.product_name.c_str());
  if (auto r = impl->make_window(impl->context.windows.front()); !r) return std::unexpected(r.error());
  return std::make_unique<App>(std::move(impl));
}

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
App::~App() = default;

// Does not return: each path ends in std::exit or in the new program started by execv.
void App::run() {
  gtk_main();
  // Let running commands finish before anything they use goes away.
  impl_->handle.reset();
  // Comes after the handle is gone, so an install still running has finished before the file is
  // started again.
  if (impl_->restart_requested) {
    const auto& exe = impl_->exe;
    if (exe) {
      std::vector<char*> args;
      // The pointers lead into impl_->argv, which stays unchanged until execv; the list must end
      // with a null pointer.
      for (auto& a : impl_->argv) args.push_back(a.data());
      if (args.empty()) args.push_back(const_cast<char*>("tellavor"));
      args.push_back(nullptr);
      ::execv(exe->c_str(), args.data());
      // Reached only when execv failed, as a successful call replaces the process.
      std::fprintf(stderr, "restart failed: %s\n", std::strerror(errno));
    } else {
      std::fprintf(stderr, "restart failed: %s\n", exe.error().c_str());
    }
    std::exit(1);
  }
  std::exit(impl_->exit_code);
}

}  // namespace tellavor::platform::shell
