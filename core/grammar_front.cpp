#include "core/grammar_front.hpp"

namespace core {

std::vector<Flag> grammar_flags(std::string_view) { return {}; }

}  // namespace core
