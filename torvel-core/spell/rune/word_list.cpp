/*
 * Turns a word-list text into entries and gives each build error its message. next_line splits the
 * text at LF and drops a CR before it. read_word_list checks the first line as an unsigned count,
 * then reads each later line: it cuts the line at the first "#", trims trailing white space, and
 * splits at the first "/" into word and flags. Lines that are empty or start with "#" produce no
 * entry. RuneError::text dispatches on the error variant through Overload.
 */
#include "torvel-core/spell/rune/word_list.hpp"

#include <charconv>

#include <fmt/format.h>

#include "torvel-core/lexing/chars.hpp"

namespace torvel {

namespace {

// Joins the lambdas into one callable so std::visit picks the one whose parameter matches the held
// alternative.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};

// The next line without its LF and a CR right before it; `at` moves past
// the LF. Nothing is read after a final LF.
std::string_view next_line(std::string_view text, std::size_t& at) {
  std::size_t end = text.find('\n', at);
  std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  at = end == std::string_view::npos ? text.size() : end + 1;
  // The CR is dropped only when an LF follows it, so a last line "abc\r" with no LF keeps its CR.
  if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) line.remove_suffix(1);
  return line;
}

}  // namespace

std::string RuneError::text() const {
  return std::visit(
      Overload{
          [](const MalformedItemCount&) { return std::string("The provided file's item count was malformed."); },
          [](const AffixFlag&) { return std::string("Expected affix flag to be exactly one character."); },
          [](const BooleanOption&) { return std::string("Expected affix option to be a boolean."); },
          [](const IntegerOption&) { return std::string("Expected affix option to be an unsigned integer."); },
          [](const EndOfLine&) { return std::string("Could not parse because we encountered the end of the line."); },
          [](const MalformedJson& e) {
            return fmt::format("Received malformed JSON at line {}, column {}: {}", e.line, e.column, e.message);
          },
          [](const MatcherError& e) { return "An error occurred with a condition: " + e.text(); },
      },
      kind);
}

std::expected<std::vector<WordListEntry>, RuneError> read_word_list(std::string_view text) {
  const RuneError bad_count{RuneError::MalformedItemCount{}};
  if (text.empty()) return std::unexpected(bad_count);
  std::size_t at = 0;
  std::string_view count = next_line(text, at);
  // Removes at most one "+". A second one is still at count[0] and fails the check below, so "++5"
  // and "+" are rejected.
  if (!count.empty() && count[0] == '+') count.remove_prefix(1);
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
  // count.empty() is tested first so count[0] is never read on an empty line. Leading spaces or
  // trailing chars ("55100 ", "5x") leave end short, and 18446744073709551616 overflows 64 bits,
  // so each fails.
  if (count.empty() || ec != std::errc() || end != count.data() + count.size() || count[0] == '-' ||
      count[0] == '+')
    return std::unexpected(bad_count);

  std::vector<WordListEntry> entries;
  // The count is only a hint; a wild one must not exhaust memory.
  entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(n, 1u << 20)));
  while (at < text.size()) {
    std::string_view line = next_line(text, at);
    // A line of spaces is not empty and still makes an entry, with an empty word.
    if (line.empty() || line[0] == '#') continue;
    // Any "#" ends the line, so neither a word nor its flags can hold one. A "#" byte never occurs
    // inside a multibyte UTF-8 sequence, so cutting before decoding splits no char.
    line = line.substr(0, line.find('#'));
    std::u32string chars = decode_utf8(line);
    while (!chars.empty() && is_white_space(chars.back())) chars.pop_back();
    // Only the first slash splits. Later ones stay in the flags, so "back off/V/" gives the flags
    // "V/".
    std::size_t slash = chars.find(U'/');
    WordListEntry e;
    if (slash == std::u32string::npos) {
      e.word = CharString(chars);
    } else {
      e.word = CharString(CharSlice(chars).substr(0, slash));
      e.flags = chars.substr(slash + 1);
    }
    entries.push_back(std::move(e));
  }
  // The count is never compared with the number of entries read.
  return entries;
}

}  // namespace torvel
