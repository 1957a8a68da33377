// The two patterns the document builder looks for on every text: runs of
// periods and abbreviations ending in a period. Each thread builds its own
// copy on first use and keeps it for the thread's life.
#pragma once

#include "torvel-core/expr/expr.hpp"

namespace torvel {

// Two or more Period tokens in a row, greedily.
SharedExprHandle period_expr_init();
// "esp", "etc" or "vs" and a period; or "et", whitespace, "al" and a period
// (ASCII case ignored).
SharedExprHandle abbreviation_expr_init();

}  // namespace torvel
