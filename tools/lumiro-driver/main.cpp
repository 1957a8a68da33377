// lumiro-driver: the back end without a display, for tests.
#include <iostream>

#include <fmt/core.h>

#include "tools/lumiro-driver/driver.hpp"

int main(int argc, char** argv) {
  auto options = lumiro::parse_driver_args(argc, argv);
  if (!options) {
    fmt::print(stderr, "{}\n", options.error());
    return 2;
  }
  std::ios::sync_with_stdio(false);
  return lumiro::run_driver(*options, std::cin, std::cout);
}
