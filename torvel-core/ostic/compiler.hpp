// From expression trees to runnable pattern expressions.
#pragma once

#include <map>
#include <string>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/ostic/parsing/parser.hpp"

namespace torvel {

// Named expressions of one source, compiled so far; references share them.
using OsticExprMap = std::map<std::string, SharedExprHandle, std::less<>>;

// One simplifying pass over the tree; true when it changed something.
// Callers repeat it until it reports no change.
bool optimize_node(OsticNode& node);
// Optimises until a pass changes nothing.
void optimize_fully(OsticNode& node);

// Only UnableToResolveExpr arises here.
OsticResult<ExprBox> compile_node(const OsticNode& node, const OsticExprMap& names);

// One expression from text, with no names to refer to.
OsticResult<ExprBox> compile_expr_str(std::string_view text);

}  // namespace torvel
