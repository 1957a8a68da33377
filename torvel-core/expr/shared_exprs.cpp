/*
 * Builds the shared patterns and word sets that many rules reuse. Each Expr subclass builds its
 * pattern tree once, in a function-local static on its first run, and hands every run to that
 * tree, so all later calls share it. The word-set accessors build their sets once in the same way.
 * token_texts_join turns matched tokens back into text, optionally framed by dimmed context.
 */
#include "torvel-core/expr/shared_exprs.hpp"

#include "torvel-core/expr/builders.hpp"
#include "torvel-core/expr/predicates.hpp"
#include "torvel-core/expr/steps.hpp"

namespace torvel {

namespace {

ExprSequence one_step(ExprBox step) {
  ExprSequence seq;
  seq.then(std::move(step));
  return seq;
}

// Collects move-only boxes into a vector in argument order. A braced initializer list can't be
// used, because its elements are const and can't be moved out.
template <class... E>
std::vector<ExprBox> boxes(E... e) {
  std::vector<ExprBox> out;
  (out.push_back(std::move(e)), ...);
  return out;
}

// Matches either a single number word or a compound of a tens word, a hyphen or whitespace run,
// and a units word. LongestAlternative prefers the compound, so "twenty-one" (three tokens) wins
// over "twenty" alone. "ten-one" gives only "ten", because "ten" is not in the tens list.
ExprBox spelled_number_expr() {
  ExprSequence compound;
  compound.then(word_set_step({"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"}));
  compound.then(FirstAlternative(boxes(hyphen_step(), whitespace_run_step())));
  compound.then(word_set_step({"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}));
  return std::make_unique<LongestAlternative>(boxes(
      word_set_step({"one",     "two",     "three",    "four",     "five",    "six",     "seven",
                     "eight",   "nine",    "ten",      "eleven",   "twelve",  "thirteen", "fourteen",
                     "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty", "thirty",
                     "forty",   "fifty",   "sixty",    "seventy",  "eighty",  "ninety",  "zero"}),
      std::make_unique<ExprSequence>(std::move(compound))));
}

// The quantity is the longest of these alternatives: a spelled number, a numeral, "a"/"an", "a
// couple" with an optional " of", "few" with an optional leading "a ", or a dictionary quantifier.
// Nothing checks the unit against the quantity, so "one seconds" matches.
ExprBox duration_expr() {
  ExprSequence couple;
  append_word_str(couple, {"a", "couple"});
  ExprSequence of;
  append_word_str(append_seq(of, whitespace_seq()), {"of"});
  append_optional(couple, std::move(of));
  ExprSequence few;
  ExprSequence a_space;
  append_seq(append_word_str(a_space, {"a"}), whitespace_seq());
  append_optional(few, std::move(a_space));
  append_word_str(few, {"few"});
  ExprSequence seq;
  seq.then(LongestAlternative(boxes(std::make_unique<SpelledNumber>(), std::make_unique<ExprSequence>(number_seq()),
                                    word_set_step({"a", "an"}), std::make_unique<ExprSequence>(std::move(couple)),
                                    std::make_unique<ExprSequence>(std::move(few)),
                                    std::make_unique<ExprSequence>(one_step(quantifier_step())))));
  seq.then(whitespace_run_step());
  seq.then(word_set_step({"second", "seconds", "minute", "minutes", "hour", "hours", "day", "days", "week",
                          "weeks", "month", "months", "year", "years"}));
  return std::make_unique<ExprSequence>(std::move(seq));
}

// The 14 base forms, each also with "n't" and with "nt" (28 more), plus "cannot", give 43 entries.
// The suffixes go on every base, including forms already negated, so "won't" also yields
// "won'tnt".
WordGroup modal_verbs() {
  static constexpr std::string_view base[] = {"can",    "can't",  "could", "may",   "might", "must",  "shall",
                                              "shan't", "should", "will",  "won't", "would", "ought", "dare"};
  WordGroup group;
  for (std::string_view w : base) group.add(w);
  for (std::string_view w : base) {
    group.add(std::string(w) + "n't");
    group.add(std::string(w) + "nt");
  }
  group.add("cannot");
  return group;
}

// Wraps the before and after text in the ANSI codes for dim (ESC[2m) and reset (ESC[0m), leaving
// the matched text between them at normal weight.
std::string dimmed_context(std::span<const Token> before, std::span<const Token> matched,
                           std::span<const Token> after, CharSlice source) {
  return "\x1b[2m" + token_text_pieces(before, source) + "\x1b[0m" + token_text_pieces(matched, source) +
         "\x1b[2m" + token_text_pieces(after, source) + "\x1b[0m";
}

}  // namespace

ExprSequence whitespace_seq() { return one_step(whitespace_run_step()); }
ExprSequence number_seq() { return one_step(number_step()); }
ExprSequence any_word_seq() { return one_step(any_word_step()); }
ExprSequence any_token_seq() { return one_step(any_token_step()); }

std::optional<TokenSpan> SpelledNumber::run(std::size_t cursor, std::span<const Token> tokens,
                                            CharSlice source) const {
  // The pattern is fixed; one copy serves every thread.
  static const ExprBox pattern = spelled_number_expr();
  return pattern->run(cursor, tokens, source);
}

std::optional<TokenSpan> SpaceOrHyphen::run(std::size_t cursor, std::span<const Token> tokens,
                                            CharSlice source) const {
  static const FirstAlternative pattern(boxes(whitespace_run_step(), hyphen_step()));
  return pattern.run(cursor, tokens, source);
}

std::optional<TokenSpan> DurationPhrase::run(std::size_t cursor, std::span<const Token> tokens,
                                             CharSlice source) const {
  static const ExprBox pattern = duration_expr();
  return pattern->run(cursor, tokens, source);
}

// The dictionary test runs first. The nonstandard list is tried only when that fails and the flag
// is set, so standard forms match whatever the flag says.
std::optional<TokenSpan> ReflexivePronoun::run(std::size_t cursor, std::span<const Token> tokens,
                                               CharSlice source) const {
  static const ExprBox dictionary_forms = reflexive_pronoun_step();
  static const ExprBox nonstandard_forms = word_set_step({"hisself", "oneselves", "theirself", "theirselves"});
  if (auto m = dictionary_forms->run(cursor, tokens, source)) return m;
  if (nonstandard) return nonstandard_forms->run(cursor, tokens, source);
  return std::nullopt;
}

const WordGroup& adjectives_taking_to() {
  static const WordGroup set{"accustomed", "addicted", "adjacent",  "allergic",  "attached",    "attuned",
                             "committed",  "connected", "dedicated", "devoted",   "immune",      "oblivious",
                             "opposed",    "partial",  "prone",     "receptive", "related",     "resistant",
                             "sensitive",  "subject",  "susceptible", "used"};
  return set;
}

const WordGroup& modal_verb_set() {
  static const WordGroup set = modal_verbs();
  return set;
}

// Builds its own WordGroup from modal_verbs. It is a separate object from modal_verb_set's, with
// equal content.
const WordGroup& modal_verb_set_b() {
  static const WordGroup set = modal_verbs();
  return set;
}

// Without context, returns the plain joined text of the matched tokens. With a pair, `first` is
// the tokens before the match and `second` the tokens after it.
std::string token_texts_join(std::span<const Token> matched,
                             std::optional<std::pair<std::span<const Token>, std::span<const Token>>> context,
                             CharSlice source) {
  if (!context) return token_text_pieces(matched, source);
  return dimmed_context(context->first, matched, context->second, source);
}

}  // namespace torvel
