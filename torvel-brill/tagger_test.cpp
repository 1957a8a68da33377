/*
 * Tests the tagger's pieces and the path through them. freq_dict_lookup gives each text its base
 * tag after lower-casing. patch_criteria_holds tests one criterion at one position. tag_words
 * takes the base tags and then applies each patch in order across the sentence. Tags are optional,
 * so an unknown word stays untagged and no patch changes it. The last tests run the built-in model
 * on short sentences split at spaces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "torvel-brill/tagger.hpp"

namespace torvel {
namespace {

// An empty noun-phrase flag vector, shared by the tests that give no flags; with no flags,
// NounPhraseAt never holds.
const std::vector<bool> kNoFlags;

// Turns a braced list into a vector<Tag>, so that {} or std::nullopt can sit among UPOS values in
// expected results.
std::vector<Tag> tags_of(std::initializer_list<Tag> tags) { return tags; }

// The text is lower-cased in full, non-ASCII letters included, before an exact key match. Only
// lower-case keys can therefore ever be found.
TEST(FreqDictLookup, LowerCasesTheWholeText) {
  FreqDict dict;
  dict.mapping = {{"i", UPOS::PRON}, {"straße", UPOS::NOUN}, {"\u03c3\u03bf\u03c6\u03bf\u03c2", UPOS::ADJ}, {"The", UPOS::DET}};
  EXPECT_EQ(freq_dict_lookup(dict, "I"), UPOS::PRON);
  EXPECT_EQ(freq_dict_lookup(dict, "STRASSE"), std::nullopt);  // lower-casing never turns ss into ß
  EXPECT_EQ(freq_dict_lookup(dict, "Straße"), UPOS::NOUN);
  EXPECT_EQ(freq_dict_lookup(dict, "\u03a3\u039f\u03a6\u039f\u03a3"), UPOS::ADJ);  // the last sigma takes its final form
  EXPECT_EQ(freq_dict_lookup(dict, "The"), std::nullopt);  // keys with capitals are never found
  EXPECT_EQ(freq_dict_lookup(dict, ""), std::nullopt);
}

// One criterion at one position of a small sentence.
struct HoldsCase {
  const char* name;
  PatchCriteria criteria;
  std::vector<std::string> texts;
  std::vector<Tag> tags;
  // Noun-phrase flags by position; an empty vector means the flags are unknown, and every
  // NounPhraseAt criterion then fails.
  std::vector<bool> flags;
  std::size_t pos;
  bool want;
};

// The usual anchor is position 1 of the sentence a b c, tagged DET NOUN VERB. An offset that
// leaves the sentence makes the criterion fail; it does not clamp. AnyWordIsTaggedWith{k} covers p
// to p+k-1 when k > 0, covers p+k to p-1 when k < 0, and covers nothing when k is 0. For example,
// at p = 1 with k = -2 the window reaches -1, so the criterion fails even though position 0 is
// DET.
TEST(PatchCriteriaHolds, OffsetsWindowsAndPrefixes) {
  const std::vector<std::string> s3 = {"a", "b", "c"};
  const auto dnv = tags_of({UPOS::DET, UPOS::NOUN, UPOS::VERB});
  const HoldsCase cases[] = {
      {"tagged at offset", {WordIsTaggedWith{-1, UPOS::DET}}, s3, dnv, {}, 1, true},
      {"tagged at offset, other tag", {WordIsTaggedWith{1, UPOS::NOUN}}, s3, dnv, {}, 1, false},
      {"tagged before the start", {WordIsTaggedWith{-2, UPOS::DET}}, s3, dnv, {}, 1, false},
      {"tagged past the end", {WordIsTaggedWith{2, UPOS::VERB}}, s3, dnv, {}, 1, false},
      {"tagged offset 0 is the current tag", {WordIsTaggedWith{0, UPOS::NOUN}}, s3, dnv, {}, 1, true},
      {"untagged token matches no tag", {WordIsTaggedWith{1, UPOS::NOUN}}, s3, tags_of({UPOS::DET, UPOS::NOUN, {}}), {}, 1, false},
      // Forward windows hold the current token and stop before p + k.
      {"window 2 holds the current token", {AnyWordIsTaggedWith{2, UPOS::NOUN}}, s3, dnv, {}, 1, true},
      {"window 2 stops before p + 2", {AnyWordIsTaggedWith{2, UPOS::VERB}}, s3, dnv, {}, 0, false},
      {"window 2 reaches p + 1", {AnyWordIsTaggedWith{2, UPOS::NOUN}}, s3, dnv, {}, 0, true},
      {"window 2 at the last position sees it alone", {AnyWordIsTaggedWith{2, UPOS::VERB}}, s3, dnv, {}, 2, true},
      {"window 0 is empty", {AnyWordIsTaggedWith{0, UPOS::NOUN}}, s3, dnv, {}, 1, false},
      // Backward windows leave the current token out, and are not clipped at the start.
      {"window -2 holds p - 2", {AnyWordIsTaggedWith{-2, UPOS::DET}}, s3, dnv, {}, 2, true},
      {"window -2 leaves the current token out", {AnyWordIsTaggedWith{-2, UPOS::VERB}}, s3, dnv, {}, 2, false},
      {"window -2 before the start at 1", {AnyWordIsTaggedWith{-2, UPOS::DET}}, s3, dnv, {}, 1, false},
      {"window -1 at 1", {AnyWordIsTaggedWith{-1, UPOS::DET}}, s3, dnv, {}, 1, true},
      {"sandwich", {SandwichTaggedWith{UPOS::DET, UPOS::VERB}}, s3, dnv, {}, 1, true},
      {"sandwich wrong side", {SandwichTaggedWith{UPOS::VERB, UPOS::DET}}, s3, dnv, {}, 1, false},
      {"sandwich at the first", {SandwichTaggedWith{UPOS::VERB, UPOS::NOUN}}, s3, tags_of({UPOS::NOUN, UPOS::NOUN, UPOS::VERB}), {}, 0, false},
      {"sandwich at the last", {SandwichTaggedWith{UPOS::NOUN, UPOS::DET}}, s3, dnv, {}, 2, false},
      {"word at -1 at position 0", {WordIs{-1, "a"}}, s3, dnv, {}, 0, false},
      {"word past the end", {WordIs{3, "a"}}, s3, dnv, {}, 0, false},
      // WordIs compares only the shorter length: a prefix either way, ASCII case folded.
      {"word equal", {WordIs{0, "to"}}, {"to"}, {UPOS::PART}, {}, 0, true},
      {"word other case", {WordIs{0, "to"}}, {"To"}, {UPOS::PART}, {}, 0, true},
      {"word is a prefix of the text", {WordIs{0, "to"}}, {"tomorrow"}, {UPOS::NOUN}, {}, 0, true},
      {"text is a prefix of the word", {WordIs{0, "to"}}, {"t"}, {UPOS::NOUN}, {}, 0, true},
      {"US holds for use", {WordIs{0, "US"}}, {"use"}, {UPOS::VERB}, {}, 0, true},
      {"US holds for Us", {WordIs{0, "US"}}, {"Us"}, {UPOS::PRON}, {}, 0, true},
      {"US holds for user", {WordIs{0, "US"}}, {"user"}, {UPOS::NOUN}, {}, 0, true},
      {"US fails for bus", {WordIs{0, "US"}}, {"bus"}, {UPOS::NOUN}, {}, 0, false},
      {"only ASCII letters fold", {WordIs{0, "émile"}}, {"Émile"}, {UPOS::PROPN}, {}, 0, false},
      {"non-ASCII identical", {WordIs{0, "émile"}}, {"émiles"}, {UPOS::PROPN}, {}, 0, true},
      {"flags unknown", {NounPhraseAt{false, 0}}, s3, dnv, {}, 1, false},
      {"flag at offset", {NounPhraseAt{true, -1}}, s3, dnv, {true, false, false}, 1, true},
      {"flag differs", {NounPhraseAt{true, 0}}, s3, dnv, {true, false, false}, 1, false},
      {"flag past the end", {NounPhraseAt{false, 2}}, s3, dnv, {true, false, false}, 1, false},
      {"both halves", {combine({WordIs{0, "b"}}, {WordIsTaggedWith{1, UPOS::VERB}})}, s3, dnv, {}, 1, true},
      {"first half fails", {combine({WordIs{0, "x"}}, {WordIsTaggedWith{1, UPOS::VERB}})}, s3, dnv, {}, 1, false},
      {"second half fails", {combine({WordIs{0, "b"}}, {WordIsTaggedWith{1, UPOS::DET}})}, s3, dnv, {}, 1, false},
      {"nested",
       {combine({WordIs{1, "c"}}, {combine({WordIsTaggedWith{1, UPOS::VERB}}, {WordIsTaggedWith{-1, UPOS::DET}})})},
       s3, dnv, {}, 1, true},
  };
  // Sandwich fails at either end of the sentence, because one neighbour is missing. WordIs matches
  // over the shorter length, so "US" matches "use" but not "bus". combine joins two criteria; the
  // nested case holds at position 1 because "c" sits at 2, VERB sits at 2 and DET sits at 0.
  for (const HoldsCase& c : cases)
    EXPECT_EQ(patch_criteria_holds(c.criteria, c.texts, c.tags, c.flags, c.pos), c.want) << c.name;
}

// An empty sentence gives an empty result, even with a model that has no entries and no patches.
TEST(TagWords, EmptySentence) {
  TaggerModel model;
  EXPECT_TRUE(tag_words(model, {}, kNoFlags).empty());
}

// Patch one turns NOUN into VERB after a NOUN; patch two turns VERB into ADJ between two NOUNs.
// Traced: position 1 becomes VERB because 0 is NOUN; position 2 then sees VERB before it and stays
// NOUN; patch two then turns position 1 into ADJ. "N" finds the "n" entry through lower-casing.
TEST(TagWords, ChangesAreSeenAtOnceByTheSameAndLaterPatches) {
  TaggerModel model;
  model.base.mapping = {{"n", UPOS::NOUN}};
  model.patches.push_back({UPOS::NOUN, UPOS::VERB, {WordIsTaggedWith{-1, UPOS::NOUN}}});
  model.patches.push_back({UPOS::VERB, UPOS::ADJ, {SandwichTaggedWith{UPOS::NOUN, UPOS::NOUN}}});
  std::vector<std::string> texts = {"n", "n", "N", "x"};
  // The third n sees the second already patched to VERB; x has no tag and is never patched.
  EXPECT_EQ(tag_words(model, texts, kNoFlags), tags_of({UPOS::NOUN, UPOS::ADJ, UPOS::NOUN, {}}));
}

// 150 identical nouns under the after-a-NOUN rule must give NOUN, VERB, NOUN and so on. Each
// change is visible at the next position, so position 2 sees VERB and keeps NOUN. The size check
// catches any position being skipped in a long sentence.
TEST(TagWords, LongSentencesAlternateAcrossEveryPosition) {
  TaggerModel model;
  model.base.mapping = {{"n", UPOS::NOUN}};
  model.patches.push_back({UPOS::NOUN, UPOS::VERB, {WordIsTaggedWith{-1, UPOS::NOUN}}});
  std::vector<std::string> texts(150, "n");
  const auto tags = tag_words(model, texts, kNoFlags);
  ASSERT_EQ(tags.size(), texts.size());
  for (std::size_t p = 0; p < tags.size(); ++p) EXPECT_EQ(tags[p], p % 2 ? UPOS::VERB : UPOS::NOUN) << p;
}

// With an empty base the single token is untagged. The window covers it, but the patch's from tag
// of NOUN cannot match an absent tag.
TEST(TagWords, UntaggedPositionsAreNeverPatched) {
  TaggerModel model;
  model.patches.push_back({UPOS::NOUN, UPOS::VERB, {AnyWordIsTaggedWith{2, UPOS::NOUN}}});
  std::vector<std::string> texts = {"unknown"};
  EXPECT_EQ(tag_words(model, texts, kNoFlags), tags_of({std::nullopt}));
}

TEST(TagWords, EachPatchRunsOnce) {
  TaggerModel model;
  model.base.mapping = {{"a", UPOS::NOUN}, {"b", UPOS::VERB}};
  // Rightmost first would cascade; left to right it fires at position 0 only.
  model.patches.push_back({UPOS::NOUN, UPOS::VERB, {WordIsTaggedWith{1, UPOS::VERB}}});
  std::vector<std::string> texts = {"a", "a", "b"};
  // Traced left to right: position 0 sees NOUN at 1 and stays NOUN; position 1 sees VERB at 2 and
  // becomes VERB. The patch is not run again, so position 0 keeps NOUN.
  EXPECT_EQ(tag_words(model, texts, kNoFlags), tags_of({UPOS::NOUN, UPOS::VERB, UPOS::VERB}));
}

// Splits on single spaces only and drops the empty pieces left by runs of spaces, so the sentences
// below set punctuation apart by hand to make each mark its own token.
std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ' ') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The same word takes different tags by context: in the first sentence the first "to" must come
// out PART and the second ADP. The sentences also check "run" as VERB after a pronoun and "that"
// as SCONJ before a clause.
TEST(TagWordsBuiltIn, ExampleSentences) {
  auto model = tagger_model_load();
  struct Case {
    const char* text;
    std::vector<Tag> want;
  } cases[] = {
      {"I want to go to the store .",
       {UPOS::PRON, UPOS::VERB, UPOS::PART, UPOS::VERB, UPOS::ADP, UPOS::DET, UPOS::NOUN, UPOS::PUNCT}},
      {"They run the show .", {UPOS::PRON, UPOS::VERB, UPOS::DET, UPOS::NOUN, UPOS::PUNCT}},
      {"I think that he left .", {UPOS::PRON, UPOS::VERB, UPOS::SCONJ, UPOS::PRON, UPOS::VERB, UPOS::PUNCT}},
  };
  for (const Case& c : cases) EXPECT_EQ(tag_words(*model, split(c.text), kNoFlags), c.want) << c.text;
}

// Each separated comma and stop keeps its own position, so the tags after them stay aligned with
// their words.
TEST(TagWordsBuiltIn, PunctuationHoldsPositions) {
  auto tags = tag_words(*tagger_model_load(), split("Well , I can ."), kNoFlags);
  ASSERT_EQ(tags.size(), 5u);
  EXPECT_EQ(tags[1], UPOS::PUNCT);
  EXPECT_EQ(tags[2], UPOS::PRON);
  EXPECT_EQ(tags[3], UPOS::AUX);
  EXPECT_EQ(tags[4], UPOS::PUNCT);
}

}  // namespace
}  // namespace torvel
