#include "torvel-core/document.hpp"

#include <algorithm>
#include <array>
#include <type_traits>

#include "torvel-core/expr/builder_patterns.hpp"
#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/lexer.hpp"

namespace torvel {

std::string Document::get_span_content_string(Span span) const {
  return encode_utf8(get_span_content(span));
}

Document document_from_str(std::string_view text) {
  Document document;
  auto chars = std::make_shared<const std::u32string>(decode_utf8(text));
  document.tokens = lex_all(*chars, lex_next_token);
  document.source = std::move(chars);
  document_build(document);
  return document;
}

bool punctuation_in(const Punctuation& value, std::initializer_list<Punctuation> list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void remove_token_indices(std::vector<Token>& tokens, std::span<const std::size_t> indices) {
  if (indices.empty()) return;
  std::size_t out = indices.front();
  std::size_t k = 0;
  for (std::size_t i = indices.front(); i < tokens.size(); ++i) {
    if (k < indices.size() && indices[k] == i) {
      ++k;
      continue;
    }
    tokens[out++] = std::move(tokens[i]);
  }
  tokens.resize(out);
}

namespace {

using K = PunctuationKind;

template <class Kind, std::size_t I = 0>
constexpr std::uint8_t kind_index() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, TokenType>, Kind>) {
    return I;
  } else {
    return kind_index<Kind, I + 1>();
  }
}

// What the passes test of a token, kept beside the tokens so the scans read
// a few bytes per token instead of the whole (large) token.
struct Brief {
  // Saturated: a start or length that does not fit is read from the token.
  static constexpr std::uint32_t far = UINT32_MAX;
  static constexpr std::uint16_t long_token = UINT16_MAX;

  std::uint32_t start = 0;
  std::uint16_t length = 0;
  std::uint8_t kind = 0;  // index in TokenType
  std::uint8_t mark = 0;  // the PunctuationKind of punctuation

  static Brief of(const Token& t) {
    Brief b;
    b.kind = static_cast<std::uint8_t>(t.kind.index());
    if (const Punctuation* p = t.as<Punctuation>()) b.mark = static_cast<std::uint8_t>(p->kind);
    b.start = static_cast<std::uint32_t>(std::min<std::uint64_t>(t.span.start, far));
    b.length = static_cast<std::uint16_t>(std::min<std::uint64_t>(t.span.size(), long_token));
    return b;
  }
};

// The tokens still alive during the build, as positions into the lexer's
// token vector: a pass drops tokens by compacting this list of positions
// rather than the tokens themselves, which move only once, at the end.
class LiveTokens {
 public:
  // One live token: the cheap tests answered from its brief, the token
  // itself for the rest.
  class Ref {
   public:
    Ref(LiveTokens& live, std::size_t k) : live_(live), k_(k) {}
    template <class Kind>
    bool is() const {
      return brief().kind == kind_index<Kind>();
    }
    bool is_punctuation(PunctuationKind p) const {
      return is<Punctuation>() && brief().mark == static_cast<std::uint8_t>(p);
    }
    bool is_whitespace() const { return is<Space>() || is<Newline>(); }
    // Exact below Brief::long_token.
    std::size_t length() const { return brief().length; }
    // The token's characters; long tokens are read through the token.
    CharSlice text(CharSlice source) const {
      if (brief().length == Brief::long_token || brief().start == Brief::far) {
        return span_content(token(), source);
      }
      return source.substr(brief().start, brief().length);
    }
    Token& token() const { return live_.tokens_[live_.at_[k_]]; }

   private:
    const Brief& brief() const { return live_.brief_[k_]; }
    LiveTokens& live_;
    std::size_t k_;
  };

  explicit LiveTokens(std::vector<Token>& tokens) : tokens_(tokens), at_(tokens.size()), brief_(tokens.size()) {
    for (std::size_t i = 0; i < at_.size(); ++i) {
      at_[i] = static_cast<std::uint32_t>(i);
      brief_[i] = Brief::of(tokens[i]);
    }
  }
  std::size_t size() const { return at_.size(); }
  Ref operator[](std::size_t k) { return Ref(*this, k); }

  void set_kind(std::size_t k, TokenType kind) {
    Token& t = tokens_[at_[k]];
    t.kind = std::move(kind);
    brief_[k] = Brief::of(t);
  }
  void extend(std::size_t k, std::uint64_t end) {
    Token& t = tokens_[at_[k]];
    t.span.end = end;
    brief_[k] = Brief::of(t);
  }

  // Removes the live positions given, ascending.
  void remove(std::span<const std::size_t> gone) {
    if (gone.empty()) return;
    std::size_t out = gone.front(), g = 0;
    for (std::size_t k = gone.front(); k < at_.size(); ++k) {
      if (g < gone.size() && gone[g] == k) {
        ++g;
        continue;
      }
      at_[out] = at_[k];
      brief_[out] = brief_[k];
      ++out;
    }
    at_.resize(out);
    brief_.resize(out);
  }

  // Moves the live tokens to the front of the vector and drops the rest.
  void finish() {
    for (std::size_t k = 0; k < at_.size(); ++k) {
      if (at_[k] != k) tokens_[k] = std::move(tokens_[at_[k]]);
    }
    tokens_.resize(at_.size());
  }

 private:
  std::vector<Token>& tokens_;
  std::vector<std::uint32_t> at_;
  std::vector<Brief> brief_;
};

// The tokens a pass absorbs, removed together when the pass ends, so that
// positions inside a pass refer to the tokens as the pass found them.
class Pass {
 public:
  explicit Pass(LiveTokens& tokens) : tokens_(tokens) {}
  ~Pass() { tokens_.remove(removed_); }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  // Extends token `into` over tokens (into, last] and drops those.
  void absorb(std::size_t into, std::size_t last) {
    tokens_.extend(into, tokens_[last].token().span.end);
    for (std::size_t i = into + 1; i <= last; ++i) removed_.push_back(i);
  }

 private:
  LiveTokens& tokens_;
  std::vector<std::size_t> removed_;
};

std::uint64_t& run_count(LiveTokens::Ref r, bool spaces) {
  Token& t = r.token();
  return spaces ? t.as<Space>()->count : t.as<Newline>()->count;
}

// Merges each run of adjacent Space (or Newline) tokens into its first;
// a token alone is left untouched.
void merge_runs(LiveTokens& tokens, bool spaces) {
  Pass pass(tokens);
  auto in_run = [&](std::size_t k) { return spaces ? tokens[k].is<Space>() : tokens[k].is<Newline>(); };
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!in_run(i) || !in_run(i + 1)) continue;
    std::uint64_t& count = run_count(tokens[i], spaces);
    std::size_t j = i + 1;
    for (; j < tokens.size() && in_run(j); ++j) count += run_count(tokens[j], spaces);
    pass.absorb(i, j - 1);
    i = j - 1;
  }
}

void mark_paragraph_breaks(LiveTokens& tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].is<Newline>()) continue;
    if (tokens[i].token().as<Newline>()->count >= 2) tokens.set_kind(i, ParagraphBreak{});
  }
}

bool is_period(LiveTokens::Ref t) { return t.is_punctuation(K::Period); }

bool is_word_of_length(LiveTokens::Ref t, std::size_t n) { return t.is<Word>() && t.length() == n; }

// Whether the Number at i is followed by an ordinal ending; sets its suffix.
bool take_ordinal(LiveTokens& tokens, std::size_t i, CharSlice source) {
  static constexpr std::array<std::string_view, 4> endings = {"th", "st", "nd", "rd"};
  if (!tokens[i].is<Number>() || !is_word_of_length(tokens[i + 1], 2)) return false;
  const CharSlice ending = tokens[i + 1].text(source);
  for (std::size_t k = 0; k < endings.size(); ++k) {
    if (!chars_match_str(ending, endings[k])) continue;
    tokens[i].token().as<Number>()->suffix = static_cast<OrdinalSuffix>(k);
    return true;
  }
  return false;
}

// Dotted initialisms ("U.S.A.", "B.") and ordinal numbers ("21st") in one
// scan: the two joins take disjoint tokens (one-letter words and periods;
// numbers and two-letter words), so one scan gives what two passes would.
void join_initialisms_and_ordinals(LiveTokens& tokens, CharSlice source) {
  if (tokens.size() < 2) return;
  Pass pass(tokens);
  auto pair_at = [&](std::size_t i) {
    return i + 1 < tokens.size() && is_word_of_length(tokens[i], 1) && is_period(tokens[i + 1]);
  };
  for (std::size_t i = 0; i + 1 < tokens.size();) {
    if (take_ordinal(tokens, i, source)) {
      pass.absorb(i, i + 1);
      i += 2;
      continue;
    }
    if (!pair_at(i)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (pair_at(j)) j += 2;
    pass.absorb(i, j - 1);
    i = j;
  }
}

// Joins every match of a builder pattern into its first token. The
// pattern runs over a copy of the few live tokens it can look at: from the
// cursor through any periods and whitespace, then two more (the period run
// and the abbreviations never look further). Its matches start at the
// cursor, so a match found inside the previous one would begin before its
// end and be dropped: the walk skips those positions instead, which keeps a
// long run of periods linear.
void join_matches(LiveTokens& tokens, CharSlice source, const Expr& pattern, bool to_ellipsis,
                  bool (*candidate)(LiveTokens&, std::size_t, CharSlice)) {
  Pass pass(tokens);
  std::vector<Token> window;
  for (std::size_t i = 0; i < tokens.size();) {
    if (!candidate(tokens, i, source)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < tokens.size() &&
           (tokens[end].is_whitespace() || tokens[end].is_punctuation(K::Period)))
      ++end;
    end = std::min(end + 2, tokens.size());
    window.clear();
    for (std::size_t k = i; k < end; ++k) window.push_back(tokens[k].token());
    const auto m = pattern.run(0, window, source);
    if (!m || m->empty() || m->start != 0) {
      ++i;
      continue;
    }
    if (to_ellipsis) tokens.set_kind(i, Punctuation(K::Ellipsis));
    pass.absorb(i, i + m->end - 1);
    i += m->end;
  }
}

// Where each pattern can match at all; elsewhere it is not run.
bool starts_period_run(LiveTokens& tokens, std::size_t i, CharSlice) {
  return i + 1 < tokens.size() && tokens[i].is_punctuation(K::Period) &&
         tokens[i + 1].is_punctuation(K::Period);
}
bool starts_abbreviation(LiveTokens& tokens, std::size_t i, CharSlice source) {
  if (!tokens[i].is<Word>() || tokens[i].length() < 2 || tokens[i].length() > 3) return false;
  const CharSlice text = tokens[i].text(source);
  const char32_t first = text[0] | 0x20;
  return (first == U'e' || first == U'v') && chars_match_any_str(text, {"esp", "etc", "vs", "et"});
}

constexpr std::string_view top_level_domains[] = {
    "ai",   "app",  "blog", "co",   "com",  "dev",  "edu",    "gov",  "info", "io",   "me",
    "mil",  "net",  "org",  "shop", "tech", "uk",   "us",     "xyz",  "jp",   "de",   "fr",
    "br",   "it",   "ru",   "es",   "pl",   "ca",   "au",     "cn",   "in",   "nl",   "eu",
    "ch",   "id",   "at",   "kr",   "cz",   "mx",   "be",     "tv",   "se",   "tr",   "tw",
    "al",   "ua",   "ir",   "vn",   "cl",   "sk",   "ly",     "cc",   "to",   "no",   "fi",
    "pt",   "dk",   "ar",   "hu",   "tk",   "gr",   "il",     "news", "ro",   "my",   "biz",
    "ie",   "za",   "nz",   "sg",   "ee",   "th",   "pe",     "bg",   "hk",   "rs",   "lt",
    "link", "ph",   "club", "si",   "site", "mobi", "by",     "cat",  "wiki", "la",   "ga",
    "xxx",  "cf",   "hr",   "ng",   "jobs", "online", "kz",   "ug",   "gq",   "ae",   "is",
    "lv",   "pro",  "fm",   "tips", "ms",   "sa",   "int"};
static_assert(std::size(top_level_domains) == 106);

bool is_domain_word(CharSlice word) {
  if (!std::all_of(word.begin(), word.end(), is_ascii_letter)) return false;
  return chars_match_any_str(word, top_level_domains);
}

bool is_extension_word(CharSlice word) {
  if (word.empty() || word.size() > 3) return false;
  const bool lower = std::all_of(word.begin(), word.end(), [](char32_t c) { return c >= U'a' && c <= U'z'; });
  const bool upper = std::all_of(word.begin(), word.end(), [](char32_t c) { return c >= U'A' && c <= U'Z'; });
  return lower || upper;
}

// ".com" standing alone or in round brackets.
template <class WordTest>
void hide_dotted_words(LiveTokens& tokens, CharSlice source, WordTest word_test) {
  const std::size_t n = tokens.size();
  if (n < 2) return;
  Pass pass(tokens);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (!is_period(tokens[i]) || !tokens[i + 1].is<Word>()) continue;
    if (!word_test(tokens[i + 1].text(source))) continue;
    const bool alone = (i == 0 || tokens[i - 1].is_whitespace()) &&
                       (i + 2 == n || tokens[i + 2].is_whitespace());
    const bool bracketed = i > 0 && tokens[i - 1].is_punctuation(K::OpenRound) && i + 2 < n &&
                           tokens[i + 2].is_punctuation(K::CloseRound);
    if (!alone && !bracketed) continue;
    tokens.set_kind(i, Unlintable{});
    pass.absorb(i, i + 1);
    ++i;
  }
}

bool word_is(LiveTokens::Ref t, CharSlice source, std::initializer_list<std::string_view> texts) {
  return t.is<Word>() && chars_match_any_str(t.text(source), texts);
}

void join_tldr(LiveTokens& tokens, CharSlice source) {
  if (tokens.size() <= 2) return;
  Pass pass(tokens);
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (is_word_of_length(tokens[i], 2) && word_is(tokens[i], source, {"tl"}) &&
        tokens[i + 1].is_punctuation(K::Semicolon) && word_is(tokens[i + 2], source, {"dr", "drs"})) {
      pass.absorb(i, i + 2);
      i += 2;
    }
  }
}

// One-letter pairs around a mark (Q&A, n/a). The scan goes on after a join,
// so joins never overlap and every character stays covered.
void join_letter_pairs(LiveTokens& tokens, CharSlice source, PunctuationKind mark,
                       std::span<const std::string_view> pairs) {
  if (tokens.size() <= 2) return;
  Pass pass(tokens);
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (!is_word_of_length(tokens[i], 1) || !tokens[i + 1].is_punctuation(mark) ||
        !is_word_of_length(tokens[i + 2], 1))
      continue;
    const char32_t a = tokens[i].text(source)[0] | 0x20;
    const char32_t b = tokens[i + 2].text(source)[0] | 0x20;
    const bool listed = std::any_of(pairs.begin(), pairs.end(), [&](std::string_view p) {
      return static_cast<char32_t>(p[0]) == a && static_cast<char32_t>(p[1]) == b;
    });
    if (!listed) continue;
    pass.absorb(i, i + 2);
    i += 2;
  }
}

constexpr std::string_view ampersand_pairs[] = {"bw", "bb", "gt", "kr", "qa", "rb", "rd", "rr", "sp"};
constexpr std::string_view slash_pairs[] = {"ac", "bw", "co", "dc", "dl", "io",
                                            "jk", "na", "rc", "sn", "yn", "yo"};

bool opens_quote_after(LiveTokens::Ref t) {
  if (t.is_whitespace()) return true;
  for (K k : {K::EnDash, K::EmDash, K::OpenSquare, K::OpenRound, K::OpenCurly, K::Apostrophe,
              K::LessThan, K::OpenSingleQuote}) {
    if (t.is_punctuation(k)) return true;
  }
  return false;
}

bool is_content(LiveTokens::Ref t) {
  return t.is<Word>() || t.is<Decade>() || t.is<Number>() || t.is<EmailAddress>() || t.is<Hostname>();
}

bool is_quote(LiveTokens::Ref t) { return t.is_punctuation(K::Quote); }

std::optional<std::uint64_t>& twin_of(LiveTokens::Ref t) { return t.token().as<Punctuation>()->twin; }

// Pairs the quotes of the paragraph of live positions [begin, end). It runs
// after the last removal, so live positions are the document's indices.
void pair_quotes_in(LiveTokens& tokens, std::size_t begin, std::size_t end) {
  std::vector<std::size_t> candidates;
  bool content = false;
  for (std::size_t i = begin; i < end; ++i) {
    if (is_quote(tokens[i]) && (i == begin || !content || opens_quote_after(tokens[i - 1]))) {
      candidates.push_back(i);
    }
    content = content || is_content(tokens[i]);
  }
  if (candidates.empty()) return;
  // The next quote after each position, found from the back.
  std::vector<std::size_t> next_quote(end - begin, end);
  std::size_t after = end;
  for (std::size_t i = end; i-- > begin;) {
    next_quote[i - begin] = after;
    if (is_quote(tokens[i])) after = i;
  }
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    const std::size_t open = *it;
    const std::size_t close = next_quote[open - begin];
    if (close == end || twin_of(tokens[close])) continue;
    twin_of(tokens[open]) = close;
    twin_of(tokens[close]) = open;
  }
}

void pair_quotes(LiveTokens& tokens) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    if (i == tokens.size() || (i > begin && tokens[i].is<ParagraphBreak>())) {
      pair_quotes_in(tokens, begin, i);
      begin = i;
    }
  }
}

}  // namespace

void document_build(Document& document) {
  LiveTokens tokens(document.tokens);
  const CharSlice source = *document.source;
  // Held for the build, so the thread's copies outlive it.
  const SharedExprHandle periods = period_expr_init();
  const SharedExprHandle abbreviations = abbreviation_expr_init();

  merge_runs(tokens, true);
  merge_runs(tokens, false);
  mark_paragraph_breaks(tokens);
  join_initialisms_and_ordinals(tokens, source);
  join_matches(tokens, source, *periods, true, starts_period_run);
  join_matches(tokens, source, *abbreviations, false, starts_abbreviation);
  hide_dotted_words(tokens, source, is_domain_word);
  hide_dotted_words(tokens, source, is_extension_word);
  join_tldr(tokens, source);
  join_letter_pairs(tokens, source, K::Ampersand, ampersand_pairs);
  join_letter_pairs(tokens, source, K::ForwardSlash, slash_pairs);
  pair_quotes(tokens);
  tokens.finish();
}

std::optional<std::span<const Token>> PieceIter::next() {
  if (finished_) return std::nullopt;
  for (std::size_t i = 0; i < rest_.size(); ++i) {
    const Token& t = rest_[i];
    bool ends = t.is<ParagraphBreak>();
    if (const Punctuation* p = t.as<Punctuation>()) {
      ends = punctuation_in(*p, {K::Period, K::Bang, K::Question}) ||
             (chunks_ && (p->kind == K::Quote || p->kind == K::Colon || p->kind == K::Semicolon ||
                          p->kind == K::Comma));
    }
    if (!ends) continue;
    const auto piece = rest_.first(i + 1);
    rest_ = rest_.subspan(i + 1);
    finished_ = rest_.empty();
    return piece;
  }
  finished_ = true;
  return rest_;
}

}  // namespace torvel
