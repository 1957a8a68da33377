/*
 * Runs the tray app's real back end on a fake shell and a fake desktop, driven by JSON lines read
 * from a stream. A reader thread, started from the setup hook, routes each line. "invoke" lines
 * are posted to the UI thread and block until answered. "capture" and "ask_target" lines set app
 * state directly. The rest drive the fake desktop, the clipboard and event waits. Every answer,
 * event and paste goes out through one Output, which serialises writes and counts events so a
 * "wait" line can block on them; when input ends, the clipboard watcher is dropped, the shell is
 * told to exit on the UI thread, and run_driver joins the reader.
 */
#include "tools/lumiro-driver/driver.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <expected>
#include <future>
#include <istream>
#include <mutex>
#include <ostream>
#include <thread>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "app/capture_flow.hpp"
#include "app/clip_commands.hpp"
#include "app/fake_shell.hpp"
#include "app/folders.hpp"
#include "app/start.hpp"
#include "app/sys/desktop.hpp"
#include "app/vault.hpp"
#include "app/engine/chat_request.hpp"

namespace lumiro {
namespace {

using Json = nlohmann::json;

template <typename J>
std::string compact(const J& j) {
  // No indentation; ensure_ascii is off, so non-ASCII text is written as is, and invalid UTF-8 is
  // replaced with U+FFFD rather than throwing.
  return j.dump(-1, ' ', false, J::error_handler_t::replace);
}

// Every line goes out in order; final events are counted so that a "wait"
// line can block until the next one has gone out.
class Output {
 public:
  explicit Output(std::ostream& out) : out_(out) {}
  // The lock covers both the write and the counting, so the order of output lines matches the
  // order in which waiters see the counts change.
  void line(const std::string& text) {
    std::lock_guard lock(mutex_);
    out_ << text << '\n';
    out_.flush();
    // A cheap prefix test: only lines that begin exactly with {"event": are parsed and counted;
    // replies, errors and pastes are just written.
    if (!text.starts_with(R"({"event":)")) return;
    // Parses without exceptions; a failed parse yields a discarded value, which the is_object test
    // below rejects.
    Json event = Json::parse(text, nullptr, false);
    if (!event.is_object() || !event["event"].is_string()) return;
    const std::string name = event["event"].get<std::string>();
    ++any_[name].emitted;
    // Events with a done flag are final when it is set; others always are.
    const Json& payload = event["payload"];
    // Final when there is no payload object, when the payload has no "done" key, or when "done" is
    // true; for example {"done":false} counts only in any_, while {"done":true} counts in both
    // maps.
    if (!payload.is_object() || !payload.contains("done") || payload.value("done", false)) ++final_[name].emitted;
    // Wakes every waiter, since waiters on different names share one condition variable and each
    // re-checks its own count.
    event_seen_.notify_all();
  }

  // Waits until event NAME came once more than the earlier waits for it
  // used up; with ANY, progress events count too.
  bool wait_for_event(const std::string& name, bool any, std::chrono::milliseconds timeout) {
    // operator[] creates a zeroed Count for a name never seen, so a wait may start before its
    // event arrives; the reference stays valid while line() inserts other names, because std::map
    // never moves its nodes.
    std::unique_lock lock(mutex_);
    Count& count = (any ? any_ : final_)[name];
    // Each success uses up one emission. After two final "x" events, two waits return at once and
    // a third blocks until a third arrives or the timeout passes.
    if (!event_seen_.wait_for(lock, timeout, [&] { return count.emitted > count.consumed; })) return false;
    ++count.consumed;
    return true;
  }

 private:
  // Per event name: how many were written, and how many of those earlier waits have already used
  // up.
  struct Count {
    int emitted = 0;
    int consumed = 0;
  };
  std::mutex mutex_;
  std::condition_variable event_seen_;
  // Counts only final events; this is the default for "wait".
  std::map<std::string, Count> final_;
  // Counts every event, progress ones included; used when a wait line sets "any".
  std::map<std::string, Count> any_;
  std::ostream& out_;
};

std::string error_line(std::string_view message) { return compact(Json{{"error", std::string(message)}}); }

// One "invoke" line: carried to the UI thread as a page's call would be; the
// reader waits for its answer before it reads on.
void invoke_line(FakeShell& shell, Output& out, const Json& line) {
  const Json& name = line["invoke"];
  if (!name.is_string()) {
    out.line(error_line("\"invoke\" must name a command"));
    return;
  }
  Invocation inv;
  inv.command = name.get<std::string>();
  if (auto it = line.find("args"); it != line.end()) inv.args = *it;
  inv.window = std::string(kMainWindow);
  if (auto it = line.find("window"); it != line.end() && it->is_string()) inv.window = it->get<std::string>();

  // The promise is shared because both the resolve callback and the UI-thread task may need to
  // fulfil it; exactly one of them does, depending on whether the shell knows the command.
  auto answered = std::make_shared<std::promise<void>>();
  auto done = answered->get_future();
  // Writes {"reply":...} on success, or an error line with the outcome's message. It captures out
  // by reference, which holds because invoke_line waits below before returning.
  inv.resolve = [&out, answered](Invocation::Outcome outcome) {
    if (outcome)
      out.line(fmt::format(R"({{"reply":{}}})", compact(*outcome)));
    else
      out.line(error_line(outcome.error()));
    answered->set_value();
  };
  shell.run_on_ui_thread([&shell, &out, inv = std::move(inv), answered]() mutable {
    // The name is copied first because inv is moved into invoke, and the unknown-command message
    // still needs it.
    std::string command = inv.command;
    if (!shell.invoke(std::move(inv))) {
      out.line(error_line(fmt::format("unknown command `{}`", command)));
      answered->set_value();
    }
  });
  // Blocks the reader until the command has answered, so the lines that follow see its effects and
  // replies come out in input order.
  done.wait();
}

// Each missing key falls back to a value: app keeps WindowInfo's own default, exe and title become
// empty, hwnd is 1 and pid is 2.
WindowInfo window_from(const Json& j) {
  WindowInfo w;
  w.app = j.value("app", w.app);
  w.exe = j.value("exe", "");
  w.title = j.value("title", "");
  w.hwnd = j.value("hwnd", WindowHandle{1});
  w.pid = j.value("pid", std::uint32_t{2});
  return w;
}

// A missing key gives FALLBACK, a boolean gives its value, and any other type, null included,
// gives nullopt, meaning unknown.
std::optional<bool> optional_bool(const Json& j, const char* key, std::optional<bool> fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  return it->is_boolean() ? std::optional(it->get<bool>()) : std::nullopt;  // null: cannot tell
}

// A missing key and a non-string value both give nullopt.
std::optional<std::string> optional_text(const Json& j, std::string_view key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// url, selection and focused stay unset unless given as strings; truncated defaults to false.
PageRecord page_from(const Json& j) {
  PageRecord p;
  p.app = j.value("app", "");
  p.title = j.value("title", "");
  p.text = j.value("text", "");
  p.url = optional_text(j, "url");
  p.selection = optional_text(j, "selection");
  p.focused = optional_text(j, "focused");
  p.truncated = j.value("truncated", false);
  return p;
}

// Fills in what the desktop flows would have stored.
void scene_line(App& app, Output& out, const Json& line) {
  // A "capture" line wins over "ask_target" if both are present. It stores the capture, then its
  // page record, or PageNone when no "page" object is given, and clears any page task.
  if (auto it = line.find("capture"); it != line.end()) {
    if (!it->is_object() || !(*it)["text"].is_string()) {
      out.line(error_line("\"capture\" needs a \"text\""));
      return;
    }
    // had_selection defaults to true when it is not given.
    Capture c{(*it)["text"].get<std::string>(), window_from(*it), it->value("had_selection", true)};
    app.state.capture.set(std::move(c));
    auto page = line.find("page");
    if (page != line.end() && page->is_object())
      app.state.rewrite_page.set(page_from(*page));
    else
      app.state.rewrite_page.set(PageNone{});
    app.state.page_task.set(std::nullopt);
    out.line(R"({"ok":"capture"})");
    return;
  }
  // Reached only when the line has "ask_target", because read_lines calls this function only for
  // lines with one of the two keys.
  app.state.ask_target.set(window_from(line["ask_target"]));
  out.line(R"({"ok":"ask_target"})");
}

// The other applications' side of the fake desktop: their windows with a
// text field, the focused element and window contents as accessibility
// shows them, and an application that stops answering.
bool application_line(FakeDesktop& desktop, Output& out, const Json& line) {
  // Keys are tested in order (window, field, focused, page, hang), and the first that matches
  // handles the line. False means none matched, so the caller tries other kinds.
  auto ok = [&out](std::string_view what) { out.line(compact(Json{{"ok", std::string(what)}})); };
  if (auto it = line.find("window"); it != line.end() && it->is_object()) {
    FakeField field;
    field.text = line.value("text", "");
    // A selection is used only when it is exactly two unsigned integers.
    if (auto s = line.find("selection");
        s != line.end() && s->is_array() && s->size() == 2 && (*s)[0].is_number_unsigned() && (*s)[1].is_number_unsigned()) {
      // Both ends are clamped to the text's byte length, and the end never falls before the start.
      // With text "hello", [3,9] becomes 3..5 and [4,2] becomes 4..4.
      field.selection_start = std::min<std::size_t>((*s)[0].get<std::size_t>(), field.text.size());
      field.selection_end = std::clamp<std::size_t>((*s)[1].get<std::size_t>(), field.selection_start, field.text.size());
    }
    // copies defaults to true.
    field.copies = line.value("copies", true);
    desktop.add_window(window_from(*it), std::move(field));
    ok("window");
  } else if (auto it = line.find("field"); it != line.end() && it->is_number_unsigned()) {
    // Answers with the current text of the field of the window whose handle is given.
    out.line(compact(Json{{"field", desktop.field(it->get<WindowHandle>()).text}}));
  } else if (auto it = line.find("focused"); it != line.end() && it->is_object()) {
    // The focused element is always an edit control. password is false when the key is missing and
    // unknown when it is present but not a boolean. Non-string selection entries become empty
    // strings.
    auto node = std::make_shared<FakeNode>();
    node->role = Role::kEdit;
    node->pid = it->value("pid", std::uint32_t{0});
    node->password = optional_bool(*it, "password", false);
    if (auto s = it->find("selections"); s != it->end() && s->is_array()) {
      for (const Json& range : *s) node->selections.push_back(range.is_string() ? range.get<std::string>() : "");
    }
    node->value = optional_text(*it, "value");
    desktop.a11y.set_focused(std::move(node));
    ok("focused");
  } else if (auto it = line.find("page"); it != line.end() && it->is_number_unsigned()) {
    // Builds a window tree as accessibility would show it: a root named by the title, with one
    // document child that holds the text and the optional url, both under the same pid.
    auto root = std::make_shared<FakeNode>();
    root->name = line.value("title", "");
    root->pid = line.value("pid", std::uint32_t{0});
    FakeNode& doc = root->add(FakeNode{});
    doc.role = Role::kDocument;
    doc.pid = root->pid;
    doc.text = line.value("text", "");
    doc.url = optional_text(line, "url");
    desktop.a11y.set_window(it->get<WindowHandle>(), std::move(root));
    ok("page");
  } else if (auto it = line.find("hang"); it != line.end() && it->is_boolean()) {
    // true makes accessibility calls stop answering, and false lets them go on.
    if (it->get<bool>()) {
      desktop.a11y.hang();
    } else {
      desktop.a11y.release();
    }
    ok("hang");
  } else {
    return false;
  }
  return true;
}

// The lines that act on the fake desktop and state in place of the user:
// true when LINE was one of them.
bool desktop_line(App& app, FakeDesktop& desktop, Output& out, const Json& line) {
  auto ok = [&out](std::string_view what) { out.line(compact(Json{{"ok", std::string(what)}})); };
  // Application lines are tried first, so a line that carries both a "window" object and, say,
  // "copy" is taken as a window line.
  if (application_line(desktop, out, line)) return true;
  if (line.contains("capture_selection")) {
    // Alt+Space past the flow's quick tests: the capture thread's work, here.
    const Settings s = settings_snapshot(app.state);
    // Runs the capture work synchronously on the reader thread. It uses a snapshot of the current
    // settings and the fake desktop's current foreground window.
    capture_selection_worker(app, CaptureRequest{desktop.foreground_window(), s.page_context, s.ask_consent,
                                                 s.default_mode, s.default_pack});
    ok("capture_selection");
  } else if (auto it = line.find("front"); it != line.end() && it->is_object()) {
    desktop.set_front(window_from(*it));
    ok("front");
  } else if (auto it = line.find("copy"); it != line.end() && it->is_string()) {
    std::map<std::string, std::string> formats;
    if (auto f = line.find("formats"); f != line.end() && f->is_object()) {
      // Formats whose data is not a string are stored as empty strings.
      for (const auto& [name, data] : f->items()) formats[name] = data.is_string() ? data.get<std::string>() : "";
    }
    desktop.clip.copy_text(it->get<std::string>(), std::move(formats));
    ok("copy");
  } else if (auto it = line.find("copy_files"); it != line.end() && it->is_array()) {
    std::vector<std::string> uris;
    // Non-string entries become empty URIs, so the list keeps its length.
    for (const Json& uri : *it) uris.push_back(uri.is_string() ? uri.get<std::string>() : "");
    desktop.clip.copy_files(uris);
    ok("copy_files");
  } else if (line.contains("clipboard")) {
    auto text = desktop.clip.read_clipboard_text();
    // Answers with null when the clipboard has no text.
    out.line(compact(Json{{"clipboard", text ? Json(*text) : Json(nullptr)}}));
  } else if (auto it = line.find("clips_target"); it != line.end()) {
    // An object sets the target; any other value, null included, clears it.
    app.state.clips_target.set(it->is_object() ? std::optional(window_from(*it)) : std::nullopt);
    ok("clips_target");
  } else if (auto it = line.find("wait"); it != line.end() && it->is_string()) {
    const std::string name = it->get<std::string>();
    // The timeout defaults to 10 000 ms. Without "any", only final events count.
    const auto timeout = std::chrono::milliseconds(line.value("timeout_ms", 10'000));
    if (out.wait_for_event(name, line.value("any", false), timeout)) {
      out.line(compact(Json{{"waited", name}}));
    } else {
      out.line(error_line(fmt::format("timed out waiting for {}", name)));
    }
  } else {
    return false;
  }
  return true;
}

void read_lines(FakeShell& shell, FakeDesktop& desktop, App& app, Output& out, std::istream& in,
                const std::function<void()>& at_end) {
  std::string text;
  while (std::getline(in, text)) {
    // Lines made only of spaces, tabs and carriage returns are skipped without any answer.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json line = Json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) {
      out.line(error_line("not a JSON object"));
      continue;
    }
    // Dispatch order is invoke, then scene lines, then desktop and application lines; anything
    // else gets an "unknown line" error.
    if (line.contains("invoke")) {
      invoke_line(shell, out, line);
      continue;
    }
    if (line.contains("capture") || line.contains("ask_target")) {
      scene_line(app, out, line);
      continue;
    }
    if (desktop_line(app, desktop, out, line)) continue;
    out.line(error_line("unknown line"));
  }
  // Drops the clipboard watcher first; the exit is posted to the UI thread so the shell ends its
  // loop there.
  at_end();
  shell.run_on_ui_thread([&shell] { shell.exit(0); });
}

}  // namespace

std::expected<DriverOptions, std::string> parse_driver_args(int argc, char** argv) {
  DriverOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--appdata" && i + 1 < argc) {
      options.appdata = std::filesystem::absolute(argv[++i]);
      continue;
    }
    if (arg == "--endpoint" && i + 1 < argc) {
      std::string_view given = argv[++i];
      const auto eq = given.find('=');
      if (eq != std::string_view::npos) {
        const std::string id(given.substr(0, eq));
        const bool known = std::any_of(kProviders.begin(), kProviders.end(), [&](const auto& p) { return p.id == id; });
        std::string url(given.substr(eq + 1));
        while (url.ends_with('/')) url.pop_back();
        if (known && (url.starts_with("http://") || url.starts_with("https://"))) {
          options.endpoints.emplace_back(id, std::move(url));
          continue;
        }
      }
    }
    return std::unexpected(std::string("usage: lumiro-driver [--appdata DIR] [--endpoint PROVIDER=URL]... < lines"));
  }
  return options;
}

int run_driver(const DriverOptions& options, std::istream& in, std::ostream& out) {
  // Set before anything reads the app-data directory; the vault key file below is found through
  // it.
  if (options.appdata) ::setenv("APPDATA", options.appdata->c_str(), 1);
  Output output(out);
  // Lines from the shell go through the same Output, so they are ordered with replies and counted
  // as events.
  FakeShell shell([&output](const std::string& line) { output.line(line); });
  FakeDesktop desktop;
  desktop.on_paste = [&output](WindowHandle hwnd, const std::string& text, bool select_all) {
    // An ordered_json keeps the keys in the order paste, hwnd, selectAll.
    nlohmann::ordered_json paste{{"paste", text}, {"hwnd", hwnd}, {"selectAll", select_all}};
    output.line(compact(paste));
  };
  auto vault = open_user_vault({.key_file = vault_key_file(app_data_dir())});

  engine::ModelLink models{engine::http_client(), {}};
  // Each --endpoint replaces the origin used for that provider's requests.
  for (const auto& [id, url] : options.endpoints) models.routes.set_origin(provider_kind(id), url);

  // A plain thread, joined after the app returns. The watcher is a jthread, so resetting it
  // requests a stop and joins.
  std::thread reader;
  std::jthread watcher;
  StartHooks hooks;
  hooks.models = &models;
  // The reader starts once the loop is about to run, as pages load only then;
  // the clipboard watcher too, as the setup step starts it. The watcher ends
  // with the input, before the back end goes away.
  hooks.setup = [&](App& app) -> std::expected<void, std::string> {
    watcher = start_clip_watcher(app);
    // The reader captures locals by reference, which is valid because run_driver joins it before
    // returning. Its end hook move-assigns an empty jthread to stop and join the watcher.
    reader = std::thread([&, &app = app] { read_lines(shell, desktop, app, output, in, [&] { watcher = {}; }); });
    return {};
  };
  int code = run_tray_app(shell, desktop, *vault, hooks);
  // Waits for the reader, which has already posted the exit that let run_tray_app return.
  if (reader.joinable()) reader.join();
  return code;
}

}  // namespace lumiro
