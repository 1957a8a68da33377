/*
 * Dispatches the pages' commands. A fixed table gives each command its argument keys and types and
 * whether it runs as a job. add accepts only names found in the table. invoke either spawns a job
 * on the task runner or runs the command inline. run decodes the arguments against the table entry
 * and then calls the command, so a command only ever sees arguments whose type has been checked.
 * Each invocation that reaches run is resolved once, with a decode error, the command's result or
 * kInternalError.
 */
#include "app/dispatcher.hpp"

#include <fmt/core.h>

namespace lumiro {
namespace {

using Json = nlohmann::json;
using A = ArgType;

// A function-local static, built once on first use. Entries store pointers into it, which stay
// valid because the vector is never changed.
const std::vector<CommandSpec>& table() {
  static const std::vector<CommandSpec> commands{
      {"get_settings", {}},
      {"save_settings", {{"settings", A::SettingsRecord}}},
      {"key_status", {{"provider", A::String}}},
      {"set_key", {{"provider", A::String}, {"key", A::String}}},
      {"clear_key", {{"provider", A::String}}},
      {"providers", {}},
      {"pause", {{"hours", A::Number}}},
      {"open_settings", {}},
      {"hide_me", {}},
      {"ask_consent", {}},
      {"test_key", {}, Runs::Job},
      {"local_models", {{"provider", A::String}}, Runs::Job},
      {"rewrite", {{"mode", A::String}, {"pack", A::String}, {"extra", A::OptionalString}}},
      {"replace", {{"text", A::String}}},
      {"cancel", {}},
      {"copy_text", {{"text", A::String}}},
      {"explain", {{"original", A::String}, {"improved", A::String}}, Runs::Job},
      {"ask", {{"question", A::String}, {"history", A::History}, {"brand", A::String}}},
      {"ask_read", {}, Runs::Job},
      {"ask_insert", {{"text", A::String}}},
      {"clips_list", {{"q", A::String}, {"group", A::String}}},
      {"clip_paste", {{"id", A::Integer}}},
      {"clip_copy", {{"id", A::Integer}}},
      {"clip_pin", {{"id", A::Integer}, {"on", A::Boolean}}},
      {"clip_delete", {{"id", A::Integer}}},
      {"clips_clear", {{"keepPinned", A::Boolean}}},
  };
  return commands;
}

std::string_view describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number with a fraction";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

// A null v means the key is missing. For example, {"hours":"1"} for pause gives "expected a
// number, got a string", which decode_args wraps as "invalid args `hours` for command `pause`: …".
std::expected<ArgValue, std::string> decode_one(A type, const Json* v) {
  auto expected = [&](std::string_view what) {
    return std::unexpected(fmt::format("expected {}, got {}", what, describe(*v)));
  };
  // Only an optional string may be missing.
  if (!v && type != A::OptionalString) return std::unexpected(std::string("missing required key"));
  switch (type) {
    case A::String:
      if (!v->is_string()) return expected("a string");
      return ArgValue(std::in_place_type<std::string>, v->get<std::string>());
    case A::OptionalString:
      // Null and a missing key both decode to an empty optional.
      if (!v || v->is_null()) return ArgValue(std::in_place_type<std::optional<std::string>>);
      if (!v->is_string()) return expected("a string or null");
      return ArgValue(std::in_place_type<std::optional<std::string>>, v->get<std::string>());
    case A::Integer:
      // nlohmann stores a non-negative integer as unsigned, so it is checked here:
      // 9223372036854775808 is one above INT64_MAX and is rejected as out of range.
      if (v->is_number_unsigned()) {
        if (v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
          return std::unexpected(std::string("integer out of range"));
        return ArgValue(static_cast<std::int64_t>(v->get<std::uint64_t>()));
      }
      // A number with a fraction, such as 1.5, is not an integer and is rejected.
      if (!v->is_number_integer()) return expected("an integer");
      return ArgValue(v->get<std::int64_t>());
    case A::Boolean:
      if (!v->is_boolean()) return expected("a boolean");
      return ArgValue(v->get<bool>());
    case A::Number:
      // Both integers and numbers with a fraction are accepted, as a double.
      if (!v->is_number()) return expected("a number");
      return ArgValue(v->get<double>());
    case A::History: {
      if (!v->is_array()) return expected("a list of turns");
      std::vector<HistoryTurn> turns;
      for (const auto& turn : *v) {
        // Each turn must be a [boolean, string] pair; one bad turn rejects the whole list.
        if (!turn.is_array() || turn.size() != 2 || !turn[0].is_boolean() || !turn[1].is_string())
          return std::unexpected(std::string("expected a list of [boolean, string] turns"));
        turns.push_back({turn[0].get<bool>(), turn[1].get<std::string>()});
      }
      return ArgValue(std::move(turns));
    }
    case A::SettingsRecord: {
      auto s = settings_from_json(*v);
      if (!s) return std::unexpected(s.error());
      return ArgValue(std::move(*s));
    }
  }
  // Reached only for a type value outside the cases above.
  return std::unexpected(std::string("unknown argument type"));
}

}  // namespace

std::span<const CommandSpec> command_table() { return table(); }

std::string argument_error(std::string_view command, std::string_view key, std::string_view problem) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, problem);
}

// When args is not an object, every key counts as missing. Keys the spec does not list are
// ignored, and the first bad argument ends decoding.
std::expected<Args, std::string> decode_args(const CommandSpec& spec, const Json& args) {
  Args out;
  for (const auto& arg : spec.args) {
    const Json* v = nullptr;
    if (args.is_object()) {
      auto it = args.find(arg.key);
      if (it != args.end()) v = &*it;
    }
    auto value = decode_one(arg.type, v);
    if (!value) return std::unexpected(argument_error(spec.name, arg.key, value.error()));
    out.put(arg.key, std::move(*value));
  }
  return out;
}

// Returns false for a name that is not in the table, or for one already added: emplace never
// replaces an entry.
bool Dispatcher::add(std::string_view name, CommandFn fn) {
  for (const auto& spec : table())
    if (spec.name == name) return commands_.emplace(std::string(name), Entry{&spec, std::move(fn)}).second;
  return false;
}

void Dispatcher::run(const Entry& entry, Invocation& invocation) {
  auto args = decode_args(*entry.spec, invocation.args);
  // Bad arguments are answered without calling the command.
  if (!args) {
    invocation.resolve(std::unexpected(args.error()));
    return;
  }
  // Every call gets exactly one answer, even from a command that fails badly.
  Outcome outcome = std::unexpected(std::string(kInternalError));
  try {
    // If the command throws a std::exception, outcome keeps the internal-error value set above.
    outcome = entry.fn(Call{entry.spec->name, invocation.window, *args});
  } catch (const std::exception&) {
  }
  invocation.resolve(std::move(outcome));
}

bool Dispatcher::invoke(Invocation& invocation) {
  auto it = commands_.find(invocation.command);
  if (it == commands_.end()) return false;
  if (it->second.spec->runs == Runs::Job) {
    // The entry is copied and the invocation moved into the task. invoke returns true before the
    // command runs, and the caller's invocation is left moved-from.
    runtime_.spawn([entry = it->second, inv = std::move(invocation)]() mutable { run(entry, inv); });
    return true;
  }
  // Inline commands are resolved before invoke returns.
  run(it->second, invocation);
  return true;
}

}  // namespace lumiro
