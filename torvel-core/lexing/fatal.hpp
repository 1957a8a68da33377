// Fatal internal errors: broken built-in data or a programming error. The
// message must never carry the user's text.
#pragma once

#include <string_view>

namespace torvel {

[[noreturn]] void fatal(std::string_view message);

}  // namespace torvel
