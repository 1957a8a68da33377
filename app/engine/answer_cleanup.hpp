// Removes what models wrap around an answer: reasoning blocks and channels,
// end-of-message tokens, and the <text> tags the rewrite prompt asks for.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// `final` is false while the stream is still arriving: a tag that may still
// be growing at the end is then held back.
std::string strip_reasoning(std::string_view text, bool final);

// The answer without the <text> ... </text> around it; a half-received tag
// at either end goes as well.
std::string cut_text_block(std::string_view text);

}  // namespace engine
