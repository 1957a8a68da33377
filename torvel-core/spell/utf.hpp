// UTF-8 to and from 32-bit chars for the dictionary's texts. Malformed
// sequences decode to U+FFFD, one per offending byte.
#pragma once

#include <string>
#include <string_view>

namespace torvel::spell {

// Decodes the char starting at byte i and moves i past it.
char32_t decode_one(std::string_view text, std::size_t& i);
std::u32string decode_utf8(std::string_view text);
void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view chars);

}  // namespace torvel::spell
