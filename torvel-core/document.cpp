/*
 * Converts a span of the document's UTF-32 source into a UTF-8 string.
 */
#include "torvel-core/document.hpp"

namespace torvel {

std::string Document::get_span_content_string(Span span) const {
  return encode_utf8(get_span_content(span));
}

}  // namespace torvel
