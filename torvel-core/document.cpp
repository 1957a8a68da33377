#include "torvel-core/document.hpp"

#include <algorithm>
#include <array>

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

// The tokens a pass absorbs, removed together when the pass ends.
class Pass {
 public:
  explicit Pass(std::vector<Token>& tokens) : tokens_(tokens) {}
  ~Pass() { remove_token_indices(tokens_, removed_); }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  // Extends token `into` over tokens (into, last] and drops those.
  void absorb(std::size_t into, std::size_t last) {
    tokens_[into].span.end = tokens_[last].span.end;
    for (std::size_t i = into + 1; i <= last; ++i) removed_.push_back(i);
  }

 private:
  std::vector<Token>& tokens_;
  std::vector<std::size_t> removed_;
};

std::uint64_t* run_count(Token& t, bool spaces) {
  if (spaces) {
    Space* s = t.as<Space>();
    return s ? &s->count : nullptr;
  }
  Newline* n = t.as<Newline>();
  return n ? &n->count : nullptr;
}

void merge_runs(std::vector<Token>& tokens, bool spaces) {
  Pass pass(tokens);
  for (std::size_t i = 0; i < tokens.size();) {
    std::uint64_t* count = run_count(tokens[i], spaces);
    std::size_t j = i + 1;
    if (count != nullptr) {
      while (j < tokens.size()) {
        const std::uint64_t* more = run_count(tokens[j], spaces);
        if (more == nullptr) break;
        *count += *more;
        ++j;
      }
      if (j > i + 1) pass.absorb(i, j - 1);
    }
    i = j;
  }
}

void mark_paragraph_breaks(std::vector<Token>& tokens) {
  for (Token& t : tokens) {
    if (const Newline* n = t.as<Newline>(); n != nullptr && n->count >= 2) t.kind = ParagraphBreak{};
  }
}

bool is_period(const Token& t) { return t.is_punctuation(K::Period); }

bool is_word_of_length(const Token& t, std::size_t n) { return t.is<Word>() && t.span.size() == n; }

void join_initialisms(std::vector<Token>& tokens) {
  if (tokens.size() < 2) return;
  Pass pass(tokens);
  auto pair_at = [&](std::size_t i) {
    return i + 1 < tokens.size() && is_word_of_length(tokens[i], 1) && is_period(tokens[i + 1]);
  };
  for (std::size_t i = 0; i + 1 < tokens.size();) {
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

void join_ordinals(std::vector<Token>& tokens, CharSlice source) {
  if (tokens.size() < 2) return;
  Pass pass(tokens);
  static constexpr std::array<std::string_view, 4> endings = {"th", "st", "nd", "rd"};
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    Number* number = tokens[i].as<Number>();
    if (number == nullptr || !is_word_of_length(tokens[i + 1], 2)) continue;
    const CharSlice ending = span_content(tokens[i + 1], source);
    for (std::size_t k = 0; k < endings.size(); ++k) {
      if (!chars_match_str(ending, endings[k])) continue;
      number->suffix = static_cast<OrdinalSuffix>(k);
      pass.absorb(i, i + 1);
      ++i;
      break;
    }
  }
}

// Joins every match of a pattern into its first token.
void join_matches(std::vector<Token>& tokens, CharSlice source, const Expr& pattern, bool to_ellipsis) {
  Pass pass(tokens);
  ExprMatches matches(pattern, tokens, source);
  while (auto m = matches.next()) {
    if (m->empty()) continue;
    if (to_ellipsis) tokens[m->start].kind = Punctuation(K::Ellipsis);
    pass.absorb(m->start, m->end - 1);
  }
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
void hide_dotted_words(std::vector<Token>& tokens, CharSlice source, WordTest word_test) {
  const std::size_t n = tokens.size();
  if (n < 2) return;
  Pass pass(tokens);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (!is_period(tokens[i]) || !tokens[i + 1].is<Word>()) continue;
    if (!word_test(span_content(tokens[i + 1], source))) continue;
    const bool alone = (i == 0 || tokens[i - 1].is_whitespace()) &&
                       (i + 2 == n || tokens[i + 2].is_whitespace());
    const bool bracketed = i > 0 && tokens[i - 1].is_punctuation(K::OpenRound) && i + 2 < n &&
                           tokens[i + 2].is_punctuation(K::CloseRound);
    if (!alone && !bracketed) continue;
    tokens[i].kind = Unlintable{};
    pass.absorb(i, i + 1);
    ++i;
  }
}

bool word_is(const Token& t, CharSlice source, std::initializer_list<std::string_view> texts) {
  return t.is<Word>() && chars_match_any_str(span_content(t, source), texts);
}

void join_tldr(std::vector<Token>& tokens, CharSlice source) {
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
void join_letter_pairs(std::vector<Token>& tokens, CharSlice source, PunctuationKind mark,
                       std::span<const std::string_view> pairs) {
  if (tokens.size() <= 2) return;
  Pass pass(tokens);
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (!is_word_of_length(tokens[i], 1) || !tokens[i + 1].is_punctuation(mark) ||
        !is_word_of_length(tokens[i + 2], 1))
      continue;
    const char32_t a = span_content(tokens[i], source)[0] | 0x20;
    const char32_t b = span_content(tokens[i + 2], source)[0] | 0x20;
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

bool opens_quote_after(const Token& t) {
  if (t.is_whitespace()) return true;
  const Punctuation* p = t.as<Punctuation>();
  if (p == nullptr) return false;
  switch (p->kind) {
    case K::EnDash: case K::EmDash: case K::OpenSquare: case K::OpenRound: case K::OpenCurly:
    case K::Apostrophe: case K::LessThan: case K::OpenSingleQuote:
      return true;
    default:
      return false;
  }
}

bool is_content(const Token& t) {
  return t.is<Word>() || t.is<Decade>() || t.is<Number>() || t.is<EmailAddress>() || t.is<Hostname>();
}

Punctuation* quote_of(Token& t) {
  Punctuation* p = t.as<Punctuation>();
  return p != nullptr && p->kind == K::Quote ? p : nullptr;
}

void pair_quotes_in(std::vector<Token>& tokens, std::size_t begin, std::size_t end) {
  std::vector<std::size_t> candidates;
  bool content = false;
  for (std::size_t i = begin; i < end; ++i) {
    if (quote_of(tokens[i]) != nullptr &&
        (i == begin || !content || opens_quote_after(tokens[i - 1]))) {
      candidates.push_back(i);
    }
    content = content || is_content(tokens[i]);
  }
  // The next quote after each position, found from the back.
  std::vector<std::size_t> next_quote(end - begin, end);
  std::size_t after = end;
  for (std::size_t i = end; i-- > begin;) {
    next_quote[i - begin] = after;
    if (quote_of(tokens[i]) != nullptr) after = i;
  }
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    const std::size_t open = *it;
    const std::size_t close = next_quote[open - begin];
    if (close == end || quote_of(tokens[close])->twin) continue;
    quote_of(tokens[open])->twin = close;
    quote_of(tokens[close])->twin = open;
  }
}

void pair_quotes(std::vector<Token>& tokens) {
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
  std::vector<Token>& tokens = document.tokens;
  const CharSlice source = *document.source;
  // Held for the build, so the thread's copies outlive it.
  const SharedExprHandle periods = period_expr_init();
  const SharedExprHandle abbreviations = abbreviation_expr_init();

  merge_runs(tokens, true);
  merge_runs(tokens, false);
  mark_paragraph_breaks(tokens);
  join_initialisms(tokens);
  join_ordinals(tokens, source);
  join_matches(tokens, source, *periods, true);
  join_matches(tokens, source, *abbreviations, false);
  hide_dotted_words(tokens, source, is_domain_word);
  hide_dotted_words(tokens, source, is_extension_word);
  join_tldr(tokens, source);
  join_letter_pairs(tokens, source, K::Ampersand, ampersand_pairs);
  join_letter_pairs(tokens, source, K::ForwardSlash, slash_pairs);
  pair_quotes(tokens);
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
