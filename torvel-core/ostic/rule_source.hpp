// A whole rule source compiled into the parts of one rule: its pattern, its
// texts and its settings. Parsed sources are kept in one process-wide cache.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/expr/rule_helpers.hpp"
#include "torvel-core/expr/word_matcher.hpp"
#include "torvel-core/linting/lint.hpp"
#include "torvel-core/ostic/parsing/parser.hpp"

namespace torvel {

using OsticStatements = std::shared_ptr<const std::vector<OsticStmt>>;

struct CompiledOsticRule {
  std::string description;
  std::string message;
  std::vector<std::string> becomes;
  SharedExprHandle main;
  // The source as parsed and optimised, shared with the cache.
  OsticStatements statements;
  ReplacementStrategy strategy = ReplacementStrategy::MatchCase;
  Scope scope = Scope::Chunk;
  LintKind kind = LintKind::Miscellaneous;
};

// May run on any thread. Every call compiles fresh expressions; only the
// parse is cached.
OsticResult<CompiledOsticRule> compile_rule_source(std::string_view source);

// The last `let` of that name.
const OsticValue* find_let(const std::vector<OsticStmt>& statements, std::string_view name);

}  // namespace torvel
