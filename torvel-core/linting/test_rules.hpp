// Small rules for tests: a pattern rule that flags one word, and a
// whole-document rule that gives fixed lints.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/linting/linter.hpp"

namespace torvel::testing {

// Flags every word token equal to `word`; counts its matches.
class WordRule final : public ExprLinter {
 public:
  // The counter is a shared pointer, so a test can keep a copy and still read the count after the
  // rule has been moved into a group.
  explicit WordRule(std::u32string word, LintKind kind = LintKind::WordChoice,
                    std::shared_ptr<int> calls = std::make_shared<int>(0))
      : calls(std::move(calls)),
        step_([w = std::move(word)](const Token& t, CharSlice source) {
          // The comparison is exact and case-sensitive; only `Word` tokens can match.
          return t.is<Word>() && span_content(t, source) == w;
        }),
        kind_(kind) {}
  const Expr& expr() const override { return step_; }
  std::optional<Lint> lint_for_match(std::span<const Token> matched, CharSlice) const override {
    ++*calls;
    // Runs once per match and always yields a lint over the first matched token, with a single "x"
    // replacement.
    return Lint{matched.front().span, kind_, {Suggestion::replace_with(U"x")}, "word found", default_priority};
  }
  std::string description() const override { return "Flags one word."; }
  std::shared_ptr<int> calls;

 private:
  Step step_;
  LintKind kind_;
};

class FixedLinter final : public Linter {
 public:
  // Returns the same stored lints on every call, whatever the document, and counts the calls.
  explicit FixedLinter(std::vector<Lint> lints, std::shared_ptr<int> calls = std::make_shared<int>(0))
      : calls(std::move(calls)), lints_(std::move(lints)) {}
  std::vector<Lint> lint(const Document&) override {
    ++*calls;
    return lints_;
  }
  std::string description() const override { return "Fixed lints."; }
  std::shared_ptr<int> calls;

 private:
  std::vector<Lint> lints_;
};

// A Grammar lint over a character span, with no suggestions, for tests of ordering and priority.
inline Lint lint_at(std::uint64_t start, std::uint64_t end, std::uint8_t priority = default_priority,
                    std::string message = "m") {
  return Lint{{start, end}, LintKind::Grammar, {}, std::move(message), priority};
}

}  // namespace torvel::testing
