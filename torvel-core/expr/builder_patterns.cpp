/*
 * Builds the document builder's two token patterns, a period run and an abbreviation, from small
 * single-token steps. Each is cached per thread in a thread_local handle. Every call on a thread
 * returns a handle to that thread's one object.
 */
#include "torvel-core/expr/builder_patterns.hpp"

#include <initializer_list>
#include <string_view>

#include "torvel-core/lexing/chars.hpp"

namespace torvel {

namespace {

ExprBox period_step() {
  return std::make_unique<Step>(
      [](const Token& t, CharSlice) { return t.is_punctuation(PunctuationKind::Period); });
}

// The views are copied into the lambda, so the characters they point at must outlive the step. The
// callers here pass string literals.
ExprBox word_step(std::initializer_list<std::string_view> words) {
  std::vector<std::string_view> list(words);
  return std::make_unique<Step>([list](const Token& t, CharSlice source) {
    return t.is<Word>() && chars_match_any_str(span_content(t, source), list);
  });
}

// One or more whitespace tokens.
class WhitespaceRun final : public Expr {
 public:
  // An empty run fails, so a sequence using this step needs at least one whitespace token at the
  // cursor.
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice) const override {
    std::size_t end = cursor;
    while (token_at(end, tokens) && tokens[end].is_whitespace()) ++end;
    if (end == cursor) return std::nullopt;
    return TokenSpan{cursor, end};
  }
};

SharedExprHandle build_period_run() {
  auto one = std::make_unique<ExprSequence>();
  one->then(period_step());
  // The single period step is wrapped in a sequence and handed to Repeating with the count 2.
  return std::make_shared<Repeating>(std::move(one), 2);
}

SharedExprHandle build_abbreviation() {
  auto short_form = std::make_unique<ExprSequence>();
  short_form->then(word_step({"esp", "etc", "vs"})).then(period_step());
  auto et_al = std::make_unique<ExprSequence>();
  et_al->then(word_step({"et"})).then(WhitespaceRun{}).then(word_step({"al"})).then(period_step());
  std::vector<ExprBox> alternatives;
  alternatives.push_back(std::move(short_form));
  alternatives.push_back(std::move(et_al));
  // The short forms are tried before "et al", but the two begin with different words, so the order
  // never changes which one matches.
  return std::make_shared<FirstAlternative>(std::move(alternatives));
}

}  // namespace

SharedExprHandle period_expr_init() {
  // The pattern is built on the first call on each thread, and each call returns a copy of the
  // shared handle.
  thread_local const SharedExprHandle pattern = build_period_run();
  return pattern;
}

SharedExprHandle abbreviation_expr_init() {
  thread_local const SharedExprHandle pattern = build_abbreviation();
  return pattern;
}

}  // namespace torvel
