// Tagging and chunking a 10,000-word text, sentence by sentence as the
// grammar checker does, without the chunker's result cache.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "torvel-brill/tagger.hpp"
#include "torvel-core/document.hpp"
#include "torvel-pos-utils/chunker/np_chunker.hpp"

namespace {

// Ten sentences of mixed length and end punctuation; text_of cycles through them in order, so the
// text repeats every ten sentences.
const char* const kSentences[] = {
    "The committee said on Friday that the new rules would take effect next month.",
    "I want to go to the store, but the roads are still closed after the storm.",
    "They run the show with a small team of volunteers and a very tight budget.",
    "Her latest report, which was published in 2021, describes how cities manage water.",
    "Do you think the software update will fix the problem with the printer?",
    "Most of the students who attended the lecture had already read the book.",
    "He quickly realised that nobody else in the office knew the password.",
    "After dinner we walked along the river and talked about our plans for the summer!",
    "The price of fresh vegetables rose by 12 percent during the first quarter.",
    "She doesn't believe that the results are as reliable as the authors claim.",
};

// Whole sentences are appended until at least `words` words are counted, so the text can run up to
// one sentence past the target. A sentence counts as its spaces plus one: the first has 13 spaces
// and counts 14.
std::string text_of(std::size_t words) {
  std::string text;
  std::size_t count = 0;
  for (std::size_t i = 0; count < words; ++i) {
    std::string s = kSentences[i % std::size(kSentences)];
    text += s;
    // After every seventh sentence (i = 6, 13, 20, …) come two line breaks instead of a space;
    // separators add nothing to the count.
    text += i % 7 == 6 ? "\n\n" : " ";
    for (char c : s) count += c == ' ';
    ++count;
  }
  return text;
}

using Sentence = std::vector<std::string>;

// The token texts of each sentence but spaces and line breaks.
std::vector<Sentence> sentences_of(const std::string& text) {
  // Splitting happens here once, so the timed loops see only ready token texts.
  const torvel::Document doc = torvel::document_from_str(text);
  std::vector<Sentence> sentences;
  torvel::SentenceIter it(doc.tokens);
  // Each sentence from the iterator becomes one vector; the loop ends when next() gives nothing.
  while (auto s = it.next()) {
    Sentence out;
    for (const torvel::Token& t : *s)
      if (!t.is_whitespace()) out.push_back(doc.get_span_content_string(t.span));
    sentences.push_back(std::move(out));
  }
  return sentences;
}

// Text building, splitting and model loading come before the timed loop, so each iteration times
// only tagging and chunking every sentence.
void BM_TagAndChunk10kWords(benchmark::State& state) {
  const std::vector<Sentence> sentences = sentences_of(text_of(10000));
  const auto model = torvel::tagger_model_load();
  // Only the thread chunker's np_chunker is used, through np_chunker_run rather than
  // np_chunk_cached, so no sentence is answered from the result cache and repeats are chunked
  // again.
  const auto chunker = torvel::thread_chunker();
  // The same empty flags vector goes to tag_words for every sentence.
  static const std::vector<bool> no_flags;
  for (auto _ : state) {
    std::size_t inside = 0;
    for (const Sentence& s : sentences) {
      auto tags = torvel::tag_words(*model, s, no_flags);
      auto flags = torvel::np_chunker_run(chunker->np_chunker, s, tags);
      // Summing the flags and passing the sum to DoNotOptimize keeps the chunker's results from
      // being discarded as unused.
      for (bool f : flags) inside += f;
    }
    benchmark::DoNotOptimize(inside);
  }
}
BENCHMARK(BM_TagAndChunk10kWords)->Unit(benchmark::kMillisecond);

// The same sentences tagged without chunking; the gap between this and the benchmark above is the
// chunker's share of the time.
void BM_TagOnly10kWords(benchmark::State& state) {
  const std::vector<Sentence> sentences = sentences_of(text_of(10000));
  const auto model = torvel::tagger_model_load();
  static const std::vector<bool> no_flags;
  for (auto _ : state)
    for (const Sentence& s : sentences) benchmark::DoNotOptimize(torvel::tag_words(*model, s, no_flags));
}
BENCHMARK(BM_TagOnly10kWords)->Unit(benchmark::kMillisecond);

}  // namespace
