/*
 * Splits a UTF-32 text into tokens by trying a fixed sequence of recognizers at each position:
 * bracketed classes (when enabled), quotes and punctuation, whitespace runs, letter plurals, hex
 * numbers, decades, decimal numbers, URLs, email addresses, hostnames and word runs, with a
 * one-character Unlintable token as the fallback. Each recognizer returns a kind and a length, or
 * nothing so that the next one is tried, and the first to match wins. A Scan carries the whole
 * text, the current position and the last scheme, host and email-stop scans. lex_all reuses one
 * Scan for the engine's two lexers, so those caches carry over from token to token. The
 * single-token entry points build a fresh Scan on their rest, and lexers given by the caller run
 * through a plain loop that checks each returned length.
 */
#include "torvel-core/lexing/lexer.hpp"

#include <charconv>
#include <limits>
#include <string>

#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

namespace {

// Marks a missing position, such as a run with no dot in it.
constexpr std::size_t npos = static_cast<std::size_t>(-1);
// The email search, from the token start through the host, never looks past this many characters.
constexpr std::size_t email_window = 254;
// The longest local part accepted before the '@'; one of 65 characters makes the address fail.
constexpr std::size_t max_local_part = 64;

bool is_scheme_char(char32_t c) {
  return is_ascii_alphanumeric(c) || c == U'+' || c == U'-' || c == U'.';
}
bool is_host_char(char32_t c) { return is_ascii_alphanumeric(c) || c == U'-' || c == U'.'; }
// The search for an email's '@' stops at any of these, and the address is taken only when the stop
// found is an '@'.
bool is_email_stop(char32_t c) { return c == U'@' || c == U' ' || c == U'"'; }

bool is_user_info_char(char32_t c) {
  if (is_ascii_alphanumeric(c)) return true;
  switch (c) {
    case U'!': case U'$': case U'&': case U'\'': case U'(': case U')': case U'*': case U'+':
    case U',': case U'-': case U'.': case U';': case U'=': case U'?': case U'_':
      return true;
    default:
      return false;
  }
}

bool is_path_char(char32_t c) {
  if (is_ascii_alphanumeric(c)) return true;
  switch (c) {
    case U'#': case U'&': case U'/': case U':': case U';': case U'=': case U'?': case U'@':
    case U'!': case U'$': case U'\'': case U'(': case U')': case U'*': case U'+': case U',':
    case U'-': case U'.': case U'_':
      return true;
    default:
      return false;
  }
}

// Any character above ASCII is accepted in a local part, so "jörg@" passes while the host after it
// stays ASCII.
bool is_local_part_char(char32_t c) {
  if (is_ascii_alphanumeric(c) || c > 0x7F) return true;
  switch (c) {
    case U'!': case U'#': case U'$': case U'%': case U'&': case U'\'': case U'*': case U'+':
    case U'-': case U'.': case U'/': case U'=': case U'?': case U'^': case U'_': case U'{':
    case U'|': case U'}': case U'~': case U'`':
      return true;
    default:
      return false;
  }
}

// The first position at or after `from` whose character is not in a class,
// remembered for the run so that lexing every token inside one long run
// (say "a-a-a-...") scans it once, not once per token. Without a cache
// (single calls) it simply scans.
class RunEnd {
 public:
  template <bool (*In)(char32_t)>
  std::size_t find(CharSlice text, std::size_t from) {
    // A query that starts inside the last scanned run has the same end, so the cached end is
    // returned. last_dot_ then still belongs to that whole run and may lie before `from`.
    if (from >= start_ && from < end_) return end_;
    std::size_t i = from;
    last_dot_ = npos;
    while (i < text.size() && In(text[i])) {
      if (text[i] == U'.') last_dot_ = i;
      ++i;
    }
    start_ = from;
    end_ = i;
    return i;
  }
  // The last "." of the run found by find() (npos when none).
  std::size_t last_dot() const { return last_dot_; }

 private:
  std::size_t start_ = 0, end_ = 0, last_dot_ = npos;
};

// The first email stop ("@", space or double quote) at or after `from`.
class StopFinder {
 public:
  std::size_t find(CharSlice text, std::size_t from) {
    // The stop found last is also the first stop for any start between the previous start and that
    // stop, the stop itself included.
    if (from >= start_ && from <= at_ && at_ != npos) return at_;
    std::size_t i = from;
    while (i < text.size() && !is_email_stop(text[i])) ++i;
    start_ = from;
    at_ = i;
    return i;
  }

 private:
  std::size_t start_ = 0, at_ = npos;
};

// What a lexing pass remembers between tokens. `text` is the whole source
// and `pos` the current position, so caches can be keyed by position.
struct Scan {
  explicit Scan(CharSlice t) : text(t) {}

  CharSlice text;
  std::size_t pos = 0;
  // Both caches hold absolute positions in `text`, so they stay meaningful only while one Scan
  // lexes one text.
  RunEnd scheme, host;
  StopFinder email_stop;

  CharSlice rest() const { return text.substr(pos); }
  char32_t at(std::size_t i) const { return text[pos + i]; }
  std::size_t size() const { return text.size() - pos; }
};

// Builds a word token of n characters; the Word kind carries no payload.
Lexed word(std::size_t n) { return Lexed{Word{}, n}; }

// Matches one alphanumeric, an optional ASCII apostrophe and "s" with no alphanumeric after it:
// "A's" gives 3, "1s" and "is" give 2, and "its" fails. It is tried before the word run, so it
// also takes a non-Latin letter, as in "Ωs".
std::optional<Lexed> letter_plural(CharSlice r) {
  if (r.size() < 2 || !is_alphanumeric(r[0])) return std::nullopt;
  std::size_t i = 1;
  if (r[i] == U'\'') ++i;
  if (i >= r.size() || r[i] != U's') return std::nullopt;
  if (i + 1 < r.size() && is_alphanumeric(r[i + 1])) return std::nullopt;
  return word(i + 1);
}

std::optional<Lexed> hex_number(CharSlice r) {
  // Only a lowercase "x" followed by at least one hex digit starts a hex number, so "0X1F" falls
  // through to the decimal "0".
  if (r.size() < 3 || r[0] != U'0' || r[1] != U'x' || !is_hex_digit(r[2])) return std::nullopt;
  std::uint64_t value = 0;
  bool overflow = false;
  std::size_t i = 2;
  for (; i < r.size() && is_hex_digit(r[i]); ++i) {
    const char32_t c = r[i];
    const unsigned digit = is_ascii_digit(c) ? c - U'0' : (c | 0x20) - U'a' + 10;
    // Shifting a value above max >> 4 would lose high bits. Leading zeros keep the value at 0 and
    // never trip this, so twenty digits ending in 1 still give 1, while seventeen F's overflow and
    // the match is dropped.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) overflow = true;
    value = (value << 4) | digit;
  }
  // A trailing letter or digit, as in "0x1G", means the text is not a hex number at all.
  if (i < r.size() && is_alphanumeric(r[i])) return std::nullopt;
  if (overflow) return std::nullopt;
  // The conversion to double rounds large values: 0xFFFFFFFFFFFFFFFF becomes
  // 1.8446744073709552e19.
  return Lexed{Number{static_cast<double>(value), 0, 16, std::nullopt}, i};
}

// Matches five characters: 1 or 2, two digits, 0 and "s". What follows is not checked, so "2000sx"
// gives a decade and then "x".
bool is_decade(CharSlice r) {
  return r.size() >= 5 && (r[0] == U'1' || r[0] == U'2') && is_ascii_digit(r[1]) &&
         is_ascii_digit(r[2]) && r[3] == U'0' && r[4] == U's';
}

std::size_t digits_end(CharSlice r, std::size_t i) {
  while (i < r.size() && is_ascii_digit(r[i])) ++i;
  return i;
}

// The end of an exponent starting at i, or i when there is none.
std::size_t exponent_end(CharSlice r, std::size_t i) {
  // An "e" or "e+" with no digits after it is no exponent, so "1e" lexes as 1 followed by the word
  // "e".
  if (i >= r.size() || (r[i] != U'e' && r[i] != U'E')) return i;
  std::size_t j = i + 1;
  if (j < r.size() && (r[j] == U'+' || r[j] == U'-')) ++j;
  const std::size_t k = digits_end(r, j);
  return k > j ? k : i;
}

double decimal_value(CharSlice literal) {
  std::string ascii;
  ascii.reserve(literal.size());
  // The literal holds only ASCII digits, '.', 'e', 'E' and signs, so narrowing each character
  // keeps it intact.
  for (char32_t c : literal) ascii.push_back(static_cast<char>(c));
  double value = 0;
  const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  (void)ptr;
  // from_chars leaves value unchanged on this error, so it is set here: zero when a minus follows
  // the exponent mark, otherwise infinity, as with "1e400".
  if (ec == std::errc::result_out_of_range) {
    // Too large rounds to infinity, too small to zero.
    const auto e = ascii.find_first_of("eE");
    const bool tiny = e != std::string::npos && e + 1 < ascii.size() && ascii[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return value;
}

std::optional<Lexed> decimal_number(CharSlice r) {
  if (r.empty() || !is_ascii_digit(r[0])) return std::nullopt;
  const std::size_t a = digits_end(r, 0);
  std::size_t end = a;
  std::size_t dot = npos;
  if (a < r.size() && r[a] == U'.') {
    const std::size_t b = digits_end(r, a + 1);
    const std::size_t e = exponent_end(r, b);
    // The dot joins the number only when fraction digits or an exponent follow it. "5." stays 5
    // followed by a Period, and "1.2.3" stops before the second dot.
    if (e > b || b > a + 1) {
      end = e;
      dot = a;
    }
  } else {
    end = exponent_end(r, a);
  }
  const CharSlice literal = r.substr(0, end);
  // Precision counts every character after the dot, exponent included: "3.14" gives 2 and "2.5E-3"
  // gives 4.
  const std::uint64_t precision = dot == npos ? 0 : end - dot - 1;
  return Lexed{Number{decimal_value(literal), precision, 10, std::nullopt}, end};
}

// %HH at i within [0, limit).
bool is_percent_escape(CharSlice r, std::size_t i, std::size_t limit) {
  // `i + 2 < limit` keeps both hex digits inside the bound, so a cut escape such as "%2" at the
  // end does not match.
  return r[i] == U'%' && i + 2 < limit && is_hex_digit(r[i + 1]) && is_hex_digit(r[i + 2]);
}

std::optional<Lexed> url(Scan& s) {
  const CharSlice r = s.rest();
  const std::size_t n = r.size();
  // The scheme is an ASCII letter followed by scheme characters, scanned from the second character
  // on, and it must end at "://".
  if (n < 2 || !is_ascii_letter(r[0])) return std::nullopt;
  const std::size_t colon = s.scheme.find<is_scheme_char>(s.text, s.pos + 1) - s.pos;
  if (colon >= n || r[colon] != U':') return std::nullopt;
  if (colon + 2 >= n || r[colon + 1] != U'/' || r[colon + 2] != U'/') return std::nullopt;
  const std::size_t authority = colon + 3;
  if (authority == n) return Lexed{Url{}, n};

  // The user-info ends at an "@" inside the authority; the search stops
  // where the authority must end anyway, which keeps lexing linear.
  std::size_t at = npos;
  for (std::size_t i = authority; i < n; ++i) {
    const char32_t c = r[i];
    if (c == U'@') {
      at = i;
      break;
    }
    if (c == U'/' || c == U'?' || c == U'#' || is_white_space(c)) break;
  }
  std::size_t host = authority;
  bool empty_authority = false;
  if (at != npos) {
    for (std::size_t i = authority; i < at; ++i) {
      if (is_percent_escape(r, i, at)) {
        i += 2;
      } else if (!is_user_info_char(r[i])) {
        // A character not allowed in user-info, such as the ':' in "user:pw@", ends the URL right
        // after "//" and leaves the rest to later tokens.
        empty_authority = true;
        break;
      }
    }
    host = at + 1;
  }
  std::size_t end = authority;
  if (!empty_authority && host < n && is_ascii_alphanumeric(r[host])) {
    std::size_t i = host;
    while (i < n && is_host_char(r[i])) ++i;
    // The port is the digits after ':', and a ':' with no digits after it is still taken.
    if (i < n && r[i] == U':') i = digits_end(r, i + 1);
    end = i;
  }
  // The path runs over path characters and complete %HH escapes; a lone '%' ends it.
  if (end < n && r[end] == U'/') {
    std::size_t i = end + 1;
    while (i < n) {
      if (is_percent_escape(r, i, n)) {
        i += 3;
      } else if (r[i] != U'%' && is_path_char(r[i])) {
        ++i;
      } else {
        break;
      }
    }
    end = i;
  }
  return Lexed{Url{}, end};
}

std::optional<Lexed> email_address(Scan& s) {
  const std::size_t window = std::min(s.size(), email_window);
  // The cached stop lets consecutive tokens ahead of one '@' share a single scan.
  const std::size_t at = s.email_stop.find(s.text, s.pos) - s.pos;
  if (at >= window || s.at(at) != U'@') return std::nullopt;
  if (at < 1 || at > max_local_part) return std::nullopt;
  for (std::size_t i = 0; i < at; ++i) {
    const char32_t c = s.at(i);
    if (!is_local_part_char(c)) return std::nullopt;
    if (c == U'.' && (i == 0 || i + 1 == at || s.at(i - 1) == U'.')) return std::nullopt;
  }
  // The host starts with an ASCII letter or digit and runs over host characters. A trailing '.' is
  // therefore included, and a non-ASCII character ends the host.
  if (at + 1 >= window || !is_ascii_alphanumeric(s.at(at + 1))) return std::nullopt;
  std::size_t i = at + 1;
  while (i < window && is_host_char(s.at(i))) ++i;
  return Lexed{EmailAddress{}, i};
}

bool ends_with(CharSlice r, std::size_t end, std::u32string_view suffix) {
  return end >= suffix.size() && r.substr(end - suffix.size(), suffix.size()) == suffix;
}

std::optional<Lexed> hostname(Scan& s) {
  const CharSlice r = s.rest();
  if (r.empty() || !is_ascii_alphanumeric(r[0])) return std::nullopt;
  const std::size_t end = s.host.find<is_host_char>(s.text, s.pos);
  const std::size_t length = end - s.pos;
  const std::size_t last_dot = s.host.last_dot();
  // last_dot comes from the cached run and may lie before this token, so it must be at or after
  // s.pos. A name that ends in '.' is refused, which splits "sub.example.com." into words.
  if (length < 2 || last_dot == npos || last_dot < s.pos || r[length - 1] == U'.') return std::nullopt;
  static constexpr std::u32string_view three[] = {U"com", U"net", U"org", U"edu",
                                                  U"gov", U"mil", U"txt"};
  static constexpr std::u32string_view two[] = {U"io", U"co", U"us", U"uk",
                                                U"de", U"ca", U"au", U"jp"};
  // The suffix is compared on the characters alone, case-sensitively and without regard to labels:
  // "x.telecom" matches "com", and "a.COM" matches nothing.
  for (auto t : three) {
    if (ends_with(r, length, t)) return Lexed{Hostname{}, length};
  }
  for (auto t : two) {
    if (ends_with(r, length, t)) return Lexed{Hostname{}, length};
  }
  return std::nullopt;
}

bool is_word_run_char(char32_t c) {
  return is_word_char(c) || is_ascii_digit(c) || c == U'\'' || c == U'\u2019';
}

std::optional<Lexed> word_run(CharSlice r) {
  std::size_t i = 0;
  while (i < r.size() && is_word_run_char(r[i])) ++i;
  while (i > 0 && (r[i - 1] == U'\'' || r[i - 1] == U'\u2019')) --i;
  if (i == 0) return std::nullopt;
  return word(i);
}

// Accepts "[", one or more items that are each an alphanumeric or a range "x-y", then "]". An
// empty class, a leading or dangling '-', a space or a missing ']' returns nothing, and the '[' is
// then lexed as punctuation.
std::optional<Lexed> bracketed_class(CharSlice r) {
  if (r.size() < 2 || r[0] != U'[') return std::nullopt;
  std::size_t i = 1;
  bool any = false;
  while (i < r.size()) {
    const char32_t c = r[i];
    if (c == U']') {
      if (!any) return std::nullopt;
      return Lexed{Regexish{}, i + 1};
    }
    if (!is_alphanumeric(c)) return std::nullopt;
    any = true;
    if (i + 1 < r.size() && r[i + 1] == U'-') {
      if (i + 2 >= r.size() || !is_alphanumeric(r[i + 2])) return std::nullopt;
      i += 3;
    } else {
      i += 1;
    }
  }
  return std::nullopt;
}

std::size_t run_of(CharSlice r, char32_t c) {
  std::size_t i = 0;
  while (i < r.size() && r[i] == c) ++i;
  return i;
}

// The first character is read unguarded, so `s` must have characters left. The order settles
// overlaps: classes come before punctuation so they can claim '[', hex numbers and decades come
// before decimals, and URLs, email addresses and hostnames come before words.
Lexed next_token(Scan& s, bool classes) {
  const CharSlice r = s.rest();
  const char32_t c0 = r[0];
  if (classes) {
    if (auto t = bracketed_class(r)) return *t;
  }
  // Straight and curly double quotes all become one Quote kind.
  if (c0 == U'"' || c0 == U'\u201C' || c0 == U'\u201D') {
    return Lexed{Punctuation(PunctuationKind::Quote), 1};
  }
  if (auto p = lex_punctuation(c0)) return Lexed{*p, 1};
  if (c0 == U'\t') {
    const std::size_t n = run_of(r, U'\t');
    // Each tab counts as two spaces.
    return Lexed{Space{2 * n}, n};
  }
  if (c0 == U' ') {
    const std::size_t n = run_of(r, U' ');
    return Lexed{Space{n}, n};
  }
  if (c0 == U'\n') {
    const std::size_t n = run_of(r, U'\n');
    return Lexed{Newline{n}, n};
  }
  if (auto t = letter_plural(r)) return *t;
  if (auto t = hex_number(r)) return *t;
  if (is_decade(r)) return Lexed{Decade{}, 5};
  if (auto t = decimal_number(r)) return *t;
  if (auto t = url(s)) return *t;
  if (auto t = email_address(s)) return *t;
  if (auto t = hostname(s)) return *t;
  if (auto t = word_run(r)) return *t;
  return Lexed{Unlintable{}, 1};
}

std::vector<Token> lex_with_scan(CharSlice source, bool classes) {
  std::vector<Token> tokens;
  // The reserve assumes about one token per three characters; it only reduces reallocations.
  tokens.reserve(source.size() / 3 + 1);
  Scan s(source);
  while (s.pos < source.size()) {
    Lexed t = next_token(s, classes);
    // Spans are absolute in the source, because s.pos counts from its start.
    tokens.push_back(Token{Span{s.pos, s.pos + t.length}, std::move(t.kind)});
    s.pos += t.length;
  }
  return tokens;
}

}  // namespace

Lexed lex_next_token(CharSlice rest) {
  Scan s(rest);
  // A fresh Scan per call means nothing is cached from one call to the next.
  return next_token(s, true);
}

Lexed lex_next_token_plain(CharSlice rest) {
  Scan s(rest);
  return next_token(s, false);
}

std::vector<Token> lex_all(CharSlice source, SingleTokenLexer lexer) {
  // The two lexers of the engine share one pass that remembers its scans.
  if (lexer == &lex_next_token) return lex_with_scan(source, true);
  if (lexer == &lex_next_token_plain) return lex_with_scan(source, false);
  std::vector<Token> tokens;
  std::size_t pos = 0;
  while (pos < source.size()) {
    Lexed t = lexer(source.substr(pos));
    // A zero length would never advance, and a length past the end would make a span outside the
    // source, so both are fatal.
    if (t.length == 0 || t.length > source.size() - pos) fatal("lexer returned an invalid length");
    tokens.push_back(Token{Span{pos, pos + t.length}, std::move(t.kind)});
    pos += t.length;
  }
  return tokens;
}

std::optional<Lexed> lex_letter_plural(CharSlice rest) { return letter_plural(rest); }
std::optional<Lexed> lex_hex_number(CharSlice rest) { return hex_number(rest); }
std::optional<Lexed> lex_decimal_number(CharSlice rest) { return decimal_number(rest); }
// Each wrapper scans `rest` as a whole text starting at position 0.
std::optional<Lexed> lex_url(CharSlice rest) {
  Scan s(rest);
  return url(s);
}
std::optional<Lexed> lex_email_address(CharSlice rest) {
  Scan s(rest);
  return email_address(s);
}
std::optional<Lexed> lex_hostname(CharSlice rest) {
  Scan s(rest);
  return hostname(s);
}
std::optional<Lexed> lex_word(CharSlice rest) { return word_run(rest); }

}  // namespace torvel
