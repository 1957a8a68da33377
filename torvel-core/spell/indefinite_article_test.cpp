/*
 * Table tests for indefinite_article_for. Each row lists words that must all get one article,
 * grouped by the rule that decides them. A second table checks "herb" words per dialect. Words are
 * given as UTF-8 and decoded, and the dialect defaults to American.
 */
#include "torvel-core/spell/indefinite_article.hpp"

#include <gtest/gtest.h>

namespace torvel {
namespace {

constexpr auto an = IndefiniteArticle::An;
constexpr auto a = IndefiniteArticle::A;
constexpr auto either = IndefiniteArticle::Either;
constexpr DialectFlags american{dialect::AMERICAN};

IndefiniteArticle article(std::string_view word, DialectFlags dialect = american) {
  return indefinite_article_for(decode_utf8(word), dialect);
}

// Pairs such as "uni"/"uninstall", "hone"/"honest" and "one"/"oncer" pin the order of the prefix
// checks; "SQLite" and "HTMLElement" pin the run cutting that happens before the initialism test.
TEST(IndefiniteArticle, Cascade) {
  const struct {
    IndefiniteArticle expected;
    std::initializer_list<const char*> words;
  } rows[] = {
      {either, {"URL", "SQL", "LED", "ubiquitous"}},
      {a, {"Url", "url", "urls", "Led"}},
      // h
      {an, {"hour", "hours", "heir", "heirloom", "honest", "honor", "Hour"}},
      {a, {"hotel", "history", "hone", "house"}},
      // u
      {a, {"unicorn", "university", "uni", "user", "useful", "usual", "usury", "urn", "urine", "utensil",
           "ukulele", "uwu", "ur", "ut"}},
      {an, {"uninstall", "unimportant", "unusual", "unable", "uncle", "un", "usher", "us", "urban",
            "urgent", "utter", "umbrella", "udder", "Unable"}},
      // e
      {a, {"euro", "European", "eulogy", "eucalyptus", "eugenics", "euphoria"}},
      {an, {"Euler", "eunuch", "egg"}},
      // o
      {a, {"one", "once", "onerous", "One"}},
      {an, {"only", "onion", "oncer", "oven"}},
      // m, n, r, x, s
      {an, {"mp3", "MP4", "npm", "nvidia", "ngram", "rzeczpospolita", "xbox", "x-ray", "X-ray", "x's", "xoxo",
            "sos", "x.org"}},
      {a, {"mpeg", "mp", "nap", "npms", "rat", "xylophone", "soss", "McDonald"}},
      // all capitals: pronounceable words, then letter by letter
      {a, {"NASA", "NATO", "FAQ", "UFO", "U.S.", "USB", "YAML", "NASA's", "3D"}},
      {an, {"FBI", "HTML", "MBA", "SQLite", "NAVCO", "HTMLElement", "LGBT", "X11"}},
      // a leading run of one case before a capital
      {an, {"iPhone", "eBay", "iOS"}},
      {a, {"uBlock"}},
      // one char
      {an, {"a", "S", "F", "x", "e", "h"}},
      {a, {"U", "y", "u", "b", "8"}},
      // digits and other letters go by the first char
      {a, {"80s", "8th", "ñandú", "ångström", "élan"}},
      {an, {"apple", "idea"}},
  };
  for (const auto& row : rows) {
    for (const char* word : row.words) {
      // One row holds many words, so the trace names the one that failed.
      SCOPED_TRACE(word);
      EXPECT_EQ(article(word), row.expected);
    }
  }
  // The empty word gets None rather than an article.
  EXPECT_EQ(indefinite_article_for(U"", american), IndefiniteArticle::None);
}

TEST(IndefiniteArticle, HerbDependsOnTheDialect) {
  const struct {
    std::uint8_t dialect;
    IndefiniteArticle expected;
  } rows[] = {
      {dialect::AMERICAN, an},  {dialect::CANADIAN, an}, {dialect::AUSTRALIAN, a},
      {dialect::BRITISH, a},    {dialect::INDIAN, a},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.dialect));
    // Capitalised "Herbs" shows that the dialect rule applies after lowering.
    for (const char* word : {"herb", "herbal", "Herbs"}) {
      EXPECT_EQ(article(word, DialectFlags{row.dialect}), row.expected) << word;
    }
    // "heir" takes "an" and "her" takes "a" in every dialect, so only the "herb" prefix depends on
    // it.
    EXPECT_EQ(article("heir", DialectFlags{row.dialect}), an);
    EXPECT_EQ(article("her", DialectFlags{row.dialect}), a);
  }
}

}  // namespace
}  // namespace torvel
