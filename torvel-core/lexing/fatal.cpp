/*
 * Reports an internal error on standard error under a fixed prefix, then aborts the process.
 */
#include "torvel-core/lexing/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace torvel {

void fatal(std::string_view message) {
  std::fprintf(stderr, "torvel: fatal internal error: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace torvel
