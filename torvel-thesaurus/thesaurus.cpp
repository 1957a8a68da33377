/*
 * Builds the thesaurus and the word-frequency table from embedded text. from_frame decompresses
 * one zstd frame, checks that it is UTF-8 and hands the text to from_text. from_text parses each
 * comma-separated line, gives each distinct text one index and maps each head word's index to its
 * synonyms' indices. It then copies the texts into one heap arena that words_ and index_ point
 * into. The shared thesaurus and the rank table are each built once, in function-local statics,
 * and a failure to build the thesaurus stops the process.
 */
#include "torvel-thesaurus/thesaurus.hpp"

#include <zstd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "embedded/thesaurus_data.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {
namespace {

// Calls f on each line: a line feed ends a line and drops a carriage return
// right before it; the end of the text makes no empty last line.
template <class F>
void for_each_line(std::string_view text, F f) {
  // For "a\r\nb\n" this gives "a" then "b"; once the last line feed is removed the text is empty
  // and the loop ends, so no empty line follows.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A carriage return is dropped only before a line feed, so one at the very end of the text
    // stays in the last line.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    f(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Decodes each multi-byte sequence from its lead byte: n is the count of continuation bytes and c
// starts with the lead byte's payload bits.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t n;
    char32_t c;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3, c = b & 0x07;
    } else {
      return false;
    }
    // The n continuation bytes sit at i + 1 to i + n, so i + n must be a valid position.
    if (i + n >= text.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    // For example C0 80 decodes to 0 with n = 1, below the 0x80 least value for two bytes, so it
    // is rejected as overlong.
    if (c < least[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::expected<Thesaurus, std::string> Thesaurus::from_text(std::string_view text) {
  // Index the texts as views into `text` first; they move into the arena
  // once the distinct set is known.
  std::vector<std::string_view> words;
  std::unordered_map<std::string_view, std::uint32_t> index;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> entries;
  // Returns the index a text already has, or gives it the next index and appends it, so words
  // holds each text once in order of first appearance.
  auto intern = [&](std::string_view word) {
    auto [it, added] = index.try_emplace(word, static_cast<std::uint32_t>(words.size()));
    if (added) words.push_back(word);
    return it->second;
  };
  bool repeated_head = false;
  for_each_line(text, [&](std::string_view line) {
    // After a repeated head the remaining lines are skipped, and the whole parse then fails.
    if (repeated_head) return;
    // A line without a comma is a head with no synonyms; "a,,b" gives head "a" with synonyms ""
    // and "b", and an empty line makes "" a head.
    std::size_t comma = line.find(',');
    const std::uint32_t head = intern(line.substr(0, comma));
    std::vector<std::uint32_t> synonyms;
    while (comma != std::string_view::npos) {
      line.remove_prefix(comma + 1);
      comma = line.find(',');
      synonyms.push_back(intern(line.substr(0, comma)));
    }
    // try_emplace never overwrites, so a second line with the same head is detected here. For
    // "big,large\nlarge,big" the words are big 0 and large 1, and the entries are {0: [1], 1:
    // [0]}.
    repeated_head = !entries.try_emplace(head, std::move(synonyms)).second;
  });
  if (repeated_head) return std::unexpected("Only one entry per word in thesaurus");

  Thesaurus out;
  std::size_t total = 0;
  for (std::string_view w : words) total += w.size();
  // The arena is exactly the summed length of all texts, and every byte is written by the copy
  // below before it is read.
  out.arena_ = std::make_unique_for_overwrite<char[]>(total);
  out.words_.reserve(words.size());
  out.index_.reserve(words.size());
  char* at = out.arena_.get();
  for (std::string_view w : words) {
    std::copy(w.begin(), w.end(), at);
    const std::string_view stored(at, w.size());
    at += w.size();
    // index_ is keyed on views into the arena, so the thesaurus no longer refers to the caller's
    // text after it returns.
    out.index_.emplace(stored, static_cast<std::uint32_t>(out.words_.size()));
    out.words_.push_back(stored);
  }
  // The indices in entries stay valid because words_ is filled in the same order as words.
  out.entries_ = std::move(entries);
  return out;
}

std::expected<Thesaurus, std::string> Thesaurus::from_frame(std::string_view frame) {
  // The frame header names the content size when the tool wrote it; stream
  // otherwise, so any standard frame decodes.
  const unsigned long long size = ZSTD_getFrameContentSize(frame.data(), frame.size());
  // Only a header error fails here; an unknown content size is handled by the streaming loop.
  if (size == ZSTD_CONTENTSIZE_ERROR) return std::unexpected("Compressed thesaurus has a ZSTD frame header");
  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
  if (!context) fatal("out of memory for the zstd decoder");
  std::string text;
  // Trust the header for the reserve only within reason.
  if (size != ZSTD_CONTENTSIZE_UNKNOWN && size <= (std::size_t{1} << 28)) text.reserve(size);
  const std::string invalid = "Compressed thesaurus is a valid ZSTD file";
  std::string chunk(ZSTD_DStreamOutSize(), '\0');
  ZSTD_inBuffer in{frame.data(), frame.size(), 0};
  std::size_t pending = 0;
  // One decode call into chunk, appending its output; it fails on a decoder error, or when it made
  // no output, all input is consumed and the frame is still unfinished, which is a truncated
  // frame.
  auto step = [&] {
    ZSTD_outBuffer out{chunk.data(), chunk.size(), 0};
    pending = ZSTD_decompressStream(context.get(), &out, &in);
    if (ZSTD_isError(pending)) return false;
    text.append(chunk.data(), out.pos);
    return out.pos > 0 || in.pos < in.size || pending == 0;
  };
  while (in.pos < in.size) {
    if (!step()) return std::unexpected(invalid);
    // A pending value of 0 means the frame has ended, so any input left after it is rejected.
    if (pending == 0 && in.pos < in.size) return std::unexpected(invalid);  // bytes after the frame
  }
  // Output the decoder still holds; a frame cut short makes no progress.
  while (pending != 0) {
    if (!step()) return std::unexpected(invalid);
  }
  if (!is_valid_utf8(text)) return std::unexpected("Thesaurus content is valid UTF-8");
  return from_text(text);
}

// Two lookups: the text's index, then that index's entry. A text seen only as a synonym has an
// index but no entry, so it gives nullopt. The returned views point into the arena and stay valid
// while the thesaurus lives.
std::optional<std::vector<std::string_view>> Thesaurus::synonyms(std::string_view word) const {
  const auto found = index_.find(word);
  if (found == index_.end()) return std::nullopt;
  const auto entry = entries_.find(found->second);
  if (entry == entries_.end()) return std::nullopt;
  std::vector<std::string_view> out;
  out.reserve(entry->second.size());
  for (std::uint32_t i : entry->second) {
    // Every stored index was given out while words was filled, so this stops the process only if
    // entries_ and words_ disagree.
    if (i >= words_.size()) fatal("Deduped word set contains all words in thesaurus");
    out.push_back(words_[i]);
  }
  return out;
}

const Thesaurus& shared_thesaurus() {
  // A function-local static is initialised once, even when several threads call this at the same
  // time; any error from from_frame stops the process.
  static const Thesaurus thesaurus = [] {
    auto built = Thesaurus::from_frame(embedded::thesaurus_data("data/thesaurus.zst").value_or(""));
    if (!built) fatal(built.error());
    return std::move(*built);
  }();
  return thesaurus;
}

std::optional<std::vector<std::string_view>> thesaurus_synonyms(const Thesaurus& thesaurus,
                                                                std::string_view word) {
  return thesaurus.synonyms(word);
}

std::unordered_map<std::string, std::uint32_t> word_frequency_ranks_from_text(std::string_view text) {
  std::unordered_map<std::string, std::uint32_t> ranks;
  std::uint64_t line_number = 0;
  for_each_line(text, [&](std::string_view line) {
    // The check comes before the cast, so a line number can never wrap around when stored as a
    // 32-bit rank.
    if (line_number > no_frequency_rank) fatal("Word frequency list has more lines than ranks");
    // insert_or_assign lets a later line replace an earlier one: "the\nof\nthe" gives the 2 and of
    // 1.
    ranks.insert_or_assign(std::string(line), static_cast<std::uint32_t>(line_number++));
  });
  return ranks;
}

std::uint32_t word_frequency_rank(std::string_view word) {
  // Built from the embedded list on the first call and shared by all later calls.
  static const auto ranks =
      word_frequency_ranks_from_text(embedded::thesaurus_data("data/word-frequencies.txt").value_or(""));
  // Only ASCII A to Z are lowered, byte by byte; other bytes, including those of multi-byte UTF-8
  // letters, are left as they are, so "Good" is looked up as "good".
  std::string lowered(word);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const auto found = ranks.find(lowered);
  return found == ranks.end() ? no_frequency_rank : found->second;
}

}  // namespace torvel
