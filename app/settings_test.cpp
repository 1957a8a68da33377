/*
 * Checks the exact bytes that settings.json is written with, the rules for reading it, and the
 * JSON exchange form. A table-driven suite feeds raw file texts to parse_settings_file and
 * compares whole records, so every fault case must equal the full default record. Other tests use
 * a temporary folder to check that write then read round-trips, that no settings.tmp is left
 * behind, and that failed writes are silent and keep the old file.
 */
#include "app/settings.hpp"

#include <gtest/gtest.h>

#include "app/test_support.hpp"

namespace lumiro {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Must equal format_settings of the defaults byte for byte: two-space indentation, keys in field
// order, 0.0 for the whole double, an empty models object, and no line break after the closing
// brace.
constexpr std::string_view kDefaultFile = R"({
  "provider": "openrouter",
  "models": {},
  "fast_mode": true,
  "redact": true,
  "page_context": true,
  "ask_consent": false,
  "record_clipboard": true,
  "keep_keys": true,
  "default_mode": "professional",
  "default_pack": "vantorix",
  "blocked": [
    "1password.exe",
    "keepass.exe",
    "keepassxc.exe",
    "bitwarden.exe"
  ],
  "clip_retention_days": 30,
  "key_retention_hours": 24,
  "paused_until": 0.0
})";

TEST(SettingsFile, DefaultRecordIsWrittenByteForByte) {
  EXPECT_EQ(format_settings(default_settings()), kDefaultFile);
}

TEST(SettingsFile, WrittenFormOfValues) {
  Settings s;
  s.models = {{"openai", "gpt-x"}, {"ollama", "llama"}};
  s.blocked = {};
  s.default_mode = "say \"hi\"\\\n\x01 café";
  s.paused_until = 1765897201.25;
  std::string text = format_settings(s);
  EXPECT_NE(text.find("  \"models\": {\n    \"ollama\": \"llama\",\n    \"openai\": \"gpt-x\"\n  },\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  \"blocked\": [],\n"), std::string::npos);
  EXPECT_NE(text.find(R"("default_mode": "say \"hi\"\\\n\u0001 café",)"), std::string::npos) << text;
  // 1765897201.25 is exact in binary, so its shortest round-trip form is those same digits.
  EXPECT_TRUE(text.ends_with("  \"paused_until\": 1765897201.25\n}"));

  // 1.0 checks that a whole double keeps its ".0"; 0.1 checks that the shortest round-trip digits
  // are written, not a long expansion.
  s.paused_until = 1.0;
  EXPECT_TRUE(format_settings(s).ends_with("\"paused_until\": 1.0\n}"));
  s.paused_until = 0.1;
  EXPECT_TRUE(format_settings(s).ends_with("\"paused_until\": 0.1\n}"));
}

// Builds a default record and applies one change, so each case states only what differs from the
// defaults.
Settings with(void (*change)(Settings&)) {
  Settings s;
  change(s);
  return s;
}

struct ReadCase {
  const char* name;
  std::string_view file;
  Settings expected;
};

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

// Compares whole records, so each case proves both the fields it changes and that every other
// field kept its default.
TEST_P(SettingsRead, GivesTheRecord) { EXPECT_EQ(parse_settings_file(GetParam().file), GetParam().expected); }

const Settings kDefault;

// Case names become the test names, so each must be a valid identifier and unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsRead,
    ::testing::Values(
        ReadCase{"Empty", "", kDefault}, ReadCase{"Blank", " \t\r\n ", kDefault},
        ReadCase{"OneKey", R"({"redact": false})", with([](Settings& s) { s.redact = false; })},
        ReadCase{"UnknownKeyDropped", R"({"colour": [1, {"a": null}], "fast_mode": false})",
                 with([](Settings& s) { s.fast_mode = false; })},
        ReadCase{"ListForm", R"(["openai", {"openai": "o1"}, false])",
                 with([](Settings& s) {
                   // The list form is positional: three values set only the first three fields,
                   // provider, models and fast_mode, and the rest keep their defaults.
                   s.provider = "openai";
                   s.models = {{"openai", "o1"}};
                   s.fast_mode = false;
                 })},
        ReadCase{"FullList",
                 R"(["p", {}, true, true, true, true, true, true, "m", "k", [], 0, 4294967295, -5.5])",
                 with([](Settings& s) {
                   // Fourteen values fill every field. Of the six switches only ask_consent
                   // differs from its default, 4294967295 is the largest count accepted, and -5.5
                   // shows that paused_until takes any double, negatives included.
                   s.provider = "p";
                   s.default_mode = "m";
                   s.default_pack = "k";
                   s.blocked = {};
                   s.clip_retention_days = 0;
                   s.ask_consent = true;
                   s.key_retention_hours = 4294967295u;
                   s.paused_until = -5.5;
                 })},
        ReadCase{"ModelsDuplicateKeepsLast", R"({"models": {"openai": "a", "openai": "b"}})",
                 with([](Settings& s) { s.models = {{"openai", "b"}}; })},
        ReadCase{"PausedUntilInteger", R"({"paused_until": 12})", with([](Settings& s) { s.paused_until = 12; })},
        ReadCase{"PausedUntilExponent", R"({"paused_until": 1.5e3})",
                 with([](Settings& s) { s.paused_until = 1500; })},
        ReadCase{"UnknownProviderKept", R"({"provider": "Mistral"})",
                 with([](Settings& s) { s.provider = "Mistral"; })},
        // Every fault gives the whole default record, valid keys included.
        ReadCase{"RetentionFraction", R"({"redact": false, "clip_retention_days": 30.0})", kDefault},
        ReadCase{"RetentionNegative", R"({"redact": false, "clip_retention_days": -1})", kDefault},
        ReadCase{"RetentionTooLarge", R"({"redact": false, "clip_retention_days": 5000000000})", kDefault},
        ReadCase{"RetentionExponent", R"({"redact": false, "key_retention_hours": 1e2})", kDefault},
        ReadCase{"PausedUntilNull", R"({"redact": false, "paused_until": null})", kDefault},
        ReadCase{"PausedUntilOverflow", R"({"redact": false, "paused_until": 1e400})", kDefault},
        ReadCase{"BlockedHoldsNumber", R"({"redact": false, "blocked": ["a", 1]})", kDefault},
        ReadCase{"ModelsHoldsNumber", R"({"redact": false, "models": {"a": 1}})", kDefault},
        ReadCase{"SwitchAsString", R"({"redact": "false"})", kDefault},
        ReadCase{"ProviderNull", R"({"redact": false, "provider": null})", kDefault},
        ReadCase{"DuplicateKey", R"({"redact": false, "redact": false})", kDefault},
        ReadCase{"DuplicateUnknownKey", R"({"redact": false, "x": 1, "x": 2})", kDefault},
        ReadCase{"TrailingText", R"({"redact": false} x)", kDefault},
        ReadCase{"TwoObjects", R"({"redact": false} {})", kDefault},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF{\"redact\": false}", kDefault},
        ReadCase{"NotUtf8", "{\"provider\": \"\xC3\x28\", \"redact\": false}", kDefault},
        ReadCase{"Comment", "{\"redact\": false /* no */}", kDefault},
        ReadCase{"ListTooLong", R"(["p", {}, true, true, true, true, true, true, "m", "k", [], 0, 0, 0, 0])", kDefault},
        ReadCase{"ListWrongType", R"(["p", [], false])", kDefault},
        ReadCase{"NotObject", R"("settings")", kDefault}, ReadCase{"Truncated", R"({"redact": fal)", kDefault}),
    [](const auto& info) { return std::string(info.param.name); });

// Six decimals in paused_until check that the written digits read back to the same double; a count
// of 0 checks that zero survives as a value and is not treated as missing.
TEST(SettingsFile, WriteThenReadRoundTrips) {
  TempDir dir;
  Settings s;
  s.provider = "anthropic";
  s.models = {{"anthropic", "claude-x"}};
  s.blocked = {"a.exe"};
  s.paused_until = 1765897201.123456;
  s.clip_retention_days = 0;
  write_settings(dir.path(), s);
  EXPECT_EQ(read_settings(dir.path()), s);
  // A successful write leaves no settings.tmp behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.tmp"));
  EXPECT_EQ(read_file(dir.path() / "settings.json"), format_settings(s));
}

TEST(SettingsFile, MissingFileGivesDefaults) {
  TempDir dir;
  EXPECT_EQ(read_settings(dir.path()), default_settings());
  // Reading never creates the file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.json"));
}

// Unknown keys are dropped on reading, so the next write no longer contains them.
TEST(SettingsFile, ExtraKeyDisappearsAtTheNextWrite) {
  TempDir dir;
  write_file(dir.path() / "settings.json", R"({"redact": false, "theme": "dark"})");
  Settings s = read_settings(dir.path());
  EXPECT_FALSE(s.redact);
  write_settings(dir.path(), s);
  EXPECT_EQ(read_file(dir.path() / "settings.json").find("theme"), std::string::npos);
}

TEST(SettingsFile, FailedWriteLeavesTheOldFile) {
  TempDir dir;
  write_file(dir.path() / "settings.json", R"({"redact": false})");
  // A folder in the way of settings.tmp fails the write, even for root.
  std::filesystem::create_directory(dir.path() / "settings.tmp");
  write_settings(dir.path(), default_settings());
  // The old contents are still there byte for byte after the write failed.
  EXPECT_EQ(read_file(dir.path() / "settings.json"), R"({"redact": false})");
}

// A write into a folder that does not exist neither fails loudly nor creates the folder.
TEST(SettingsFile, WriteIntoMissingFolderIsSilent) {
  TempDir dir;
  write_settings(dir.path() / "gone", default_settings());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

// The keys must come out in kFieldSpecs order, which ordered_json keeps from the order of
// insertion.
TEST(SettingsJson, ObjectKeysInFieldOrder) {
  auto j = settings_to_json(default_settings());
  std::vector<std::string> keys;
  for (const auto& [k, _] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"provider", "models", "fast_mode", "redact", "page_context", "ask_consent",
                                            "record_clipboard", "keep_keys", "default_mode", "default_pack", "blocked",
                                            "clip_retention_days", "key_retention_hours", "paused_until"}));
}

// The error text is the field prefix added by settings_from_value followed by the reader's own
// message; an empty object decodes to the defaults.
TEST(SettingsJson, DecodeErrorNamesTheKey) {
  auto s = settings_from_json(nlohmann::json::parse(R"({"redact": "yes"})"));
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "field `redact`: invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(settings_from_json(nlohmann::json::object()), default_settings());
}

}  // namespace
}  // namespace lumiro
