/*
 * Tests settings text through read, convert and flatten, with each table case naming either the
 * final switches or the stage that refused it. A second table checks that reader failures carry a
 * telling fragment of the message. A last test checks the defaults conversion fills in and the
 * structured validator on a hand-built tree.
 */
#include "torvel-core/linting/lint_group/settings.hpp"

#include <gtest/gtest.h>

#include <map>

namespace torvel {
namespace {

using Switches = std::map<std::string, bool>;

// The switches a settings text flattens to, or the stage that refused it.
std::variant<Switches, std::string> flatten_text(std::string_view text) {
  auto tree = structured_config_from_text(text);
  // The "read: " prefix keeps reader messages apart from the plain stage names "convert" and
  // "flatten".
  if (!tree) return "read: " + tree.error();
  auto structured = structured_config_convert(tree->settings);
  if (!structured) return std::string("convert");
  auto switches = config_from_structured(*structured);
  if (!switches) return std::string("flatten");
  Switches out;
  // Unset would read back as false here, but flattening only ever sets On or Off.
  for (const auto& [name, state] : *switches) out[name] = state == SwitchState::On;
  return out;
}

struct Case {
  std::string name;
  std::string text;
  std::variant<Switches, std::string> expected;
};

TEST(SettingsTree, ReadsConvertsAndFlattens) {
  // The cases cover object and array forms, unknown keys being ignored ("other", and the misspelt
  // "lable" leaving label unset), choices, and the rule that the last write to a name wins.
  // Invalid choices are all refused by the convert stage, before flattening runs.
  const std::vector<Case> cases = {
      {"empty settings", R"({"settings": []})", Switches{}},
      {"further key ignored", R"({"other": 1, "settings": []})", Switches{}},
      {"array root", R"([[{"Bool": ["A", true]}]])", Switches{{"A", true}}},
      {"bool array without label", R"({"settings": [{"Bool": ["OxfordComma", true]}]})",
       Switches{{"OxfordComma", true}}},
      {"bool with lable key", R"({"settings": [{"Bool": {"name": "Hijack", "state": true, "lable": "x"}}]})",
       Switches{{"Hijack", true}}},
      {"one of many chosen",
       R"({"settings": [{"OneOfMany": {"names": ["OxfordComma", "NoOxfordComma"], "name": "OxfordComma",
           "labels": ["Oxford Comma", "No Oxford Comma"]}}]})",
       Switches{{"OxfordComma", true}, {"NoOxfordComma", false}}},
      {"one of many without name: all off", R"({"settings": [{"OneOfMany": {"names": ["A", "B"]}}]})",
       Switches{{"A", false}, {"B", false}}},
      {"one of many array with null name", R"({"settings": [{"OneOfMany": [["A", "B"], null]}]})",
       Switches{{"A", false}, {"B", false}}},
      {"three-way choice picks the middle",
       R"({"settings": [{"OneOfMany": {"names": ["ViciousCircle", "ViciousCircleOrCycle", "ViciousCycle"],
           "name": "ViciousCircleOrCycle"}}]})",
       Switches{{"ViciousCircle", false}, {"ViciousCircleOrCycle", true}, {"ViciousCycle", false}}},
      {"later value wins: group after bool",
       R"({"settings": [{"Bool": ["A", true]},
           {"Group": {"description": "d", "child": {"settings": [{"Bool": ["A", false]}]}}}]})",
       Switches{{"A", false}}},
      {"later value wins: bool after group",
       R"({"settings": [{"Group": {"description": "d", "child": {"settings": [{"Bool": ["A", false]}]}}},
           {"Bool": ["A", true]}]})",
       Switches{{"A", true}}},
      {"chosen name not listed", R"({"settings": [{"OneOfMany": {"names": ["A"], "name": "Serial"}}]})",
       std::string("convert")},
      {"empty names with a name", R"({"settings": [{"OneOfMany": {"names": [], "name": "A"}}]})",
       std::string("convert")},
      {"labels count differs", R"({"settings": [{"OneOfMany": {"names": ["A", "B"], "labels": ["a"]}}]})",
       std::string("convert")},
      {"bad child fails the group",
       R"({"settings": [{"Group": {"description": "d", "child": {"settings": [
           {"OneOfMany": {"names": ["A"], "name": "B"}}]}}}]})",
       std::string("convert")},
  };
  // Comparing whole variants means a stage string never equals a switch map, so a case refused at
  // the wrong stage, or not refused at all, fails.
  for (const Case& c : cases) EXPECT_EQ(flatten_text(c.text), c.expected) << c.name;
}

// The root and record failures come from the reader, so each case only requires the error text to
// contain its fragment. An empty fragment, as for the trailing text, is always found, so that case
// only checks that reading fails.
TEST(SettingsTree, ReaderErrors) {
  struct Bad {
    std::string name;
    std::string text;
    std::string message_part;
  };
  const std::vector<Bad> cases = {
      {"empty array root", "[]", "struct HumanReadableStructuredConfig with 1 element"},
      {"root of wrong type", "true", "struct HumanReadableStructuredConfig"},
      {"missing settings", R"({"x": []})", "settings"},
      {"settings twice", R"({"settings": [], "settings": []})", "settings"},
      {"bare variant string", R"({"settings": ["Bool"]})", "struct variant HumanReadableSetting::Bool"},
      {"unknown variant", R"({"settings": [{"Switch": {}}]})", "Group"},
      {"two keys", R"({"settings": [{"Bool": ["A", true], "Group": {}}]})", "single key"},
      {"missing state", R"({"settings": [{"Bool": {"name": "A"}}]})", "state"},
      {"short bool array", R"({"settings": [{"Bool": ["A"]}]})",
       "struct variant HumanReadableSetting::Bool with 3 elements"},
      {"one of many without name position", R"({"settings": [{"OneOfMany": [["A"]]}]})",
       "struct variant HumanReadableSetting::OneOfMany with 3 elements"},
      {"group array too short", R"({"settings": [{"Group": [null, "d"]}]})",
       "struct variant HumanReadableSetting::Group with 3 elements"},
      {"state of wrong type", R"({"settings": [{"Bool": {"name": "A", "state": "yes"}}]})", "boolean"},
      {"trailing text", R"({"settings": []} x)", ""},
  };
  for (const Bad& c : cases) {
    auto tree = structured_config_from_text(c.text);
    // ASSERT leaves the test at the first text that wrongly parses, so later cases are not
    // reported.
    ASSERT_FALSE(tree.has_value()) << c.name;
    EXPECT_NE(tree.error().find(c.message_part), std::string::npos) << c.name << ": " << tree.error();
  }
}

// A group without a label converts to the empty string, labels missing from a choice become its
// names, and no chosen name leaves selected empty.
TEST(SettingsTree, ConvertKeepsLabelsAndGroups) {
  auto tree = structured_config_from_text(
      R"({"settings": [{"Group": {"description": "d", "child": {"settings": [
          {"OneOfMany": {"names": ["A", "B"]}}]}}}]})");
  ASSERT_TRUE(tree.has_value());
  auto structured = structured_config_convert(tree->settings);
  ASSERT_TRUE(structured.has_value());
  const auto& group = std::get<StructuredGroup>(structured->at(0).node);
  EXPECT_EQ(group.label, "");
  const auto& choice = std::get<StructuredOneOfMany>(group.child.at(0).node);
  EXPECT_EQ(choice.labels, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(choice.selected, std::nullopt);
  EXPECT_TRUE(structured_config_valid(*structured));

  // A choice with names {"A"} and selected 1 is out of range because 1 is not below 1, so both the
  // validator and config_from_structured refuse it.
  StructuredConfig out_of_range = {StructuredSetting{StructuredOneOfMany{{"A"}, {"A"}, 1}}};
  EXPECT_FALSE(structured_config_valid(out_of_range));
  EXPECT_FALSE(config_from_structured(out_of_range).has_value());
}

}  // namespace
}  // namespace torvel
