/*
 * Turns compiled rule sources into lint rules and gathers the built-in table into one group.
 * add_ostic_rule compiles one source and registers it as a sentence rule or an expression rule
 * according to its scope. ostic_rules_new does this for each top-level entry, and also builds a
 * separate group for each sub-group's members, which it registers whole as one linter.
 * lint_for_match builds a lint from the tokens an expression matched.
 */
#include "torvel-core/ostic/ostic_rules.hpp"

#include <algorithm>
#include <memory>

#include "torvel-core/expr/suggestion.hpp"
#include "torvel-core/lexing/fatal.hpp"
#include "torvel-core/ostic/rule_list.hpp"

namespace torvel {

std::optional<Lint> OsticRules::lint_for_match(std::span<const Token> matched, CharSlice source) const {
  if (matched.empty()) return std::nullopt;
  // The span runs from the smallest start to the largest end among the matched tokens, whatever
  // their order.
  Span span = matched.front().span;
  for (const Token& token : matched) {
    span.start = std::min(span.start, token.span.start);
    span.end = std::max(span.end, token.span.end);
  }
  const std::u32string_view text = span_content(span, source);
  Lint lint;
  lint.span = span;
  lint.lint_kind = rule_.kind;
  lint.message = rule_.message;
  lint.priority = ostic_priority;
  // One suggestion per `becomes` text, in order. Exact inserts the text as written; otherwise its
  // case follows the matched text, so "doing" over "DOIN" becomes "DOING".
  for (const std::string& becomes : rule_.becomes) {
    lint.suggestions.push_back(rule_.strategy == ReplacementStrategy::Exact
                                   ? Suggestion(ReplaceWith{decode_utf8(becomes)})
                                   : replace_with_match_case_str(becomes, text));
  }
  return lint;
}

void add_ostic_rule(LintGroup& group, std::string_view name, std::string_view source) {
  auto rule = compile_rule_source(source);
  // The death test matches this message text together with the error's debug text.
  if (!rule) fatal("called `Result::unwrap()` on an `Err` value: " + debug_text(rule.error()));
  const Scope scope = rule->scope;
  auto linter = std::make_unique<OsticRules>(std::move(*rule));
  if (scope == Scope::Sentence) {
    group.add_sentence_rule(name, std::move(linter));
  } else {
    group.add_expr_linter(name, std::move(linter));
  }
}

LintGroup ostic_rules_new() {
  const OsticRuleTable& table = ostic_rules_generated_list();
  LintGroup group = lint_group_new();
  for (const OsticRuleEntry& entry : table.top_level) add_ostic_rule(group, entry.name, entry.source);
  for (const OsticSubGroup& sub : table.sub_groups) {
    LintGroup members = lint_group_new();
    for (const OsticRuleEntry& member : sub.members) add_ostic_rule(members, member.name, member.source);
    // Members are switched on inside their own group; the switch at the end covers the top-level
    // rules and the sub-groups as whole linters.
    members.set_all_rules_state(SwitchState::On);
    group.add_linter(sub.name, std::make_unique<LintGroup>(std::move(members)));
  }
  group.set_all_rules_state(SwitchState::On);
  return group;
}

}  // namespace torvel
