/*
 * Compiles a rule source in two stages: a parse cached process-wide by the source text, and a
 * compile of the expressions that runs afresh on every call. parse_source decodes, lexes and
 * parses the text, then optimises every expression definition until a whole sweep changes nothing,
 * and stores the result as an immutable shared list in RuleParseCache. compile_rule_source
 * compiles the expression definitions in source order into a name map and takes "main". It then
 * reads the required texts and the optional settings with find_let, where the last `let` of a name
 * wins. The first failing step's error is returned.
 */
#include "torvel-core/ostic/rule_source.hpp"

#include <list>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "torvel-core/ostic/compiler.hpp"

namespace torvel {

namespace {

// Parsed sources by their text, least recently added first to go. Lookups
// leave the order alone so that they need only the read lock.
class RuleParseCache {
 public:
  // At most this many sources are held; putting a new key when full drops the back of the list
  // first, so the size never passes 10,000.
  static constexpr std::size_t capacity = 10'000;

  // Sized for the full capacity, so the index does not rehash as it fills.
  RuleParseCache() { index_.reserve(capacity); }

  // Many readers can hold the shared lock at once. A miss gives a null pointer, which parse_source
  // reads as "not cached". A hit does not move the entry.
  OsticStatements get(std::string_view key) const {
    std::shared_lock lock(mutex_);
    const auto found = index_.find(key);
    return found == index_.end() ? nullptr : found->second->value;
  }

  // Two threads that miss on the same text both parse it and both put. The later put replaces the
  // value and moves the entry to the front, so each key is held once.
  void put(std::shared_ptr<const std::string> key, OsticStatements value) {
    std::unique_lock lock(mutex_);
    if (const auto found = index_.find(*key); found != index_.end()) {
      found->second->value = std::move(value);
      order_.splice(order_.begin(), order_, found->second);
      return;
    }
    // The index is erased before the pop because its key is a view into the back entry's string,
    // which the pop frees.
    if (order_.size() >= capacity) {
      index_.erase(*order_.back().key);
      order_.pop_back();
    }
    // The index key views the string held by the entry's own shared_ptr. List iterators stay valid
    // across later pushes, splices and erasures of other entries.
    order_.push_front(Entry{std::move(key), std::move(value)});
    index_.emplace(*order_.front().key, order_.begin());
  }

 private:
  struct Entry {
    std::shared_ptr<const std::string> key;
    OsticStatements value;
  };
  mutable std::shared_mutex mutex_;
  std::list<Entry> order_;  // most recent first
  // Views into the entries' own keys, which live as long as the entries.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

// A function-local static is built once, on first use, and that first construction is thread-safe
// in C++.
RuleParseCache& rule_parse_cache() {
  static RuleParseCache cache;
  return cache;
}

OsticError error(OsticErrorKind kind) { return OsticError{kind, {}}; }

// One string serves both the lookup and the stored key. A failed parse is never put, so faulty
// source is parsed again on every call.
OsticResult<OsticStatements> parse_source(std::string_view source) {
  auto key = std::make_shared<const std::string>(source);
  if (auto cached = rule_parse_cache().get(*key)) return cached;
  const std::u32string chars = decode_utf8(source);
  const std::vector<Token> tokens = lex_ostic(chars);
  auto parsed = parse_ostic_statements(tokens, chars);
  if (!parsed) return std::unexpected(parsed.error());
  // Sweeps over all expressions until one changes nothing.
  for (bool changed = true; changed;) {
    changed = false;
    for (OsticStmt& stmt : *parsed) {
      // Only expression definitions are optimised; `let` values are left as parsed.
      if (stmt.kind == OsticStmt::Kind::ExprDef) changed |= optimize_node(stmt.node);
    }
  }
  // Once moved into a shared const vector, the statements cannot change, so the cache and every
  // compiled rule can share them across threads.
  auto statements = std::make_shared<const std::vector<OsticStmt>>(std::move(*parsed));
  rule_parse_cache().put(std::move(key), statements);
  return statements;
}

// An unset name gives ExpectedVariableUndefined and a non-text value gives
// ExpectedDifferentVariableType. The text is returned as a copy.
OsticResult<std::string> required_text(const std::vector<OsticStmt>& statements, std::string_view name) {
  const OsticValue* value = find_let(statements, name);
  if (value == nullptr) return std::unexpected(error(OsticErrorKind::ExpectedVariableUndefined));
  if (value->kind != OsticValue::Kind::Text) return std::unexpected(error(OsticErrorKind::ExpectedDifferentVariableType));
  return value->text;
}

// The text of an optional variable, or nothing when it is not set.
OsticResult<const std::string*> optional_text(const std::vector<OsticStmt>& statements, std::string_view name) {
  // The returned pointer points into `statements` and is valid only while they live.
  const OsticValue* value = find_let(statements, name);
  if (value == nullptr) return nullptr;
  if (value->kind != OsticValue::Kind::Text) return std::unexpected(error(OsticErrorKind::ExpectedDifferentVariableType));
  return &value->text;
}

// An optional variable read through its name table; `out` keeps its
// default when the variable is unset.
template <class Choice>
OsticResult<void> read_choice(const std::vector<OsticStmt>& statements, std::string_view name,
                              std::optional<Choice> (*from_name)(std::string_view), OsticErrorKind invalid,
                              Choice& out) {
  auto text = optional_text(statements, name);
  if (!text) return std::unexpected(text.error());
  // Unset: `out` keeps the default already in the rule.
  if (*text == nullptr) return {};
  const auto value = from_name(**text);
  // The name table decides which spellings are valid; the tests show that "matchcase" is rejected
  // for strategy.
  if (!value) return std::unexpected(error(invalid));
  out = *value;
  return {};
}

}  // namespace

// Scans every statement and keeps overwriting `found`, so the last match wins. Only `let`
// statements count: an `expr` of the same name is never found here.
const OsticValue* find_let(const std::vector<OsticStmt>& statements, std::string_view name) {
  const OsticValue* found = nullptr;
  for (const OsticStmt& stmt : statements) {
    if (stmt.kind == OsticStmt::Kind::SetVar && stmt.text == name) found = &stmt.value;
  }
  return found;
}

OsticResult<CompiledOsticRule> compile_rule_source(std::string_view source) {
  auto parsed = parse_source(source);
  if (!parsed) return std::unexpected(parsed.error());
  const std::vector<OsticStmt>& statements = **parsed;

  OsticExprMap names;
  for (const OsticStmt& stmt : statements) {
    if (stmt.kind != OsticStmt::Kind::ExprDef) continue;
    // Each definition is compiled against only the names defined before it, so a reference to
    // itself or to a later name fails. A failing unused definition still fails the whole source.
    auto expr = compile_node(stmt.node, names);
    if (!expr) return std::unexpected(expr.error());
    names.insert_or_assign(stmt.text, SharedExprHandle(std::move(*expr)));
  }
  // Looked up after all definitions, so the last definition of main is the one used.
  const auto main = names.find("main");
  if (main == names.end()) return std::unexpected(error(OsticErrorKind::ExpectedVariableUndefined));

  CompiledOsticRule rule;
  rule.main = main->second;
  // Shares the cached statement list rather than copying it.
  rule.statements = *parsed;
  // The required variables are checked in this order: description, then message, then becomes.
  auto description = required_text(statements, "description");
  if (!description) return std::unexpected(description.error());
  rule.description = std::move(*description);
  auto message = required_text(statements, "message");
  if (!message) return std::unexpected(message.error());
  rule.message = std::move(*message);

  const OsticValue* becomes = find_let(statements, "becomes");
  if (becomes == nullptr) return std::unexpected(error(OsticErrorKind::ExpectedVariableUndefined));
  // One text gives a one-item list. Any other kind is read through its items, so an empty list
  // gives no replacements, and each item must be text.
  if (becomes->kind == OsticValue::Kind::Text) {
    rule.becomes.push_back(becomes->text);
  } else {
    for (const OsticValue& item : becomes->items) {
      if (item.kind != OsticValue::Kind::Text) return std::unexpected(error(OsticErrorKind::ExpectedDifferentVariableType));
      rule.becomes.push_back(item.text);
    }
  }

  // In this order, the first failure winning.
  if (auto read = read_choice(statements, "strategy", strategy_from_name, OsticErrorKind::InvalidReplacementStrategy,
                              rule.strategy);
      !read) {
    return std::unexpected(read.error());
  }
  if (auto read = read_choice(statements, "kind", lint_kind_from_name, OsticErrorKind::InvalidLintKind, rule.kind);
      !read) {
    return std::unexpected(read.error());
  }
  // Scope is read last, so its error appears only when strategy and kind are valid.
  if (auto read = read_choice(statements, "scope", scope_from_name, OsticErrorKind::InvalidScope, rule.scope); !read) {
    return std::unexpected(read.error());
  }
  return rule;
}

}  // namespace torvel
