// The built-in sources: the table's shape, and every source's own examples
// run through its compiled rule on a tagged document.
#include "torvel-core/ostic/rule_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "torvel-brill/tagger.hpp"
#include "torvel-brill/tagger_model.hpp"
#include "torvel-core/document.hpp"
#include "torvel-core/ostic/rule_source.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"

namespace torvel {
namespace {

bool is_rule_name(std::string_view name) {
  return !name.empty() && name.front() >= 'A' && name.front() <= 'Z' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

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
  static const auto model = tagger_model_load();
  static const auto dictionary = shared_fst_dictionary();
  Document document = document_from_str(text);
  SentenceIter sentences(document.tokens);
  std::size_t offset = 0;
  while (auto sentence = sentences.next()) {
    std::vector<std::size_t> indices;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < sentence->size(); ++i) {
      if ((*sentence)[i].is_whitespace()) continue;
      indices.push_back(offset + i);
      texts.push_back(document.get_span_content_string((*sentence)[i].span));
    }
    const auto tags = tag_words(*model, texts, std::vector<bool>(texts.size(), false));
    for (std::size_t k = 0; k < indices.size(); ++k) {
      Token& token = document.tokens[indices[k]];
      Word* word = token.as<Word>();
      if (word == nullptr) continue;
      const MetadataRef found = dictionary->get_metadata(span_content(token, document.chars()));
      if (!found) continue;
      DictWordMetadata metadata = *found;
      metadata.pos_tag = tags[k] ? tags[k] : metadata_upos(metadata);
      word->metadata = std::move(metadata);
    }
    offset += sentence->size();
  }
  return document;
}

// The replacement in the letter case of the replaced text, letter by
// letter; past its end the last letter's case goes on.
std::u32string in_case_of(std::u32string_view replacement, std::u32string_view model) {
  const auto is_upper = [](char32_t c) { return c >= U'A' && c <= U'Z'; };
  const auto is_lower = [](char32_t c) { return c >= U'a' && c <= U'z'; };
  std::u32string out(replacement);
  bool upper = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i < model.size()) {
      if (!is_upper(model[i]) && !is_lower(model[i])) continue;
      upper = is_upper(model[i]);
    }
    if (upper && is_lower(out[i])) out[i] -= U'a' - U'A';
    if (!upper && is_upper(out[i])) out[i] += U'a' - U'A';
  }
  return out;
}

struct Fix {
  Span span;
  std::optional<std::u32string> replacement;
};

// The lints of one rule over the text: a span per match, with the first
// replacement when the rule offers one.
std::vector<Fix> run_rule(const CompiledOsticRule& rule, const Document& document) {
  std::vector<Fix> fixes;
  const auto add = [&](std::span<const Token> piece) {
    ExprMatches matches(*rule.main, piece, document.chars());
    while (auto m = matches.next()) {
      if (m->empty()) continue;
      Span span{piece[m->start].span.start, piece[m->start].span.end};
      for (std::uint64_t i = m->start; i < m->end; ++i) {
        span.start = std::min(span.start, piece[i].span.start);
        span.end = std::max(span.end, piece[i].span.end);
      }
      Fix fix{span, std::nullopt};
      if (!rule.becomes.empty()) {
        const std::u32string text = decode_utf8(rule.becomes.front());
        fix.replacement = rule.strategy == ReplacementStrategy::Exact
                              ? text
                              : in_case_of(text, document.get_span_content(span));
      }
      fixes.push_back(std::move(fix));
    }
  };
  if (rule.scope == Scope::Sentence) {
    SentenceIter it(document.tokens);
    while (auto piece = it.next()) add(*piece);
  } else {
    ChunkIter it(document.tokens);
    while (auto piece = it.next()) add(*piece);
  }
  return fixes;
}

std::string apply_fixes(const std::vector<Fix>& fixes, const Document& document) {
  std::u32string out;
  std::uint64_t at = 0;
  const CharSlice chars = document.chars();
  for (const Fix& fix : fixes) {
    if (fix.span.start < at || !fix.replacement) continue;
    out.append(chars.substr(at, fix.span.start - at));
    out.append(*fix.replacement);
    at = fix.span.end;
  }
  out.append(chars.substr(at));
  return encode_utf8(out);
}

// Applies the first suggestion of each lint and checks again, until the
// text stops changing: one fix may make room for the next, as when commas
// go in around a phrase one at a time.
std::string corrected(const CompiledOsticRule& rule, std::string text) {
  for (int pass = 0; pass < 20; ++pass) {
    const Document document = tagged_document(text);
    std::string next = apply_fixes(run_rule(rule, document), document);
    if (next == text) return text;
    text = std::move(next);
  }
  return text + " (still changing after 20 passes)";
}

// The source line numbers of the `test` and `allows` statements, in order.
std::vector<std::size_t> example_lines(std::string_view source) {
  std::vector<std::size_t> lines;
  std::size_t number = 1;
  for (std::size_t at = 0; at <= source.size(); ++number) {
    const std::size_t end = std::min(source.find('\n', at), source.size());
    std::string_view line = source.substr(at, end - at);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (line.starts_with("test") || line.starts_with("allows")) lines.push_back(number);
    at = end + 1;
  }
  return lines;
}

TEST(OsticRuleList, EverySourcePassesItsExamples) {
  for (const auto& [name, source] : all_sources()) {
    const auto rule = compile_rule_source(source);
    ASSERT_TRUE(rule.has_value()) << name << ": " << debug_text(rule.error());
    const auto lines = example_lines(source);
    std::size_t k = 0;
    for (const OsticStmt& stmt : *rule->statements) {
      if (stmt.kind != OsticStmt::Kind::Test && stmt.kind != OsticStmt::Kind::Allows) continue;
      const std::size_t line = k < lines.size() ? lines[k] : 0;
      ++k;
      if (stmt.kind == OsticStmt::Kind::Test) {
        EXPECT_EQ(corrected(*rule, stmt.text), stmt.expected) << name << " line " << line;
      } else {
        const auto fixes = run_rule(*rule, tagged_document(stmt.text));
        EXPECT_TRUE(fixes.empty()) << name << " line " << line << ": " << fixes.size() << " lints";
      }
    }
  }
}

}  // namespace
}  // namespace torvel
