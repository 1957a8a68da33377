// Files compiled into the program by lumiro_embed().
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace embedded {

struct File {
  std::string_view name;   // path relative to the source root, e.g. "data/words.dict"
  std::string_view bytes;  // the file's bytes verbatim; a NUL follows them
};

// Exact-name lookup in a set sorted by name.
inline std::optional<std::string_view> find(std::span<const File> files, std::string_view name) {
  auto it = std::lower_bound(files.begin(), files.end(), name,
                             [](const File& f, std::string_view n) { return f.name < n; });
  if (it == files.end() || it->name != name) return std::nullopt;
  return it->bytes;
}

}  // namespace embedded
