// A text's characters with the tokens that cover them, the builder that
// turns the lexer's tokens into the tokens rules see, and the cutting of a
// token list into sentences and chunks.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/lexing/token.hpp"

namespace torvel {

// The characters of a text, shared by the document and whatever keeps a
// reference to them.
using Source = std::shared_ptr<const std::u32string>;

struct Document {
  Source source = std::make_shared<const std::u32string>();
  // In text order; non-empty, contiguous spans covering the source exactly.
  std::vector<Token> tokens;

  CharSlice chars() const { return *source; }
  CharSlice get_span_content(Span span) const { return span_content(span, *source); }
  std::string get_span_content_string(Span span) const;
};

// Decodes, lexes and builds a document; no word metadata is filled in.
Document document_from_str(std::string_view text);
// Rewrites the lexer's tokens in place: merges whitespace, makes paragraph
// breaks, joins initialisms, ordinals, ellipses, abbreviations and a few
// short forms, hides domain endings and file extensions, pairs quotes.
void document_build(Document& document);

bool punctuation_in(const Punctuation& value, std::initializer_list<Punctuation> list);
// Removes the tokens at the given ascending, distinct indices in one pass.
void remove_token_indices(std::vector<Token>& tokens, std::span<const std::size_t> indices);

// Cuts a token list into pieces that each end with a terminator (included):
// sentences at a period, "!", "?" or paragraph break; chunks also at a
// quote, colon, semicolon or comma.
class PieceIter {
 public:
  std::optional<std::span<const Token>> next();

 protected:
  PieceIter(std::span<const Token> tokens, bool chunks)
      : rest_(tokens), chunks_(chunks), finished_(tokens.empty()) {}

 private:
  std::span<const Token> rest_;
  bool chunks_;
  bool finished_;
};

class SentenceIter : public PieceIter {
 public:
  explicit SentenceIter(std::span<const Token> tokens) : PieceIter(tokens, false) {}
};

class ChunkIter : public PieceIter {
 public:
  explicit ChunkIter(std::span<const Token> tokens) : PieceIter(tokens, true) {}
};

inline std::optional<std::span<const Token>> next_sentence(SentenceIter& it) { return it.next(); }
inline std::optional<std::span<const Token>> next_chunk(ChunkIter& it) { return it.next(); }

}  // namespace torvel
