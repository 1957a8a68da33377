// The IPC command dispatcher: the 26 commands' names, argument keys and types,
// and where each runs. Modules register the work of their commands; the
// dispatcher decodes the arguments first, so a command's own code only runs
// with arguments of the right types.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/settings.hpp"
#include "app/shell.hpp"
#include "app/task_runner.hpp"

namespace lumiro {

// One earlier turn of an ask conversation.
struct HistoryTurn {
  bool user = false;
  std::string text;
  bool operator==(const HistoryTurn&) const = default;
};

enum class ArgType { String, OptionalString, Integer, Boolean, Number, History, SettingsRecord };

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

enum class Runs { UiThread, Job };

struct CommandSpec {
  std::string_view name;
  std::vector<ArgSpec> args;  // in decoding order
  Runs runs = Runs::UiThread;
};

// The whole command table.
std::span<const CommandSpec> command_table();

using ArgValue = std::variant<std::string, std::optional<std::string>, std::int64_t, bool, double,
                              std::vector<HistoryTurn>, Settings>;

// The decoded arguments of one call, by key.
class Args {
 public:
  void put(std::string_view key, ArgValue value) { values_.emplace(std::string(key), std::move(value)); }
  const std::string& text(std::string_view key) const { return get<std::string>(key); }
  const std::optional<std::string>& optional_text(std::string_view key) const {
    return get<std::optional<std::string>>(key);
  }
  std::int64_t integer(std::string_view key) const { return get<std::int64_t>(key); }
  bool boolean(std::string_view key) const { return get<bool>(key); }
  double number(std::string_view key) const { return get<double>(key); }
  const std::vector<HistoryTurn>& history(std::string_view key) const { return get<std::vector<HistoryTurn>>(key); }
  const Settings& settings(std::string_view key) const { return get<Settings>(key); }

 private:
  template <typename T>
  const T& get(std::string_view key) const {
    return std::get<T>(values_.find(key)->second);
  }
  std::map<std::string, ArgValue, std::less<>> values_;
};

struct Call {
  std::string_view command;
  std::string_view window;  // label of the calling window
  const Args& args;
};

using Outcome = Invocation::Outcome;
using CommandFn = std::function<Outcome(const Call&)>;

// The answer of a command that threw instead of returning.
inline constexpr std::string_view kInternalError = "Something went wrong inside Lumiro. Please try again.";

// The shell's argument error: names the command and the argument.
std::string argument_error(std::string_view command, std::string_view key, std::string_view problem);

// Decodes ARGS for SPEC; the first failure is the error text.
std::expected<Args, std::string> decode_args(const CommandSpec& spec, const nlohmann::json& args);

class Dispatcher {
 public:
  explicit Dispatcher(TaskRunner& runtime) : runtime_(runtime) {}

  // Gives the work of table command NAME. False for a name not in the table
  // or one already registered.
  bool add(std::string_view name, CommandFn fn);

  // The shell's invoke handler: false for a name that is not a registered
  // command of the table (the shell then rejects the call itself).
  bool invoke(Invocation& invocation);

 private:
  struct Entry {
    const CommandSpec* spec;
    CommandFn fn;
  };
  static void run(const Entry& entry, Invocation& invocation);

  TaskRunner& runtime_;
  std::map<std::string, Entry, std::less<>> commands_;
};

}  // namespace lumiro
