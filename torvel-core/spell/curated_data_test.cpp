// Properties of our built-in word list and attribute file.
#include <gtest/gtest.h>

#include <set>

#include "embedded/dictionary_data.hpp"
#include "torvel-core/json/value.hpp"
#include "torvel-core/spell/rune/attribute_list.hpp"

namespace torvel {
namespace {

// The lookup result is dereferenced directly, so the named file must be embedded.
std::string_view text(std::string_view name) { return *embedded::dictionary_data(name); }

TEST(CuratedData, AttributeFileDefinesEveryRule) {
  auto readable = read_attribute_file(text("data/affixes.json"));
  ASSERT_TRUE(readable) << readable.error().text();
  int prefixes = 0, replacements = 0;
  std::set<std::string> conditions;
  for (const auto& [flag, e] : readable->affixes) {
    // A bool adds 0 or 1, which counts the prefixes.
    prefixes += e.kind == AffixKind::Prefix;
    replacements += static_cast<int>(e.replacements.size());
    for (const auto& r : e.replacements) conditions.insert(r.condition);
    EXPECT_FALSE(readable->properties.contains(flag)) << "a flag is both an affix and a property";
  }
  // These counts pin the attribute file, so any edit to the file must update them.
  EXPECT_EQ(readable->affixes.size(), 25u);
  EXPECT_EQ(prefixes, 7);
  EXPECT_EQ(readable->properties.size(), 56u);
  EXPECT_EQ(replacements, 52);
  EXPECT_EQ(conditions, (std::set<std::string>{".", "e", "y", "ee", "[^y]", "[^e]", "[^ey]", "[aeiou]y",
                                               "[^aeiou]y", "[^aeiou]", "[^aeiou]e", "[sxzh]", "[^sxzhy]"}));
  // The readable form must also convert into the runtime attribute list.
  EXPECT_TRUE(AttributeList::from_human_readable(std::move(*readable)));
}

TEST(CuratedData, WordListIsWellFormedAndUsesOnlyDefinedFlags) {
  std::string_view list = text("data/words.dict");
  ASSERT_TRUE(list.ends_with('\n'));
  // No carriage returns: the list must use bare newlines.
  EXPECT_EQ(list.find('\r'), std::string_view::npos);
  auto entries = read_word_list(list);
  ASSERT_TRUE(entries);
  auto attributes = read_attribute_file(text("data/affixes.json"));
  ASSERT_TRUE(attributes);

  // The count line is a capacity hint a little above the real number.
  std::size_t count = std::stoul(std::string(list.substr(0, list.find('\n'))));
  EXPECT_GE(count, entries->size());
  EXPECT_LT(count, entries->size() + 100);
  EXPECT_GT(entries->size(), 50000u);
  EXPECT_LT(entries->size(), 60000u);

  std::set<char32_t> undefined;
  for (const auto& e : *entries) {
    EXPECT_FALSE(e.word.empty());
    // Every flag of every word must be defined as either an affix or a property.
    for (char32_t f : e.flags)
      if (!attributes->affixes.contains(f) && !attributes->properties.contains(f)) undefined.insert(f);
  }
  EXPECT_TRUE(undefined.empty()) << undefined.size() << " flags are not defined";
}

TEST(CuratedData, WordListHoldsItsFixedLinesAndSections) {
  std::string_view list = text("data/words.dict");
  // Lines that end in a space match only the start of an entry that goes on past it.
  for (std::string_view line : {"\ncat/~NSgVJ\n", "\nhappy/~J^>pNVU\n", "\nzebrafish/N09gS ", "\nback off/V/\n",
                                "\nAFAIK/ ", "\nAfr\n", "\nNew Zealand/Og\n", "\n#ticktacktoe/Ng "})
    EXPECT_NE(list.find(line), std::string_view::npos) << line;
  auto main = list.find("\n# Main section");
  auto technical = list.find("\n# Technical terms");
  auto added = list.find("\n# Newly added");
  // npos is the largest value, so requiring added to differ from npos, together with the ordering,
  // shows that all three headings are present and in order.
  EXPECT_TRUE(main < technical && technical < added && added != std::string_view::npos);
}

}  // namespace
}  // namespace torvel
