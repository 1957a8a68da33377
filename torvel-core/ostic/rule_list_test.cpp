// The built-in sources: the table's shape, and every source's own examples
// run through its compiled rule on a tagged document.
#include "torvel-core/ostic/rule_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "torvel-brill/tagger.hpp"
#include "torvel-brill/tagger_model.hpp"
#include "torvel-core/document.hpp"
#include "torvel-core/ostic/ostic_rules.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"

namespace torvel {
namespace {

// The name must be non-empty, start with an ASCII capital, and hold only ASCII letters and digits.
// For example, "Abc1" passes while "abc" and "A_b" fail.
bool is_rule_name(std::string_view name) {
  return !name.empty() && name.front() >= 'A' && name.front() <= 'Z' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

// Top-level names and group names share one set, so a group may not reuse a top-level rule's name.
// Each group needs at least two members. Each part must be sorted by byte comparison of its names.
TEST(OsticRuleList, TableShape) {
  const OsticRuleTable& table = ostic_rules_generated_list();
  ASSERT_FALSE(table.top_level.empty());
  std::set<std::string_view> top_names;
  for (const auto& entry : table.top_level) {
    EXPECT_TRUE(is_rule_name(entry.name)) << entry.name;
    EXPECT_TRUE(top_names.insert(entry.name).second) << entry.name;
  }
  for (const auto& group : table.sub_groups) {
    EXPECT_TRUE(is_rule_name(group.name)) << group.name;
    EXPECT_TRUE(top_names.insert(group.name).second) << group.name;
    EXPECT_GE(group.members.size(), 2u) << group.name;
    std::set<std::string_view> members;
    for (const auto& member : group.members) {
      EXPECT_TRUE(is_rule_name(member.name)) << group.name << "/" << member.name;
      EXPECT_TRUE(members.insert(member.name).second) << group.name << "/" << member.name;
    }
    EXPECT_TRUE(std::is_sorted(group.members.begin(), group.members.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
  }
  EXPECT_TRUE(std::is_sorted(table.top_level.begin(), table.top_level.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
  EXPECT_TRUE(std::is_sorted(table.sub_groups.begin(), table.sub_groups.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
}

// Each rule with its name as the lint list shows it: "Group/Member" inside
// a sub-group.
std::vector<std::pair<std::string, std::string_view>> all_sources() {
  std::vector<std::pair<std::string, std::string_view>> out;
  const OsticRuleTable& table = ostic_rules_generated_list();
  for (const auto& entry : table.top_level) out.emplace_back(std::string(entry.name), entry.source);
  for (const auto& group : table.sub_groups) {
    for (const auto& member : group.members) {
      out.emplace_back(std::string(group.name) + "/" + std::string(member.name), member.source);
    }
  }
  return out;
}

// The text with its words tagged and given their dictionary records, as
// the rules see it.
Document tagged_document(std::string_view text) {
  // The tagger model and dictionary are loaded once and shared by every document the test builds.
  static const auto model = tagger_model_load();
  static const auto dictionary = shared_fst_dictionary();
  Document document = document_from_str(text);
  SentenceIter sentences(document.tokens);
  // offset is the document index of the current sentence's first token, advanced by each
  // sentence's size after it is handled.
  std::size_t offset = 0;
  while (auto sentence = sentences.next()) {
    std::vector<std::size_t> indices;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < sentence->size(); ++i) {
      // Whitespace is skipped so that tags[k] and indices[k] refer to the same word.
      if ((*sentence)[i].is_whitespace()) continue;
      indices.push_back(offset + i);
      texts.push_back(document.get_span_content_string((*sentence)[i].span));
    }
    const auto tags = tag_words(*model, texts, std::vector<bool>(texts.size(), false));
    for (std::size_t k = 0; k < indices.size(); ++k) {
      Token& token = document.tokens[indices[k]];
      Word* word = token.as<Word>();
      // Non-word tokens, and words the dictionary lacks, keep whatever metadata the document gave
      // them.
      if (word == nullptr) continue;
      const MetadataRef found = dictionary->get_metadata(span_content(token, document.chars()));
      if (!found) continue;
      DictWordMetadata metadata = *found;
      // The tagger's tag wins; when it gives none, the dictionary record's own tag is used.
      metadata.pos_tag = tags[k] ? tags[k] : metadata_upos(metadata);
      word->metadata = std::move(metadata);
    }
    offset += sentence->size();
  }
  return document;
}

// The rule's lints, piece by piece as its group runs it.
std::vector<Lint> run_rule(const OsticRules& rule, const Document& document) {
  std::vector<Lint> lints;
  // add drains whichever iterator it is given and lints each piece in turn, appending lints in
  // piece order.
  const auto add = [&](auto it) {
    while (auto piece = it.next()) {
      for (Lint& lint : pattern_lint_loop(rule, *piece, document.chars(), MatchCall::Plain)) {
        lints.push_back(std::move(lint));
      }
    }
  };
  // Sentence-scoped rules run per sentence; every other scope runs per chunk.
  if (rule.rule().scope == Scope::Sentence) {
    add(SentenceIter(document.tokens));
  } else {
    add(ChunkIter(document.tokens));
  }
  return lints;
}

std::string apply_first_suggestions(const std::vector<Lint>& lints, const Document& document) {
  std::u32string out;
  // at is the character index up to which the text has been copied. A lint that starts before it,
  // overlapping an applied fix, is skipped, as is one with no suggestion.
  std::uint64_t at = 0;
  const CharSlice chars = document.chars();
  for (const Lint& lint : lints) {
    if (lint.span.start < at || lint.suggestions.empty()) continue;
    const Suggestion& fix = lint.suggestions.front();
    // InsertAfter copies through the lint's end and then inserts. ReplaceWith copies up to the
    // start and writes its characters in place of the span. Any other suggestion copies up to the
    // start and drops the span. For example, in "a b" a replacement of span [1,2) with "," yields
    // "a" then ",", then at becomes 2 and "b" follows, giving "a,b".
    if (const auto* insert = std::get_if<InsertAfter>(&fix)) {
      out.append(chars.substr(at, lint.span.end - at));
      out.append(insert->chars);
    } else {
      out.append(chars.substr(at, lint.span.start - at));
      if (const auto* replace = std::get_if<ReplaceWith>(&fix)) out.append(replace->chars);
    }
    at = lint.span.end;
  }
  out.append(chars.substr(at));
  return encode_utf8(out);
}

// Applies the first suggestion of each lint and checks again, until the
// text stops changing: one fix may make room for the next, as when commas
// go in around a phrase one at a time.
std::string corrected(const OsticRules& rule, std::string text) {
  // At most 20 passes run. If the text is still changing, the appended note makes the comparison
  // with the expected text fail with a readable reason.
  for (int pass = 0; pass < 20; ++pass) {
    const Document document = tagged_document(text);
    std::string next = apply_first_suggestions(run_rule(rule, document), document);
    // Stops at the first pass that leaves the text unchanged.
    if (next == text) return text;
    text = std::move(next);
  }
  return text + " (still changing after 20 passes)";
}

// The source line numbers of the `test` and `allows` statements, in order.
std::vector<std::size_t> example_lines(std::string_view source) {
  std::vector<std::size_t> lines;
  // Lines are numbered from 1. The loop runs while at <= size, so a final line with no newline is
  // still seen. After it, at becomes size + 1 and the loop ends.
  std::size_t number = 1;
  for (std::size_t at = 0; at <= source.size(); ++number) {
    const std::size_t end = std::min(source.find('\n', at), source.size());
    std::string_view line = source.substr(at, end - at);
    // When a line is all spaces and tabs, npos is clamped to the line's size, leaving it empty.
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (line.starts_with("test") || line.starts_with("allows")) lines.push_back(number);
    at = end + 1;
  }
  return lines;
}

TEST(OsticRuleList, EverySourcePassesItsExamples) {
  for (const auto& [name, source] : all_sources()) {
    auto compiled = compile_rule_source(source);
    ASSERT_TRUE(compiled.has_value()) << name << ": " << debug_text(compiled.error());
    const OsticRules rule(std::move(*compiled));
    const auto lines = example_lines(source);
    std::size_t k = 0;
    // The nth test or allows statement is paired with the nth matching line. If there are more
    // statements than lines, the line reported is 0.
    for (const OsticStmt& stmt : *rule.rule().statements) {
      if (stmt.kind != OsticStmt::Kind::Test && stmt.kind != OsticStmt::Kind::Allows) continue;
      const std::size_t line = k < lines.size() ? lines[k] : 0;
      ++k;
      if (stmt.kind == OsticStmt::Kind::Test) {
        // A test must correct to exactly its expected text, while an allows text must produce no
        // lints at all.
        EXPECT_EQ(corrected(rule, stmt.text), stmt.expected) << name << " line " << line;
      } else {
        const auto lints = run_rule(rule, tagged_document(stmt.text));
        EXPECT_TRUE(lints.empty()) << name << " line " << line << ": " << lints.size() << " lints";
      }
    }
  }
}

}  // namespace
}  // namespace torvel
