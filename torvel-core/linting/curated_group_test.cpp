/*
 * Tests the curated group from four sides: the embedded settings document (group count, switch
 * count, which names default to off, labels and choice counts per group), the shape of the
 * registration table, the built group against the curated names, and the registration helper
 * itself. The helpers flatten the loaded settings into a name-to-on map and read the pending names
 * from a test data file, and the completeness test combines both. The last two tests feed
 * register_rows small parsed tables and test factories to pin down order, skipping, duplicate
 * refusal and the stop on a rule of the wrong map.
 */
#include "torvel-core/linting/curated_group.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "torvel-core/linting/test_rules.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"

namespace torvel {
namespace {

using Names = std::set<std::string>;

// Switch states by name, true for on, plus the number of top-level entries of the loaded settings.
struct Flattened {
  std::map<std::string, bool> switches;
  std::size_t groups = 0;
};

// Any switch state other than On counts as off, so a third state would show up as an unexpected
// default-off name.
Flattened curated_switches() {
  Flattened out;
  const StructuredConfig config = curated_settings_load();
  out.groups = config.size();
  auto switches = config_from_structured(config);
  EXPECT_TRUE(switches.has_value());
  for (const auto& [name, state] : *switches) out.switches[name] = state == SwitchState::On;
  return out;
}

// Blank lines and lines starting with '#' are ignored, and a name listed twice fails the test. A
// missing file also fails, and the set comes back empty, so every curated name is then expected to
// be built.
Names not_built_yet() {
  const std::string path = LUMIRO_TEST_SOURCE_DIR "/torvel-core/linting/testdata/not_built_yet.txt";
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  Names out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.front() != '#') {
      EXPECT_TRUE(out.insert(line).second) << line << " listed twice";
    }
  return out;
}

// The curated settings' default-off names; every other curated name is on.
const Names default_off = {"SpelledNumbers", "PossessiveNoun",       "AvoidContractions", "BoringWords",
                           "MoreAdjective",  "AnalogAcousticBike",   "AnotherThinkComing", "NoOxfordComma",
                           "PreferPled",     "PreferSnuck",          "ViciousCircleOrCycle", "ViciousCycle"};

// The set of off names must equal default_off exactly, so switching any further rule off by
// default means editing that list.
TEST(CuratedSettings, DefaultsOfTheEmbeddedDocument) {
  const Flattened f = curated_switches();
  EXPECT_EQ(f.groups, 16u);
  // 971 names, less the four proper-noun groups and row 343 left out.
  EXPECT_EQ(f.switches.size(), 966u);
  Names off;
  for (const auto& [name, on] : f.switches)
    if (!on) off.insert(name);
  EXPECT_EQ(off, default_off);
  // at() throws for an absent name, so these checks also require the names to exist; they are the
  // default-on partners of default-off names such as ViciousCycle and NoOxfordComma.
  for (std::string_view name : {"OxfordComma", "ViciousCircle", "Hijack", "BackwardEngineer", "ReverseEngineer"})
    EXPECT_TRUE(f.switches.at(std::string(name))) << name;
}

// Parses the settings text rather than loading it, so the group nesting, labels and one-of-many
// choices stay visible.
TEST(CuratedSettings, GroupsLabelsAndChoices) {
  auto tree = structured_config_from_text(curated_settings_text());
  ASSERT_TRUE(tree.has_value());
  struct Expect {
    std::string label;
    std::size_t bools;
    std::size_t choices;
  };
  // Sizes as stored: the left-out entries of groups 1 and 5 are absent.
  const std::vector<Expect> groups = {
      {"Proper Nouns", 22, 0},           {"Initialisms", 27, 0},
      {"Closed Compounds", 73, 0},       {"Phrase Corrections", 92, 0},
      {"Capitalization and Case", 10, 0}, {"Punctuation and Spacing", 38, 1},
      {"Numbers and Units", 28, 0},      {"Pronouns and Possession", 33, 0},
      {"Compounds and Hyphenation", 18, 0}, {"Spelling and Orthography", 71, 0},
      {"Style and Redundancy", 66, 0},   {"Grammar and Agreement", 116, 0},
      {"Word Choice and Usage", 279, 2}, {"Regionalisms and Dialect", 3, 0},
      {"Miscellaneous", 43, 1},          {"Word Confusions", 38, 0},
  };
  // The groups are compared by position, so reordering groups in the document breaks this test.
  ASSERT_EQ(tree->settings.size(), groups.size());
  // A name that appears twice keeps the label of its last appearance.
  std::map<std::string, std::optional<std::string>> labels;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // std::get throws if a top-level entry is not a group.
    const auto& g = std::get<HumanGroup>(tree->settings[i].node);
    EXPECT_EQ(g.label, groups[i].label);
    std::size_t bools = 0, choices = 0;
    for (const HumanReadableSetting& s : g.child.settings) {
      if (const auto* b = std::get_if<HumanBool>(&s.node)) {
        ++bools;
        labels[b->name] = b->label;
      } else if (const auto* o = std::get_if<HumanOneOfMany>(&s.node)) {
        ++choices;
        // Requires the choice to carry labels, one per name; at() throws when there are fewer
        // labels than names.
        for (std::size_t k = 0; k < o->names.size(); ++k) labels[o->names[k]] = o->labels->at(k);
      } else {
        ADD_FAILURE() << "a group inside " << groups[i].label;
      }
    }
    EXPECT_EQ(bools, groups[i].bools) << groups[i].label;
    EXPECT_EQ(choices, groups[i].choices) << groups[i].label;
  }
  // These names are stored with no label at all, which differs from an empty label.
  for (std::string_view unlabelled : {"Hijack", "BackwardEngineer", "ReverseEngineer"})
    EXPECT_EQ(labels.at(std::string(unlabelled)), std::nullopt) << unlabelled;
  // Labels are compared byte for byte, including the curly quotes and the capitalised initialisms.
  EXPECT_EQ(labels.at("PreferPled"), "Prefer \u2018Pled\u2019");
  EXPECT_EQ(labels.at("USUniversities"), "US Universities");
  EXPECT_EQ(labels.at("RedundantIIRC"), "Redundant IIRC");
  EXPECT_EQ(labels.at("CompaniesProductsAndTrademarks"), "Companies Products And Trademarks");
}

// Numbers run from 1 with only 343 skipped, so the 359 rows end at number 360; names are unique
// and the two maps split 63 to 296.
TEST(CuratedRegistrations, TableShape) {
  const auto rows = curated_registrations();
  ASSERT_EQ(rows.size(), 359u);
  std::size_t document = 0;
  std::uint32_t expected_number = 1;
  Names names;
  for (const RegistrationRow& row : rows) {
    if (expected_number == 343) ++expected_number;  // left out on purpose
    EXPECT_EQ(row.number, expected_number++);
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    if (row.map == RuleMap::Document) ++document;
  }
  EXPECT_EQ(document, 63u);
  EXPECT_EQ(rows.size() - document, 296u);
  // Collected in table order, so this also fixes the order of the three rows built by the
  // vicious_loop_new constructor and the argument each one carries.
  std::vector<std::pair<std::string, std::string>> vicious;
  for (const RegistrationRow& row : rows)
    if (row.built_by == "vicious_loop_new") vicious.emplace_back(row.name, row.argument);
  EXPECT_EQ(vicious, (std::vector<std::pair<std::string, std::string>>{
                         {"ViciousCircle", "mode 0"}, {"ViciousCircleOrCycle", "mode 2"}, {"ViciousCycle", "mode 1"}}));
}

// The built group holds exactly the curated names less those not built yet,
// each switched as the defaults say, with no name offered twice.
TEST(CuratedGroup, Completeness) {
  const Flattened f = curated_switches();
  const Names pending = not_built_yet();
  // Uses the real dictionary, so every family and factory runs as it does in the program.
  LintGroup group = build_curated_group(shared_fst_dictionary());
  Names built;
  // A name is built if it is in any of the three rule maps: whole-document linters, chunk rules or
  // sentence rules.
  for (const auto& e : group.linters()) built.insert(e.first);
  for (const auto& e : group.chunk_rules()) built.insert(e.first);
  for (const auto& e : group.sentence_rules()) built.insert(e.first);
  Names expected;
  for (const auto& [name, on] : f.switches)
    if (!pending.contains(name)) expected.insert(name);
  // Catches a pending list that still names a rule which has been renamed or removed from the
  // curated settings.
  for (const std::string& name : pending) EXPECT_TRUE(f.switches.contains(name)) << name << " is no curated name";
  EXPECT_EQ(built, expected);
  // Each built rule must be on exactly when it is not in default_off.
  for (const std::string& name : built)
    EXPECT_EQ(config_is_enabled(group.config(), name), !default_off.contains(name)) << name;
  EXPECT_FALSE(group.duplicate_names().has_value());
  // The config holds a switch for every curated name, including those whose rules are not built
  // yet, so its size is the full 966.
  EXPECT_EQ(group.config().size(), f.switches.size());
  // Progress report printed to the test output; it does not affect the result.
  std::printf("curated rules built: %zu of %zu\n", built.size(), f.switches.size());
}

// The word rule lands among the chunk rules and the fixed linter among the whole-document linters,
// so each fits one map of the rows below.
BuiltRule make_word_rule(const RuleBuildArgs&) { return std::make_unique<testing::WordRule>(U"a"); }
BuiltRule make_fixed(const RuleBuildArgs&) { return std::make_unique<testing::FixedLinter>(std::vector<Lint>{}); }

TEST(CuratedRegistrations, RowsRegisterInOrderAndSkipMissingRules) {
  // The '#' line is skipped. Row 1 is built "here" and is looked up by its name AnA; row 3 reuses
  // that name on a chunk rule; row 4 has no factory; and row 5's parenthesised "(mode 1)" is split
  // off into the argument.
  const std::vector<RegistrationRow> rows = parse_registrations(
      "# comment\n"
      "1\tAnA\tdocument\there\n"
      "2\tAWhile\tchunk\ta_while_new\n"
      "3\tAnA\tchunk\ta_while_new\n"
      "4\tMissing\tchunk\tmissing_new\n"
      "5\tViciousCycle\tchunk\tvicious_loop_new (mode 1)\n");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].argument, "mode 1");
  EXPECT_EQ(rows[4].built_by, "vicious_loop_new");
  const std::vector<RuleFactoryEntry> factories = {
      {"AnA", make_fixed}, {"a_while_new", make_word_rule}, {"vicious_loop_new", make_word_rule}};
  // The test factories ignore their arguments, so a null dictionary is enough here.
  LintGroup group;
  register_rows(group, rows, factories, nullptr);
  EXPECT_EQ(group.linters().size(), 1u);
  EXPECT_TRUE(group.linters().contains("AnA"));
  // AWhile and ViciousCycle; the second AnA is not among them.
  EXPECT_EQ(group.chunk_rules().size(), 2u);
  EXPECT_FALSE(group.contains("Missing"));
  // The second AnA is refused; the whole-document rule registered first stays.
  EXPECT_EQ(*group.duplicate_names(), std::vector<std::string>{"AnA"});
}

// A document row whose factory makes a chunk rule must stop the program with a message that
// mentions whole-document.
TEST(CuratedRegistrationsDeath, RuleOfTheWrongShapeIsBrokenData) {
  const std::vector<RegistrationRow> rows = parse_registrations("1\tAnA\tdocument\there\n");
  const std::vector<RuleFactoryEntry> factories = {{"AnA", make_word_rule}};
  LintGroup group;
  EXPECT_DEATH(register_rows(group, rows, factories, nullptr), "whole-document");
}

}  // namespace
}  // namespace torvel
