#include "tools/lumiro-driver/driver.hpp"

#include <cstdlib>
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

namespace lumiro {
namespace {

using Json = nlohmann::json;

template <typename J>
std::string compact(const J& j) {
  return j.dump(-1, ' ', false, J::error_handler_t::replace);
}

class Output {
 public:
  explicit Output(std::ostream& out) : out_(out) {}
  void line(const std::string& text) {
    std::lock_guard lock(mutex_);
    out_ << text << '\n';
    out_.flush();
  }

 private:
  std::mutex mutex_;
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

void read_lines(FakeShell& shell, Output& out, std::istream& in) {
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
    } else {
      return std::unexpected(std::string("usage: lumiro-driver [--appdata DIR] < lines"));
    }
  }
  return options;
}

int run_driver(const DriverOptions& options, std::istream& in, std::ostream& out) {
  if (options.appdata) ::setenv("APPDATA", options.appdata->c_str(), 1);
  Output output(out);
  FakeShell shell([&output](const std::string& line) { output.line(line); });
  FakeDesktop desktop;
  auto vault = open_user_vault({.key_file = vault_key_file(app_data_dir())});

  std::thread reader;
  StartHooks hooks;
  // The reader starts once the loop is about to run, as pages load only then.
  hooks.setup = [&](App&) -> std::expected<void, std::string> {
    reader = std::thread([&] { read_lines(shell, output, in); });
    return {};
  };
  int code = run_tray_app(shell, desktop, *vault, hooks);
  if (reader.joinable()) reader.join();
  return code;
}

}  // namespace lumiro
