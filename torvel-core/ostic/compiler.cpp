#include "torvel-core/ostic/compiler.hpp"

#include <algorithm>

#include "torvel-core/spell/word_map.hpp"

namespace torvel {

namespace {

bool is_pos_set(const OsticNode& node) { return node.kind == OsticNodeKind::PosSet; }

char32_t fold_ascii(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

bool equal_folding_ascii(CharSlice a, CharSlice b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char32_t x, char32_t y) { return fold_ascii(x) == fold_ascii(y); });
}

const DictWordMetadata* word_metadata(const Token& token) {
  const Word* word = token.as<Word>();
  return word != nullptr && word->metadata ? &*word->metadata : nullptr;
}

// One token wherever the inner expression does not match.
class NotOneToken final : public Expr {
 public:
  explicit NotOneToken(ExprBox inner) : inner_(std::move(inner)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override {
    if (!token_at(cursor, tokens) || inner_->run(cursor, tokens, source)) return std::nullopt;
    return TokenSpan{cursor, cursor + 1};
  }

 private:
  ExprBox inner_;
};

ExprBox step(Step::Test test) { return std::make_unique<Step>(std::move(test)); }

// The word itself, or a word whose metadata says it derives from it.
ExprBox derived_forms_step(CharSlice word) {
  const std::uint64_t hash = word_hash(word);
  return step([hash](const Token& token, CharSlice source) {
    if (!token.is<Word>()) return false;
    const CharSlice chars = span_content(token, source);
    if (word_hash(chars) == hash) return true;
    const CanonicalWordId id{hash};
    if (canonical_word_id(chars) == id) return true;
    const DictWordMetadata* metadata = word_metadata(token);
    return metadata != nullptr && metadata->derived_from.contains(id);
  });
}

template <class Group>
OsticResult<ExprBox> compile_items(const std::vector<OsticNode>& nodes, const OsticExprMap& names) {
  std::vector<ExprBox> items;
  items.reserve(nodes.size());
  for (const OsticNode& node : nodes) {
    auto item = compile_node(node, names);
    if (!item) return item;
    items.push_back(std::move(*item));
  }
  if constexpr (std::is_same_v<Group, ExprSequence>) {
    auto sequence = std::make_unique<ExprSequence>();
    sequence->steps = std::move(items);
    return sequence;
  } else {
    return std::make_unique<Group>(std::move(items));
  }
}

}  // namespace

bool optimize_node(OsticNode& node) {
  OsticNode* at = &node;
  while (at->kind == OsticNodeKind::Not && !at->items.empty()) at = &at->items.front();
  OsticNode& target = *at;
  const bool sequence = target.kind == OsticNodeKind::Sequence;
  if (!sequence && target.kind != OsticNodeKind::Alternatives) return false;
  if (target.items.empty()) return false;
  if (target.items.size() == 1) {
    OsticNode only = std::move(target.items.front());
    target = std::move(only);
    return true;
  }
  if (!sequence && std::all_of(target.items.begin(), target.items.end(), is_pos_set)) {
    OsticNode set = OsticNode::leaf(OsticNodeKind::PosSet);
    for (const OsticNode& item : target.items) set.tags.insert(set.tags.end(), item.tags.begin(), item.tags.end());
    target = std::move(set);
    return false;
  }
  bool changed = false;
  for (OsticNode& item : target.items) changed |= optimize_node(item);
  return changed;
}

void optimize_fully(OsticNode& node) {
  while (optimize_node(node)) {
  }
}

OsticResult<ExprBox> compile_node(const OsticNode& node, const OsticExprMap& names) {
  switch (node.kind) {
    case OsticNodeKind::AnyWhitespace:
      return std::make_unique<Repeating>(step([](const Token& token, CharSlice) { return token.is_whitespace(); }), 1);
    case OsticNodeKind::Progressive:
      return step([](const Token& token, CharSlice) {
        const DictWordMetadata* metadata = word_metadata(token);
        return metadata != nullptr && metadata->verb && metadata->verb->verb_form &&
               metadata->verb->verb_form->has(verb_form::PROGRESSIVE);
      });
    case OsticNodeKind::PosSet:
      return step([tags = node.tags](const Token& token, CharSlice) {
        const DictWordMetadata* metadata = word_metadata(token);
        return metadata != nullptr && metadata->pos_tag &&
               std::find(tags.begin(), tags.end(), *metadata->pos_tag) != tags.end();
      });
    case OsticNodeKind::Literal:
      return step([word = node.word](const Token& token, CharSlice source) {
        return token.is<Word>() && equal_folding_ascii(span_content(token, source), word.view());
      });
    case OsticNodeKind::DerivedForms:
      return derived_forms_step(node.word.view());
    case OsticNodeKind::Punct:
      return step([punct = node.punct](const Token& token, CharSlice) {
        const Punctuation* p = token.as<Punctuation>();
        if (p == nullptr || p->kind != punct.kind) return false;
        return p->kind != PunctuationKind::Currency || p->currency == punct.currency;
      });
    case OsticNodeKind::Not: {
      if (node.items.empty()) return std::unexpected(OsticError{OsticErrorKind::EndOfInput, {}});
      auto inner = compile_node(node.items.front(), names);
      if (!inner) return inner;
      return std::make_unique<NotOneToken>(std::move(*inner));
    }
    case OsticNodeKind::Sequence:
      return compile_items<ExprSequence>(node.items, names);
    case OsticNodeKind::Alternatives:
      return compile_items<LongestAlternative>(node.items, names);
    case OsticNodeKind::Focus:
      return compile_items<FocusPart>(node.items, names);
    case OsticNodeKind::Reference: {
      const std::string name = node.word.to_utf8();
      const auto found = names.find(name);
      if (found == names.end()) return std::unexpected(OsticError{OsticErrorKind::UnableToResolveExpr, name});
      return std::make_unique<SharedExpr>(found->second);
    }
    case OsticNodeKind::AnyToken:
      return step([](const Token&, CharSlice) { return true; });
  }
  return std::unexpected(OsticError{OsticErrorKind::EndOfInput, {}});
}

OsticResult<ExprBox> compile_expr_str(std::string_view text) {
  const std::u32string chars = decode_utf8(text);
  const std::vector<Token> tokens = lex_ostic(chars);
  auto items = ostic_expr_seq(tokens, chars);
  if (!items) return std::unexpected(items.error());
  OsticNode root = OsticNode::group(OsticNodeKind::Sequence, std::move(*items));
  optimize_fully(root);
  return compile_node(root, {});
}

}  // namespace torvel
