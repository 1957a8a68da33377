// Regular plural and singular forms a noun might have. The rules look the
// candidates up in the dictionary; these functions consult nothing.
#pragma once

#include <vector>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {

// "city": cities, citys, cityes; "knife": knives, knifes, knifees. The stem
// keeps its case and the added letters are lower case.
std::vector<CharString> plural_candidates(CharSlice word);
// "wolves": wolfe, wolf, wolv, wolve; "boxes": box, boxe; "glass": none.
std::vector<CharString> singular_candidates(CharSlice word);

}  // namespace torvel
