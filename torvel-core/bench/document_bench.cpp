// Lexing and building documents of English text, 1 MB and 10 MB: the
// throughput should stay the same (linear growth).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "torvel-core/document.hpp"
#include "torvel-core/lexing/lexer.hpp"

namespace {

// Plain English prose with the things the lexer and builder look for:
// numbers, ordinals, initialisms, quotes, ellipses, abbreviations, links
// and addresses, paragraph breaks.
std::string english(std::size_t bytes) {
  // Common words plus contractions, a hyphenated word and accented words, so the text is not all
  // ASCII.
  static const char* const words[] = {
      "the", "of", "and", "to", "a", "in", "is", "it", "you", "that", "he", "was", "for", "on",
      "are", "with", "as", "they", "be", "at", "one", "have", "this", "from", "or", "had", "by",
      "word", "but", "what", "some", "we", "can", "out", "other", "were", "all", "there", "when",
      "up", "use", "your", "how", "said", "an", "each", "she", "which", "do", "their", "time",
      "if", "will", "way", "about", "many", "then", "them", "would", "write", "like", "so",
      "these", "her", "long", "make", "thing", "see", "him", "two", "has", "look", "more", "day",
      "could", "go", "come", "did", "number", "sound", "no", "most", "people", "my", "over",
      "know", "water", "than", "call", "first", "who", "may", "down", "side", "been", "now",
      "find", "don't", "isn't", "company's", "well-known", "colour", "café", "résumé"};
  // Drawn in place of about 6 in 100 words; each one exercises a special token shape.
  static const char* const extras[] = {
      "21st", "3.14", "1990s", "U.S.", "e.g.", "etc.", "\"quoted words\"", "(see below)",
      "https://example.com/path?q=1", "ann@example.org", "Q&A", "n/a", "...", "$25", "50%"};
  // The fixed seed gives the same text for a given size on every run, so timings can be compared.
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
  std::uniform_int_distribution<std::size_t> extra(0, std::size(extras) - 1);
  std::uniform_int_distribution<int> roll(0, 99);
  std::string text;
  text.reserve(bytes + 200);
  while (text.size() < bytes) {
    // Sentences run from 6 to 23 words.
    const int length = 6 + roll(rng) % 18;
    for (int i = 0; i < length; ++i) {
      std::string w = roll(rng) < 6 ? extras[extra(rng)] : words[word(rng)];
      // Upper-cases only the first byte; for an extra that starts with a quote, digit or symbol,
      // toupper leaves it unchanged.
      if (i == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
      text += w;
      if (i + 1 < length) text += roll(rng) < 8 ? ", " : " ";
    }
    // About 80 in 100 sentences end with a full stop, 10 with a question mark and 10 with an
    // exclamation mark. About one in ten then adds a paragraph break.
    const int end = roll(rng);
    text += end < 80 ? ". " : end < 90 ? "? " : "! ";
    if (roll(rng) < 10) text += "\n\n";
  }
  return text;
}

void BM_LexAndBuild(benchmark::State& state) {
  // The argument 1 or 10 is shifted left by 20 bits, so sizes are in MiB. The text can run
  // slightly past that size, because the loop stops only after the sentence that crosses it.
  const std::string text = english(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    torvel::Document d = torvel::document_from_str(text);
    benchmark::DoNotOptimize(d.tokens.data());
  }
  // Bytes are counted in the UTF-8 input, so the two sizes should report the same rate if building
  // grows linearly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LexAndBuild)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_LexOnly(benchmark::State& state) {
  const std::u32string chars = torvel::decode_utf8(english(1 << 20));
  for (auto _ : state) {
    auto tokens = torvel::lex_all(chars);
    benchmark::DoNotOptimize(tokens.data());
  }
  // Counts code points, not bytes, so this rate is not directly comparable with BM_LexAndBuild
  // when the text holds accented letters.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chars.size()));
}
BENCHMARK(BM_LexOnly)->Unit(benchmark::kMillisecond);

}  // namespace
