/*
 * Tests check np_chunker_outputs against a double-precision reference built straight from the LSTM
 * formulas, on small random models from random_chunker, and then test how texts and tags pick
 * embedding rows, the strict 0.5 threshold and the empty sentence. ChunkCache is tested for
 * recency order, replacement and its default capacity; np_chunk_cached for answering repeats and
 * for never blocking on a held lock. The last group loads the built-in chunker per thread and
 * checks its vocabulary, a known sentence's chunks and stored outputs from the training framework.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "embedded/chunker_data.hpp"
#include "torvel-pos-utils/chunker/np_chunker.hpp"
#include "torvel-pos-utils/chunker/test_model.hpp"

namespace torvel {
namespace {

using Tags = std::vector<std::optional<UPOS>>;

// Vocabulary of eight rows: 0 unused, "<UNK>" and "zebra" share row 1.
const std::string kVocabulary =
    R"({"<UNK>": 1, "The": 2, "the": 3, "dog": 4, "saw": 5, "a": 6, "cat": 7, ".": 6, "zebra": 1})";

// np_chunker_read wants one word-table row per vocabulary entry, so the 9 passed to model_file
// matches kVocabulary's nine keys; a read error becomes an exception so a test fails at once.
NpChunker random_chunker(std::uint32_t seed) {
  auto chunker = np_chunker_read(kVocabulary, test::pack(test::model_file(9, seed)));
  if (!chunker) throw std::runtime_error(chunker.error());
  return std::move(*chunker);
}

// The network in double precision, gate by gate from the formulas, with its
// own reading of the word and tag rows.
std::vector<double> reference(const NpChunker& c, const std::vector<std::string>& texts, const Tags& tags) {
  // The widths 6 and 8 and the hidden size 14 are written out here, not taken from the library's
  // constants, so a mismatch in how np_chunker_outputs lays out rows shows up as a failed
  // comparison.
  const NpModel& m = c.model;
  const std::size_t n = texts.size(), H = 14;
  std::vector<std::vector<double>> xs;
  for (std::size_t t = 0; t < n; ++t) {
    std::size_t w = c.vocabulary.contains(texts[t]) ? c.vocabulary.at(texts[t]) : 1;
    // Its own copy of the tag rule: tag value i reads row i + 2, a missing tag reads row 1, and
    // row 0 is never read.
    static const std::size_t tag_row[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    std::size_t u = tags[t] ? tag_row[static_cast<std::size_t>(*tags[t])] : 1;
    std::vector<double> x;
    for (std::size_t i = 0; i < 6; ++i) x.push_back(m.embedding_words.values[w * 6 + i]);
    for (std::size_t i = 0; i < 8; ++i) x.push_back(m.embedding_upos.values[u * 8 + i]);
    xs.push_back(x);
  }
  // Row vector times a row-major rows × cols matrix, as a plain double loop.
  auto times = [&](const std::vector<double>& row, const Matrix& w) {
    std::vector<double> out(w.cols, 0.0);
    for (std::size_t j = 0; j < w.cols; ++j)
      for (std::size_t i = 0; i < w.rows; ++i) out[j] += row[i] * w.values[i * w.cols + j];
    return out;
  };
  // A gate's pre-activation is x·input_transform + h·hidden_transform, with no bias term.
  auto gate = [&](const GateWeights& g, const std::vector<double>& x, const std::vector<double>& h) {
    auto a = times(x, g.input_transform), b = times(h, g.hidden_transform);
    for (std::size_t j = 0; j < H; ++j) a[j] += b[j];
    return a;
  };
  auto sig = [](double v) { return 1.0 / (1.0 + std::exp(-v)); };
  // The reverse pass walks from the last token but stores each state at its token's position, so
  // hf[t] and hr[t] line up for the output layer.
  auto run = [&](const LstmWeights& d, bool reverse) {
    std::vector<std::vector<double>> hs(n);
    std::vector<double> h(H, 0.0), cell(H, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t t = reverse ? n - 1 - k : k;
      auto f = gate(d.forget_gate, xs[t], h), i = gate(d.input_gate, xs[t], h);
      auto o = gate(d.output_gate, xs[t], h), g = gate(d.cell_gate, xs[t], h);
      for (std::size_t j = 0; j < H; ++j) {
        cell[j] = sig(f[j]) * cell[j] + sig(i[j]) * std::tanh(g[j]);
        h[j] = sig(o[j]) * std::tanh(cell[j]);
      }
      hs[t] = h;
    }
    return hs;
  };
  auto hf = run(m.lstm.forward, false), hr = run(m.lstm.reverse, true);
  std::vector<double> ys;
  // The output adds the bias, the forward state against the first H output weights and the reverse
  // state against the next H.
  for (std::size_t t = 0; t < n; ++t) {
    double y = m.linear_bias;
    for (std::size_t j = 0; j < H; ++j) y += hf[t][j] * m.linear_out.values[j] + hr[t][j] * m.linear_out.values[H + j];
    ys.push_back(y);
  }
  return ys;
}

// Three seeds and the prefixes of 1, 2 and 10 tokens; the 1e-5 tolerance leaves room for the
// single-precision exp approximation. "and" and "Dog" are not in the vocabulary, and "zebra" has
// no tag.
TEST(NpChunkerRun, AgreesWithADoublePrecisionReference) {
  const std::vector<std::string> texts = {"The", "dog", "saw", "the", "zebra", "and", "a", "cat", ".", "Dog"};
  const Tags tags = {UPOS::DET, UPOS::NOUN, UPOS::VERB, UPOS::DET, std::nullopt,
                     UPOS::CCONJ, UPOS::DET, UPOS::NOUN, UPOS::PUNCT, UPOS::PROPN};
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    NpChunker chunker = random_chunker(seed);
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, texts.size()}) {
      std::vector<std::string> t(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(n));
      Tags g(tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(n));
      auto got = np_chunker_outputs(chunker, t, g);
      auto want = reference(chunker, t, g);
      ASSERT_EQ(got.size(), n);
      for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "seed " << seed << " n " << n << " at " << i;
    }
  }
}

// Equal outputs imply equal input rows, and different outputs show the rows differ.
TEST(NpChunkerRun, RowsComeFromExactTextsAndTags) {
  NpChunker chunker = random_chunker(4);
  auto out = [&](std::vector<std::string> texts, Tags tags) { return np_chunker_outputs(chunker, texts, tags); };
  // Absent texts share the row of "<UNK>"; case is kept.
  EXPECT_EQ(out({"qwerty"}, {UPOS::NOUN}), out({"<UNK>"}, {UPOS::NOUN}));
  // "zebra" is a real vocabulary entry, but its index is 1, the same as "<UNK>".
  EXPECT_EQ(out({"zebra"}, {UPOS::NOUN}), out({"<UNK>"}, {UPOS::NOUN}));
  // Lookup is case-sensitive: "The" is row 2, "the" row 3.
  EXPECT_NE(out({"The"}, {UPOS::DET}), out({"the"}, {UPOS::DET}));
  // No tag reads row 1, while ADJ reads its value plus 2, so the outputs differ.
  EXPECT_NE(out({"dog"}, {std::nullopt}), out({"dog"}, {UPOS::ADJ}));
}

// With every output weight zero, each token's output equals the bias exactly, so the bias alone
// decides the flags.
TEST(NpChunkerRun, ThresholdIsStrict) {
  NpChunker chunker = random_chunker(5);
  // With a zero output layer the output is the bias alone.
  std::fill(chunker.model.linear_out.values.begin(), chunker.model.linear_out.values.end(), 0.0f);
  const std::vector<std::string> texts = {"a", "cat"};
  const Tags tags = {UPOS::DET, UPOS::NOUN};
  // Exactly 0.5 fails the strict > 0.5 test.
  chunker.model.linear_bias = 0.5f;
  EXPECT_EQ(np_chunker_run(chunker, texts, tags), std::vector<bool>({false, false}));
  // The smallest float above 0.5 already passes.
  chunker.model.linear_bias = std::nextafter(0.5f, 1.0f);
  EXPECT_EQ(np_chunker_run(chunker, texts, tags), std::vector<bool>({true, true}));
  // Any comparison with NaN is false, so a NaN output is never inside.
  chunker.model.linear_bias = NAN;
  EXPECT_EQ(np_chunker_run(chunker, texts, tags), std::vector<bool>({false, false}));
}

// No tokens means no work and no flags; the model is never run.
TEST(NpChunkerRun, EmptySentence) {
  NpChunker chunker = random_chunker(6);
  EXPECT_TRUE(np_chunker_run(chunker, {}, {}).empty());
}

// A one-word key, tagged NOUN unless other tags are given.
ChunkCacheKey key(std::string text, Tags tags = {UPOS::NOUN}) { return ChunkCacheKey{{std::move(text)}, std::move(tags)}; }

// Capacity 2: after a, b and a hit on a, the order is a, b, so putting c evicts b.
TEST(ChunkCache, EvictsTheLeastRecentlyUsed) {
  ChunkCache cache(2);
  cache.put(key("a"), {true});
  cache.put(key("b"), {false});
  EXPECT_EQ(cache.get(key("a")), std::vector<bool>({true}));  // a hit is a use: b is now the oldest
  cache.put(key("c"), {true});
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_FALSE(cache.get(key("b")));
  EXPECT_TRUE(cache.get(key("a")));
  EXPECT_TRUE(cache.get(key("c")));
  // Putting an existing key replaces its flags and renews it without evicting, so the size stays
  // 2.
  cache.put(key("a"), {false});  // an equal key takes the new flags
  EXPECT_EQ(cache.get(key("a")), std::vector<bool>({false}));
  EXPECT_EQ(cache.size(), 2u);
  // The same words with other tags, or none, are other keys.
  EXPECT_FALSE(cache.get(key("a", {UPOS::VERB})));
  EXPECT_FALSE(cache.get(key("a", {std::nullopt})));
}

// Default capacity is 10000: the 10001st put evicts only "0", the oldest. "1" is odd, so false;
// "10000" is even, so true.
TEST(ChunkCache, HoldsItsFullCapacity) {
  ChunkCache cache;
  for (int i = 0; i < 10001; ++i) cache.put(key(std::to_string(i)), {i % 2 == 0});
  EXPECT_EQ(cache.size(), 10000u);
  EXPECT_FALSE(cache.get(key("0")));
  EXPECT_EQ(cache.get(key("1")), std::vector<bool>({false}));
  EXPECT_EQ(cache.get(key("10000")), std::vector<bool>({true}));
}

TEST(NpChunkCached, AnswersRepeatsFromTheCache) {
  ThreadChunker thread;
  thread.np_chunker = random_chunker(7);
  const std::vector<std::string> texts = {"The", "dog", "saw", "a", "cat", "."};
  const Tags tags = {UPOS::DET, UPOS::NOUN, UPOS::VERB, UPOS::DET, UPOS::NOUN, UPOS::PUNCT};
  const auto first = np_chunk_cached(thread, texts, tags);
  EXPECT_EQ(first, np_chunker_run(thread.np_chunker, texts, tags));
  // Flip every output; a cached key still gives the first answer, a new key the new one.
  for (float& v : thread.np_chunker.model.linear_out.values) v = -v;
  thread.np_chunker.model.linear_bias = 1.0f - thread.np_chunker.model.linear_bias;
  // The unchanged key still returns the flags stored before the flip.
  EXPECT_EQ(np_chunk_cached(thread, texts, tags), first);
  const Tags other = {UPOS::DET, UPOS::NOUN, UPOS::VERB, UPOS::DET, UPOS::NOUN, std::nullopt};
  // A different tag makes a new key, which is computed with the flipped model.
  EXPECT_EQ(np_chunk_cached(thread, texts, other), np_chunker_run(thread.np_chunker, texts, other));
  EXPECT_TRUE(np_chunk_cached(thread, {}, {}).empty());
  // Three entries: the first key, the key with other tags, and the empty sentence.
  EXPECT_EQ(thread.result_cache.size(), 3u);  // the empty sentence is cached too
}

TEST(NpChunkCached, NeverWaitsForTheLock) {
  ThreadChunker thread;
  thread.np_chunker = random_chunker(8);
  const std::vector<std::string> texts = {"a", "cat"};
  const Tags tags = {UPOS::DET, UPOS::NOUN};
  std::vector<bool> got;
  {
    // The lock is held until the other thread has joined. Both try_locks fail, so it computes and
    // stores nothing. A waiting lock would never return and the join would hang.
    std::lock_guard held(thread.lock);
    std::thread other([&] { got = np_chunk_cached(thread, texts, tags); });
    other.join();
  }
  EXPECT_EQ(got, np_chunker_run(thread.np_chunker, texts, tags));
  EXPECT_EQ(thread.result_cache.size(), 0u);  // nothing stored while the lock was held
}

// The chunker is thread_local: one pointer per thread, new on another thread.
TEST(ThreadChunkerBuiltIn, OnePerThread) {
  auto mine = thread_chunker();
  EXPECT_EQ(mine, thread_chunker());
  std::shared_ptr<ThreadChunker> theirs;
  std::thread([&] { theirs = thread_chunker(); }).join();
  EXPECT_NE(mine, theirs);
}

TEST(ChunkerDataBuiltIn, VocabularyProperties) {
  const auto& chunker = thread_chunker()->np_chunker;
  const auto& vocabulary = chunker.vocabulary;
  EXPECT_EQ(vocabulary.at("<UNK>"), 1u);
  std::size_t largest = 0, at_one = 0;
  for (const auto& [text, index] : vocabulary) {
    EXPECT_NE(index, 0u) << "row 0 is never used";
    largest = std::max(largest, index);
    at_one += index == 1;
  }
  // Together with no index 0 and two entries at 1, the largest index plus one equalling the count
  // means the indexes fill 1 to size - 1.
  EXPECT_EQ(largest + 1, vocabulary.size());
  EXPECT_EQ(at_one, 2u);  // "<UNK>" and one ordinary word
  // The word table has exactly one row per vocabulary entry, as np_chunker_read requires.
  EXPECT_EQ(chunker.model.embedding_words.rows, vocabulary.size());
  EXPECT_NE(vocabulary.at("The"), vocabulary.at("the"));
  EXPECT_TRUE(vocabulary.contains("."));
}

TEST(ChunkerDataBuiltIn, NounPhrasesOfTheFoxSentence) {
  const std::vector<std::string> texts = {"The", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog", "."};
  const Tags tags = {UPOS::DET, UPOS::ADJ, UPOS::ADJ, UPOS::NOUN, UPOS::VERB,
                     UPOS::ADP, UPOS::DET, UPOS::ADJ, UPOS::NOUN, UPOS::PUNCT};
  const auto& chunker = thread_chunker()->np_chunker;
  EXPECT_EQ(np_chunker_run(chunker, texts, tags),
            std::vector<bool>({true, true, true, true, false, false, true, true, true, false}));
  // With every tag missing the model still gives one flag per token; only the count is checked.
  const Tags none(texts.size());
  auto bare = np_chunker_run(chunker, texts, none);
  EXPECT_EQ(bare.size(), texts.size());
}

// Held-out sentences with the outputs the training framework computed for them.
TEST(ChunkerDataBuiltIn, MatchesTheTrainingFramework) {
  // The path is relative to the working directory the tests run in.
  std::ifstream in("chunker/testdata/parity.json");
  ASSERT_TRUE(in);
  nlohmann::json cases = nlohmann::json::parse(in);
  ASSERT_FALSE(cases.empty());
  const auto& chunker = thread_chunker()->np_chunker;
  for (const auto& c : cases) {
    std::vector<std::string> texts = c["texts"];
    Tags tags;
    for (const auto& t : c["tags"]) {
      // A null tag stays a missing tag, read from row 1.
      if (t.is_null()) {
        tags.emplace_back();
        continue;
      }
      // A name's position in this list is taken as its UPOS value, so the list must follow the
      // enum's order.
      static const char* names[] = {"ADJ", "ADP", "ADV", "AUX", "CCONJ", "DET", "INTJ", "NOUN",
                                    "NUM", "PART", "PRON", "PROPN", "PUNCT", "SCONJ", "SYM", "VERB"};
      auto it = std::find(std::begin(names), std::end(names), t.get<std::string>());
      ASSERT_NE(it, std::end(names));
      tags.push_back(static_cast<UPOS>(it - std::begin(names)));
    }
    std::vector<double> want = c["outputs"];
    auto got = np_chunker_outputs(chunker, texts, tags);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "token " << i;
  }
}

}  // namespace
}  // namespace torvel
