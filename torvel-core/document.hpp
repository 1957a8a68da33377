// A text's characters with the tokens that cover them.
#pragma once

#include <memory>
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

}  // namespace torvel
