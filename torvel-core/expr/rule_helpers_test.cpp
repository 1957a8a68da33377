/*
 * Tests the rule-construction helpers against small hand-built inputs: `let` lookup, scope names,
 * text pairs and verb-lemma filtering.
 */
#include "torvel-core/expr/rule_helpers.hpp"

#include <gtest/gtest.h>

#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

// Two `let`s share the name "message", so find_let must return the later one's value. A name that
// differs only in case finds nothing.
TEST(RuleHelpers, LaterLetOverridesEarlier) {
  std::vector<LetStatement> statements;
  statements.push_back(let_statement_new("message", std::string("first")));
  statements.push_back(let_statement_new("becomes", std::vector<std::string>{"a", "b"}));
  statements.push_back(let_statement_new("message", std::string("second")));
  const LetValue* message = find_let(statements, "message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(std::get<std::string>(*message), "second");
  EXPECT_EQ(find_let(statements, "Message"), nullptr);
  EXPECT_EQ(std::get<std::vector<std::string>>(*find_let(statements, "becomes")).size(), 2u);
}

TEST(RuleHelpers, ScopeNamesAreExact) {
  EXPECT_EQ(scope_from_name("Chunk"), Scope::Chunk);
  EXPECT_EQ(scope_from_name("Sentence"), Scope::Sentence);
  EXPECT_EQ(scope_from_name("sentence"), std::nullopt);
}

// With `bare` set, both texts come back unchanged. With it clear, each text gets " being"
// appended.
TEST(RuleHelpers, TextPairs) {
  EXPECT_EQ(two_texts_to_chars("tired", "bored", true), (std::pair<std::u32string, std::u32string>{U"tired", U"bored"}));
  EXPECT_EQ(two_texts_to_chars("tired", "bored", false).second, U"bored being");
}

TEST(RuleHelpers, PushIfVerbLemma) {
  using namespace torvel::testing;
  const Lexicon lexicon{{"help", verb_forms(verb_form::LEMMA)},
                        {"go", verb()},
                        {"helped", verb_forms(verb_form::PAST)},
                        {"table", noun()}};
  const auto dictionary = lexicon.dictionary();
  std::vector<CharString> list;
  // Of the five words, only "help" (listed as a lemma) and "Go" pass; "helped" is past only,
  // "table" is a noun and "glorp" is unknown. Kept words stay in input order and keep their
  // original case.
  for (std::u32string_view w : {U"help", U"helped", U"table", U"glorp", U"Go"}) push_if_verb_lemma(*dictionary, w, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].to_utf8(), "help");
  EXPECT_EQ(list[1].to_utf8(), "Go");
}

}  // namespace
}  // namespace torvel
