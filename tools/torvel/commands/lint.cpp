// torvel lint [--rule NAME]... [FILE]: runs the curated group, or only the
// named rules, over a text; one JSON object a line per lint.
#include <fmt/format.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "core/grammar_front.hpp"
#include "tools/torvel/command.hpp"
#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/linting/curated_group.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"

namespace torvel::tool {
namespace {

// Each suggestion becomes an object with exactly one key naming its kind.
nlohmann::ordered_json suggestion_json(const Suggestion& s) {
  nlohmann::ordered_json j;
  switch (s.kind) {
    case SuggestionKind::ReplaceWith:
      j["replace_with"] = encode_utf8(s.chars);
      break;
    case SuggestionKind::InsertAfter:
      j["insert_after"] = encode_utf8(s.chars);
      break;
    case SuggestionKind::Remove:
      j["remove"] = true;
      break;
  }
  return j;
}

// Usage errors (a --rule without a name, or an unknown rule) exit with 2, and input errors exit
// with 1. Arguments that are not --rule pairs go to read_input, which accepts at most one file.
int run_lint(std::span<const std::string> args) {
  std::vector<std::string> rules;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--rule") {
      if (i + 1 == args.size()) {
        fmt::print(stderr, "torvel lint: --rule needs a rule name\n");
        return 2;
      }
      rules.push_back(args[++i]);
    } else {
      rest.push_back(args[i]);
    }
  }
  auto text = read_input(rest);
  if (!text) {
    fmt::print(stderr, "torvel lint: {}\n", text.error());
    return 1;
  }
  LintGroup group = build_curated_group(shared_fst_dictionary());
  // With --rule given, a switch set with only the named rules on replaces the group's config;
  // every name is checked before anything runs.
  if (!rules.empty()) {
    LintGroupSwitches only;
    for (const std::string& name : rules) {
      if (!group.contains(name)) {
        // The name is printed as a JSON string, so quotes and odd characters show plainly.
        fmt::print(stderr, "torvel lint: no rule named {}\n", nlohmann::json(name).dump());
        return 2;
      }
      config_set(only, name, true);
    }
    group.set_config(std::move(only));
  }
  const Document document = core::grammar_document(*text);
  for (auto& [name, lints] : group.run(document)) {
    for (const Lint& lint : lints) {
      nlohmann::ordered_json j;
      j["rule"] = name;
      j["kind"] = lint_kind_name(lint.lint_kind);
      j["start"] = lint.span.start;
      j["end"] = lint.span.end;
      const std::u32string_view chars = document.chars();
      // The end is clamped to the document length, and the text is empty when the span is empty or
      // starts past the end; on a 7-character document, span 5..9 gives characters 5 and 6.
      const std::size_t end = std::min<std::size_t>(lint.span.end, chars.size());
      j["text"] = lint.span.start < end ? encode_utf8(chars.substr(lint.span.start, end - lint.span.start)) : "";
      j["message"] = lint.message;
      // Always an array, empty when the lint has no suggestions.
      j["suggestions"] = nlohmann::ordered_json::array();
      for (const Suggestion& s : lint.suggestions) j["suggestions"].push_back(suggestion_json(s));
      j["priority"] = lint.priority;
      std::cout << j.dump() << '\n';
    }
  }
  return 0;
}

const Registration lint{{"lint", "lint [--rule NAME]... [FILE]",
                         "run the curated rules (or only the named ones) and print each lint as JSON", run_lint}};

}  // namespace
}  // namespace torvel::tool
