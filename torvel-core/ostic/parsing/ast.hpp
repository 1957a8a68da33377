// What parsing a rule source gives: expression trees and statements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/lexing/punctuation.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {

enum class OsticNodeKind : std::uint8_t {
  AnyWhitespace,
  Progressive,
  PosSet,
  Literal,
  DerivedForms,
  Punct,
  Not,
  Sequence,
  Alternatives,
  Focus,
  Reference,
  AnyToken,
};

// One node of an expression tree. Only the fields of the node's kind are
// used: `tags` for PosSet, `word` for Literal, DerivedForms and Reference,
// `punct` for Punct, `items` for the groups and for Not (its one inner node).
struct OsticNode {
  OsticNodeKind kind = OsticNodeKind::Sequence;
  std::vector<UPOS> tags;
  CharString word;
  Punctuation punct;
  std::vector<OsticNode> items;

  static OsticNode leaf(OsticNodeKind kind) { return OsticNode{kind, {}, {}, {}, {}}; }
  static OsticNode group(OsticNodeKind kind, std::vector<OsticNode> items) {
    return OsticNode{kind, {}, {}, {}, std::move(items)};
  }
  static OsticNode named(OsticNodeKind kind, CharSlice word) {
    return OsticNode{kind, {}, CharString(word), {}, {}};
  }

  friend bool operator==(const OsticNode&, const OsticNode&) = default;
};

// The value of a `let`: a text, or a list whose items parsing makes texts.
struct OsticValue {
  enum class Kind : std::uint8_t { Text, List };
  Kind kind = Kind::Text;
  std::string text;
  std::vector<OsticValue> items;

  friend bool operator==(const OsticValue&, const OsticValue&) = default;
};

struct OsticStmt {
  enum class Kind : std::uint8_t { ExprDef, SetVar, Comment, Test, Allows };
  Kind kind = Kind::Comment;
  // ExprDef and SetVar: the name. Comment: the line from its `#`. Test: the
  // input. Allows: the text.
  std::string text;
  // Test: the expected corrected text.
  std::string expected;
  OsticNode node;    // ExprDef
  OsticValue value;  // SetVar

  friend bool operator==(const OsticStmt&, const OsticStmt&) = default;
};

}  // namespace torvel
