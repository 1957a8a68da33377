/*
 * Turns parsed expression trees into runnable expressions. compile_expr_str decodes and lexes the
 * text, parses it into a list of nodes and wraps them in a root Sequence. It then simplifies that
 * tree in place with optimize_fully and compiles it with compile_node under an empty name map.
 * compile_node recurses over the node kinds, building groups through compile_items, and returns
 * the first failure it meets unchanged. Optimisation must come before compiling for merged
 * part-of-speech sets to become single steps.
 */
#include "torvel-core/ostic/compiler.hpp"

#include <algorithm>

#include "torvel-core/expr/steps.hpp"
#include "torvel-core/spell/word_map.hpp"

namespace torvel {

namespace {

bool is_pos_set(const OsticNode& node) { return node.kind == OsticNodeKind::PosSet; }

// Null when the token is not a word or the word has no dictionary metadata, so a PosSet step never
// matches such a token.
const DictWordMetadata* word_metadata(const Token& token) {
  const Word* word = token.as<Word>();
  return word != nullptr && word->metadata ? &*word->metadata : nullptr;
}

// Compiles the children in order and returns the first failure as it is. ExprSequence is filled
// through its steps field, while the other groups take the vector in their constructor. An empty
// node list gives an empty group.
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
  // Walks down chains of Not to their first inner node, so in `!((a))` the groups under the Not
  // collapse while the Not itself stays.
  OsticNode* at = &node;
  while (at->kind == OsticNodeKind::Not && !at->items.empty()) at = &at->items.front();
  OsticNode& target = *at;
  const bool sequence = target.kind == OsticNodeKind::Sequence;
  // Nodes of any other kind return here without their children being visited, so Focus lists and
  // their contents keep their shape.
  if (!sequence && target.kind != OsticNodeKind::Alternatives) return false;
  if (target.items.empty()) return false;
  // A group of one item becomes that item. The item is moved out first because assigning to target
  // destroys target.items, which holds it. The true result makes the caller run another pass over
  // the new node.
  if (target.items.size() == 1) {
    OsticNode only = std::move(target.items.front());
    target = std::move(only);
    return true;
  }
  // Alternatives whose items are all PosSet merge into one PosSet, with the tags concatenated in
  // order and duplicates kept: `[NOUN, NOUN, VERB]` gives three tags. The merge returns false, so
  // it never causes another pass by itself.
  if (!sequence && std::all_of(target.items.begin(), target.items.end(), is_pos_set)) {
    OsticNode set = OsticNode::leaf(OsticNodeKind::PosSet);
    for (const OsticNode& item : target.items) set.tags.insert(set.tags.end(), item.tags.begin(), item.tags.end());
    target = std::move(set);
    return false;
  }
  // Otherwise every child is optimised, and the node reports a change if any child did.
  bool changed = false;
  for (OsticNode& item : target.items) changed |= optimize_node(item);
  return changed;
}

void optimize_fully(OsticNode& node) {
  // Ends because a pass returns true only after collapsing a one-item group, which removes a node;
  // merges report false.
  while (optimize_node(node)) {
  }
}

// Leaf kinds map directly to steps. Not and the three group kinds compile their items first, so an
// error deep in the tree comes back unchanged.
OsticResult<ExprBox> compile_node(const OsticNode& node, const OsticExprMap& names) {
  switch (node.kind) {
    case OsticNodeKind::AnyWhitespace:
      return whitespace_run_step();
    case OsticNodeKind::Progressive:
      return progressive_verb_step();
    case OsticNodeKind::PosSet:
      // Any number of tags, as the optimiser merges them.
      return std::make_unique<Step>([tags = node.tags](const Token& token, CharSlice) {
        const DictWordMetadata* metadata = word_metadata(token);
        return metadata != nullptr && metadata->pos_tag &&
               std::find(tags.begin(), tags.end(), *metadata->pos_tag) != tags.end();
      });
    case OsticNodeKind::Literal:
      return word_step(WordMatcher{node.word, WordCaseMode::AnyCase});
    case OsticNodeKind::DerivedForms:
      // The hash of the word as written, not of its canonical form.
      return derived_forms_step(WordOrDerived{CanonicalWordId{word_hash(node.word.view())}});
    case OsticNodeKind::Punct:
      // Kind and currency only: a quote written in a pattern has no twin to
      // compare, and must match every quote.
      return std::make_unique<Step>([punct = node.punct](const Token& token, CharSlice) {
        const Punctuation* p = token.as<Punctuation>();
        if (p == nullptr || p->kind != punct.kind) return false;
        return p->kind != PunctuationKind::Currency || p->currency == punct.currency;
      });
    case OsticNodeKind::Not: {
      // A Not with no inner node is reported as EndOfInput.
      if (node.items.empty()) return std::unexpected(OsticError{OsticErrorKind::EndOfInput, {}});
      auto inner = compile_node(node.items.front(), names);
      if (!inner) return inner;
      return std::make_unique<NotToken>(std::move(*inner));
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
      // The error carries the name as written after `@`, such as "place".
      if (found == names.end()) return std::unexpected(OsticError{OsticErrorKind::UnableToResolveExpr, name});
      return std::make_unique<SharedExpr>(found->second);
    }
    case OsticNodeKind::AnyToken:
      return any_token_step();
  }
  // Reached only for a kind value outside the enumerators listed above.
  return std::unexpected(OsticError{OsticErrorKind::EndOfInput, {}});
}

OsticResult<ExprBox> compile_expr_str(std::string_view text) {
  const std::u32string chars = decode_utf8(text);
  const std::vector<Token> tokens = lex_ostic(chars);
  auto items = ostic_expr_seq(tokens, chars);
  // Parse errors are returned as they came from the parser, for example UnmatchedBrace for "(a b".
  if (!items) return std::unexpected(items.error());
  OsticNode root = OsticNode::group(OsticNodeKind::Sequence, std::move(*items));
  optimize_fully(root);
  return compile_node(root, {});
}

}  // namespace torvel
