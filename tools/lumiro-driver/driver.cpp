#include "tools/lumiro-driver/driver.hpp"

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
  return j.dump(-1, ' ', false, J::error_handler_t::replace);
}

// Every line goes out in order; final events are counted so that a "wait"
// line can block until the next one has gone out.
class Output {
 public:
  explicit Output(std::ostream& out) : out_(out) {}
  void line(const std::string& text) {
    std::lock_guard lock(mutex_);
    out_ << text << '\n';
    out_.flush();
    if (!text.starts_with(R"({"event":)")) return;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return;
    const Json& payload = j["payload"];
    if (payload.is_object() && payload.value("done", false)) {
      ++finals_[j["event"].get<std::string>()];
      changed_.notify_all();
    }
  }
  // True when a final NAME event beyond the ones already waited for came in time.
  bool wait_final(const std::string& name, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return finals_[name] > taken_[name]; })) return false;
    ++taken_[name];
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::size_t> finals_, taken_;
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

  auto answered = std::make_shared<std::promise<void>>();
  auto done = answered->get_future();
  inv.resolve = [&out, answered](Invocation::Outcome outcome) {
    if (outcome)
      out.line(fmt::format(R"({{"reply":{}}})", compact(*outcome)));
    else
      out.line(error_line(outcome.error()));
    answered->set_value();
  };
  shell.run_on_ui_thread([&shell, &out, inv = std::move(inv), answered]() mutable {
    std::string command = inv.command;
    if (!shell.invoke(std::move(inv))) {
      out.line(error_line(fmt::format("unknown command `{}`", command)));
      answered->set_value();
    }
  });
  done.wait();
}

WindowInfo window_from(const Json& j) {
  WindowInfo w;
  w.app = j.value("app", w.app);
  w.exe = j.value("exe", "");
  w.title = j.value("title", "");
  w.hwnd = j.value("hwnd", WindowHandle{1});
  w.pid = j.value("pid", std::uint32_t{2});
  return w;
}

std::optional<std::string> optional_text(const Json& j, std::string_view key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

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
  if (auto it = line.find("capture"); it != line.end()) {
    if (!it->is_object() || !(*it)["text"].is_string()) {
      out.line(error_line("\"capture\" needs a \"text\""));
      return;
    }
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
  app.state.ask_target.set(window_from(line["ask_target"]));
  out.line(R"({"ok":"ask_target"})");
}

void read_lines(FakeShell& shell, App& app, Output& out, std::istream& in) {
  std::string text;
  while (std::getline(in, text)) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json line = Json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) {
      out.line(error_line("not a JSON object"));
      continue;
    }
    if (line.contains("invoke")) {
      invoke_line(shell, out, line);
      continue;
    }
    if (line.contains("capture") || line.contains("ask_target")) {
      scene_line(app, out, line);
      continue;
    }
    if (auto it = line.find("wait"); it != line.end() && it->is_string()) {
      const auto timeout = std::chrono::milliseconds(line.value("timeout_ms", 10'000));
      if (!out.wait_final(it->get<std::string>(), timeout))
        out.line(error_line(fmt::format("no final {} event in time", it->get<std::string>())));
      continue;
    }
    out.line(error_line("unknown line"));
  }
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
  if (options.appdata) ::setenv("APPDATA", options.appdata->c_str(), 1);
  Output output(out);
  FakeShell shell([&output](const std::string& line) { output.line(line); });
  FakeDesktop desktop;
  auto vault = open_user_vault({.key_file = vault_key_file(app_data_dir())});

  engine::ModelLink models{engine::http_client(), {}};
  for (const auto& [id, url] : options.endpoints) models.routes.set_origin(provider_kind(id), url);

  std::thread reader;
  StartHooks hooks;
  hooks.models = &models;
  // The reader starts once the loop is about to run, as pages load only then.
  hooks.setup = [&](App& app) -> std::expected<void, std::string> {
    reader = std::thread([&] { read_lines(shell, app, output, in); });
    return {};
  };
  int code = run_tray_app(shell, desktop, *vault, hooks);
  if (reader.joinable()) reader.join();
  return code;
}

}  // namespace lumiro
