/*
 * Tests the command table, argument decoding and the dispatcher's routing. The table test checks
 * that there are 26 distinct names and that the four job commands are marked Runs::Job. A
 * parameterised suite feeds JSON arguments to decode_args for real table commands and compares the
 * exact error text, which always names the first failing key. The dispatcher tests build
 * Invocations whose reply callback fills a promise or a counter. They cover unregistered names,
 * argument errors that stop before the command body, exceptions that become kInternalError, UI
 * commands that answer before invoke returns, and jobs that run on a runner thread.
 */
#include "app/dispatcher.hpp"

#include <future>
#include <set>

#include <gtest/gtest.h>

namespace lumiro {
namespace {

using Json = nlohmann::json;

// A set counts distinct names, so a duplicate table entry would leave the size under 26. Each job
// name is then looked up on its own, so a failure names the command that is missing or marked as
// the wrong kind.
TEST(CommandTable, HoldsTheTwentySixCommands) {
  std::set<std::string_view> names;
  int jobs = 0;
  for (const auto& spec : command_table()) {
    names.insert(spec.name);
    if (spec.runs == Runs::Job) ++jobs;
  }
  EXPECT_EQ(names.size(), 26u);
  EXPECT_EQ(jobs, 4);
  for (auto job : {"test_key", "local_models", "explain", "ask_read"}) {
    auto it = std::find_if(command_table().begin(), command_table().end(),
                           [&](const CommandSpec& s) { return s.name == job; });
    ASSERT_NE(it, command_table().end());
    EXPECT_EQ(it->runs, Runs::Job) << job;
  }
}

// Scans the table linearly by name and throws for an unknown name, so a mistyped command in a test
// case fails loudly instead of decoding against some other spec.
const CommandSpec& spec(std::string_view name) {
  for (const auto& s : command_table())
    if (s.name == name) return s;
  throw std::logic_error("no such command");
}

struct DecodeCase {
  const char* name;
  std::string_view command;
  std::string_view args;
  std::string error;  // empty: decodes
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

// An empty expected error means the arguments must decode, and the decode error is printed if they
// do not. Otherwise the whole expected value is compared with an unexpected, which checks both
// that decoding failed and the exact wording.
TEST_P(Decode, AcceptsOrNamesTheArgument) {
  const auto& c = GetParam();
  auto args = decode_args(spec(c.command), Json::parse(c.args));
  if (c.error.empty())
    EXPECT_TRUE(args) << args.error();
  else
    EXPECT_EQ(args, std::unexpected(c.error));
}

// Rules these cases pin down: an Integer rejects every JSON float, even 3.0; one above the int64
// maximum is out of range, while the int64 minimum decodes. Keys are checked in spec order, so in
// FirstFailureWins the missing `id` is reported even though `on` is also wrong. A Number accepts a
// JSON integer, an optional string may be absent or null, unknown keys are ignored, and args that
// are not an object report the first key as missing.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Decode,
    ::testing::Values(
        DecodeCase{"IntegerRuns", "clip_pin", R"({"id": 3, "on": true})", ""},
        DecodeCase{"IntegerWithFraction", "clip_pin", R"({"id": 3.5, "on": true})",
                   "invalid args `id` for command `clip_pin`: expected an integer, got a number with a fraction"},
        DecodeCase{"IntegerWholeFloat", "clip_pin", R"({"id": 3.0, "on": true})",
                   "invalid args `id` for command `clip_pin`: expected an integer, got a number with a fraction"},
        DecodeCase{"IntegerAsString", "clip_pin", R"({"id": "3", "on": true})",
                   "invalid args `id` for command `clip_pin`: expected an integer, got a string"},
        DecodeCase{"IntegerTooLarge", "clip_delete", R"({"id": 9223372036854775808})",
                   "invalid args `id` for command `clip_delete`: integer out of range"},
        DecodeCase{"IntegerLowest", "clip_delete", R"({"id": -9223372036854775808})", ""},
        DecodeCase{"SecondArgumentChecked", "clip_pin", R"({"id": 3})",
                   "invalid args `on` for command `clip_pin`: missing required key"},
        DecodeCase{"FirstFailureWins", "clip_pin", R"({"on": 1})",
                   "invalid args `id` for command `clip_pin`: missing required key"},
        DecodeCase{"ExtraWithoutKey", "rewrite", R"({"mode": "m", "pack": "p"})", ""},
        DecodeCase{"ExtraNull", "rewrite", R"({"mode": "m", "pack": "p", "extra": null})", ""},
        DecodeCase{"ExtraNumber", "rewrite", R"({"mode": "m", "pack": "p", "extra": 1})",
                   "invalid args `extra` for command `rewrite`: expected a string or null, got an integer"},
        DecodeCase{"PackMissing", "rewrite", R"({"mode": "m"})",
                   "invalid args `pack` for command `rewrite`: missing required key"},
        DecodeCase{"SnakeCaseKeepPinned", "clips_clear", R"({"keep_pinned": true})",
                   "invalid args `keepPinned` for command `clips_clear`: missing required key"},
        DecodeCase{"KeepPinned", "clips_clear", R"({"keepPinned": false})", ""},
        DecodeCase{"HoursInteger", "pause", R"({"hours": 1})", ""},
        DecodeCase{"HoursString", "pause", R"({"hours": "1"})",
                   "invalid args `hours` for command `pause`: expected a number, got a string"},
        DecodeCase{"HistoryTurns", "ask", R"({"question": "q", "history": [[true, "a"], [false, "b"]], "brand": "x"})", ""},
        DecodeCase{"HistoryBadTurn", "ask", R"({"question": "q", "history": [["user", "a"]], "brand": "x"})",
                   "invalid args `history` for command `ask`: expected a list of [boolean, string] turns"},
        DecodeCase{"HistoryThreeItems", "ask", R"({"question": "q", "history": [[true, "a", 1]], "brand": "x"})",
                   "invalid args `history` for command `ask`: expected a list of [boolean, string] turns"},
        DecodeCase{"SettingsEmpty", "save_settings", R"({"settings": {}})", ""},
        DecodeCase{"SettingsAsList", "save_settings", R"({"settings": ["openai"]})", ""},
        DecodeCase{"SettingsWrongType", "save_settings", R"({"settings": {"redact": "no"}})",
                   "invalid args `settings` for command `save_settings`: field `redact`: invalid type: string \"no\", expected a boolean"},
        DecodeCase{"SettingsNull", "save_settings", R"({"settings": null})",
                   "invalid args `settings` for command `save_settings`: invalid type: null, expected struct Settings"},
        DecodeCase{"ExtraKeysIgnored", "key_status", R"({"provider": "openai", "other": [1]})", ""},
        DecodeCase{"StringAsNumber", "key_status", R"({"provider": 7})",
                   "invalid args `provider` for command `key_status`: expected a string, got an integer"},
        DecodeCase{"BooleanAsNumber", "clip_pin", R"({"id": 1, "on": 1})",
                   "invalid args `on` for command `clip_pin`: expected a boolean, got an integer"},
        DecodeCase{"ArgsNotObject", "copy_text", R"([])",
                   "invalid args `text` for command `copy_text`: missing required key"}),
    [](const auto& info) { return std::string(info.param.name); });

// The decoded values come out as C++ types: the JSON integer 1 for a Number argument reads back as
// the double 1.0, an absent optional string reads as nullopt, and a negative id keeps its sign.
TEST(Decode, ValuesArriveTyped) {
  auto args = decode_args(spec("pause"), Json::parse(R"({"hours": 1})"));
  ASSERT_TRUE(args);
  EXPECT_EQ(args->number("hours"), 1.0);
  auto rewrite = decode_args(spec("rewrite"), Json::parse(R"({"mode": "m", "pack": "p"})"));
  EXPECT_EQ(rewrite->optional_text("extra"), std::nullopt);
  auto pin = decode_args(spec("clip_pin"), Json::parse(R"({"id": -4, "on": true})"));
  EXPECT_EQ(pin->integer("id"), -4);
}

// Collects one reply per Invocation. The callback sets the promise, so get_future().get() blocks
// until the dispatcher answers. A second answer would make set_value throw std::future_error.
struct Answer {
  std::promise<Outcome> promise;
  Invocation call(std::string command, std::string_view args = "{}", std::string window = "main") {
    return Invocation{std::move(command), Json::parse(args), std::move(window),
                      [this](Outcome o) { promise.set_value(std::move(o)); }};
  }
};

// add refuses a name that is not in the table and a second registration of the same name. invoke
// declines anything that does not match a registered name exactly, including copy_text, which is
// in the table but was never registered here.
TEST(Dispatcher, UnknownAndUnregisteredNamesAreNotHandled) {
  TaskRunner runtime(1);
  Dispatcher d(runtime);
  EXPECT_FALSE(d.add("no_such_command", [](const Call&) -> Outcome { return nullptr; }));
  ASSERT_TRUE(d.add("cancel", [](const Call&) -> Outcome { return nullptr; }));
  EXPECT_FALSE(d.add("cancel", [](const Call&) -> Outcome { return nullptr; }));
  for (const char* name : {"Cancel", "CANCEL", "", "cancel ", "copy_text"}) {
    Answer a;
    auto inv = a.call(name);
    EXPECT_FALSE(d.invoke(inv)) << name;
  }
}

// invoke still returns true because the command is known. The argument error comes back through
// the reply, and the body never runs, so ran stays 0.
TEST(Dispatcher, ArgumentErrorStopsBeforeTheCommand) {
  TaskRunner runtime(1);
  Dispatcher d(runtime);
  int ran = 0;
  d.add("copy_text", [&](const Call&) -> Outcome {
    ++ran;
    return true;
  });
  Answer a;
  auto inv = a.call("copy_text", R"({"text": 1})");
  ASSERT_TRUE(d.invoke(inv));
  EXPECT_EQ(a.promise.get_future().get(),
            std::unexpected(std::string("invalid args `text` for command `copy_text`: expected a string, got an integer")));
  EXPECT_EQ(ran, 0);
}

// A plain counter stands in for the promise, so a second answer shows up as answers == 2 instead
// of an exception. cancel is a UI command, so the answer is already there when invoke returns.
TEST(Dispatcher, AThrowingCommandStillAnswersOnce) {
  TaskRunner runtime(1);
  Dispatcher d(runtime);
  d.add("cancel", [](const Call&) -> Outcome { throw std::runtime_error("bug"); });
  int answers = 0;
  Outcome last;
  Invocation inv{"cancel", Json::object(), "main", [&](Outcome o) {
                   ++answers;
                   last = std::move(o);
                 }};
  ASSERT_TRUE(d.invoke(inv));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(last, std::unexpected(std::string(kInternalError)));
}

// A zero-second wait that is already ready proves that a UiThread command answers inside invoke.
// The reply echoes Call::window, showing that the caller's label "panel" is passed through.
TEST(Dispatcher, UiCommandsAnswerInsideTheCallWithTheCallerWindow) {
  TaskRunner runtime(1);
  Dispatcher d(runtime);
  d.add("hide_me", [](const Call& c) -> Outcome { return std::string(c.window); });
  Answer a;
  auto inv = a.call("hide_me", "{}", "panel");
  ASSERT_TRUE(d.invoke(inv));
  auto f = a.promise.get_future();
  ASSERT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(f.get(), nlohmann::ordered_json("panel"));
}

// The body answers with an error if it runs on the test thread, so the expected array only arrives
// when the job ran on the runner.
TEST(Dispatcher, JobCommandsRunOffTheCallingThread) {
  TaskRunner runtime(1);
  Dispatcher d(runtime);
  auto caller = std::this_thread::get_id();
  d.add("local_models", [&](const Call& c) -> Outcome {
    if (std::this_thread::get_id() == caller) return std::unexpected(std::string("ran on the caller"));
    return nlohmann::ordered_json::array({c.args.text("provider")});
  });
  Answer a;
  auto inv = a.call("local_models", R"({"provider": "ollama"})");
  ASSERT_TRUE(d.invoke(inv));
  EXPECT_EQ(a.promise.get_future().get(), nlohmann::ordered_json::array({"ollama"}));

  // A job's argument error is answered by the job too.
  Answer bad;
  // The empty arguments still reach the job path, and the missing-key error comes back through the
  // promise, not synchronously.
  auto inv2 = bad.call("local_models", R"({})");
  ASSERT_TRUE(d.invoke(inv2));
  EXPECT_EQ(bad.promise.get_future().get(),
            std::unexpected(std::string("invalid args `provider` for command `local_models`: missing required key")));
}

}  // namespace
}  // namespace lumiro
