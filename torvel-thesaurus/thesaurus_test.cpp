/*
 * Tests the thesaurus and the word-frequency ranks. Thesauri are built from zstd frames and from
 * plain text, and the tests check how lines are split into heads and synonyms, that a moved list
 * still answers, the error text for each kind of broken input, and samples from the shared
 * embedded list. Frequency ranks are checked against a small text list and the embedded word file.
 */
#include "torvel-thesaurus/thesaurus.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace torvel {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Optional;

// One frame with a checksum, as the zstd tool writes them.
std::string compress(std::string_view text) {
  // The context is freed by ZSTD_freeCCtx when the function returns, whichever path it takes.
  std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
  // With the checksum flag set, the frame ends in a content checksum, which the "checksum" case
  // below corrupts on purpose.
  ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
  // ZSTD_compressBound is the worst-case output size, so a single ZSTD_compress2 call always has
  // room.
  std::string frame(ZSTD_compressBound(text.size()), '\0');
  const std::size_t n = ZSTD_compress2(context.get(), frame.data(), frame.size(), text.data(), text.size());
  // On a compression error this returns an empty string, and from_frame rejects that as lacking a
  // frame header.
  frame.resize(ZSTD_isError(n) ? 0 : n);
  return frame;
}

TEST(Thesaurus, ReadsHeadsAndSynonymsOfEachLine) {
  // The four lines give the heads A-bomb, nuke, lone and x. Each head is the first comma piece of
  // its line and the rest are its synonyms, so "nuke,A-bomb,," gives A-bomb followed by two empty
  // strings.
  auto built = Thesaurus::from_frame(compress("A-bomb,atom bomb,nuke\nnuke,A-bomb,,\nlone\r\nx,y,x,y"));
  ASSERT_TRUE(built.has_value()) << built.error();
  const Thesaurus& t = *built;
  EXPECT_THAT(thesaurus_synonyms(t, "A-bomb"), Optional(ElementsAre("atom bomb", "nuke")));
  EXPECT_THAT(t.synonyms("nuke"), Optional(ElementsAre("A-bomb", "", "")));  // empty pieces kept
  EXPECT_THAT(t.synonyms("lone"), Optional(ElementsAre()));                // carriage return dropped
  EXPECT_THAT(t.synonyms("x"), Optional(ElementsAre("y", "x", "y")));      // repeats kept, last line unended
  EXPECT_EQ(t.synonyms("a-bomb"), std::nullopt);     // case is part of the word
  EXPECT_EQ(t.synonyms("atom bomb"), std::nullopt);  // only ever a synonym
  EXPECT_EQ(t.synonyms("lone\r"), std::nullopt);
  EXPECT_EQ(t.word_count(), 7u);  // A-bomb, atom bomb, nuke, "", lone, x, y
  EXPECT_EQ(t.head_count(), 4u);
}

TEST(Thesaurus, SmallListSurvivesMoves) {
  auto built = Thesaurus::from_text("a,b\nb,a");
  ASSERT_TRUE(built.has_value());
  // Move construction followed by move assignment over a list that already holds "c". The lookups
  // after this show the moved-into object still answers.
  Thesaurus moved = std::move(*built);
  Thesaurus again = Thesaurus::from_text("c").value();
  again = std::move(moved);
  EXPECT_THAT(again.synonyms("a"), Optional(ElementsAre("b")));
  EXPECT_THAT(again.synonyms("b"), Optional(ElementsAre("a")));
}

TEST(Thesaurus, BrokenListsGiveTheirErrors) {
  const std::string good = compress("a,b\nb,a\n");
  std::string corrupt = good;
  // XOR with 0x5A changes the last byte. Because the checksum flag is set, that byte belongs to
  // the frame's trailing checksum, so only the checksum test can catch it.
  corrupt.back() ^= 0x5A;  // in the checksum
  const struct {
    const char* name;
    std::string frame;
    const char* error;
  } cases[] = {
      {"no frame", "plain text, not compressed", "Compressed thesaurus has a ZSTD frame header"},
      {"empty", "", "Compressed thesaurus has a ZSTD frame header"},
      {"cut short", good.substr(0, good.size() - 3), "Compressed thesaurus is a valid ZSTD file"},
      {"checksum", corrupt, "Compressed thesaurus is a valid ZSTD file"},
      {"bytes after the frame", good + "zz", "Compressed thesaurus is a valid ZSTD file"},
      {"not UTF-8", compress("caf\xE9,coffee\n"), "Thesaurus content is valid UTF-8"},
      {"surrogate", compress("\xED\xA0\x80,a\n"), "Thesaurus content is valid UTF-8"},
      {"head twice", compress("a,b\nb,a\na,c\n"), "Only one entry per word in thesaurus"},
  };
  for (const auto& c : cases) {
    // Labels any failure inside this iteration with the case name.
    SCOPED_TRACE(c.name);
    auto built = Thesaurus::from_frame(c.frame);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error(), c.error);
  }
}

TEST(Thesaurus, EmbeddedListAnswersCommonWords) {
  const Thesaurus& t = shared_thesaurus();
  // Two calls return the same address, so one instance is shared rather than rebuilt.
  EXPECT_EQ(&t, &shared_thesaurus());
  EXPECT_GT(t.head_count(), 100000u);
  EXPECT_THAT(t.synonyms("dull"), Optional(Contains("boring")));
  EXPECT_THAT(t.synonyms("good"), Optional(Contains("beneficial")));
  EXPECT_THAT(t.synonyms("big"), Optional(Contains("large")));
  EXPECT_THAT(t.synonyms("say"), Optional(Contains("state")));
  EXPECT_EQ(t.synonyms("Dull"), std::nullopt);
  EXPECT_EQ(t.synonyms("qwzx"), std::nullopt);
  // Our generator writes each head's synonyms distinct, sorted and without
  // the head itself.
  for (const char* word : {"dull", "good", "big", "say", "a la mode", "A-bomb", "happy"}) {
    SCOPED_TRACE(word);
    auto synonyms = t.synonyms(word);
    ASSERT_TRUE(synonyms.has_value());
    EXPECT_FALSE(synonyms->empty());
    // These three checks confirm the generator's promise: sorted order, no adjacent duplicates,
    // and no head listed among its own synonyms.
    EXPECT_TRUE(std::ranges::is_sorted(*synonyms));
    EXPECT_EQ(std::ranges::adjacent_find(*synonyms), synonyms->end());
    EXPECT_THAT(*synonyms, ::testing::Not(Contains(word)));
  }
}

TEST(WordFrequency, RanksFollowTheLinesOfTheList) {
  const auto ranks = word_frequency_ranks_from_text("link\nanchor\r\nlink\nlast");
  EXPECT_EQ(ranks.size(), 3u);
  EXPECT_EQ(ranks.at("link"), 2u);  // the later line wins
  EXPECT_EQ(ranks.at("anchor"), 1u);
  EXPECT_EQ(ranks.at("last"), 3u);
  EXPECT_TRUE(word_frequency_ranks_from_text("").empty());
}

TEST(WordFrequency, EmbeddedList) {
  // Reads the embedded list's source file in binary mode, so a CR would stay in the line and fail
  // the letter check below.
  std::ifstream in(std::string(LUMIRO_TEST_SOURCE_DIR) + "/data/word-frequencies.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::istringstream lines(text.str());
  std::set<std::string> words;
  // Every line must hold 1 to 19 lowercase ASCII letters. The set counts distinct words, so a
  // repeated line would lower the total below 22000.
  for (std::string line; std::getline(lines, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_LE(line.size(), 19u);
    ASSERT_TRUE(std::ranges::all_of(line, [](char c) { return c >= 'a' && c <= 'z'; })) << line;
    words.insert(line);
  }
  EXPECT_EQ(words.size(), 22000u);
  // Lookups ignore case, and "the" being on the first line gives rank 0. A trailing space or an
  // empty word finds nothing and returns no_frequency_rank.
  EXPECT_EQ(word_frequency_rank("the"), 0u);
  EXPECT_EQ(word_frequency_rank("The"), 0u);
  EXPECT_EQ(word_frequency_rank("THE"), 0u);
  EXPECT_LT(word_frequency_rank("good"), word_frequency_rank("excellent"));
  EXPECT_LT(word_frequency_rank("excellent"), no_frequency_rank);
  EXPECT_EQ(word_frequency_rank("qwzx"), no_frequency_rank);
  EXPECT_EQ(word_frequency_rank("the "), no_frequency_rank);
  EXPECT_EQ(word_frequency_rank(""), no_frequency_rank);
}

}  // namespace
}  // namespace torvel
