/*
 * Maps the pack enum to its ids and display labels, parses ids, and spots a pack named in free
 * text. It also supplies a pack's knowledge text. That text comes from a file under the app data
 * directory when the file holds usable text, and otherwise from the brief compiled into the
 * binary. A missing compiled brief ends the process.
 */
#include "app/engine/company_packs.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/text.hpp"
#include "embedded/engine_briefs.hpp"

namespace engine {

std::string_view pack_id(Pack pack) {
  switch (pack) {
    case Pack::Vantorix: return "vantorix";
    case Pack::BriskenAi: return "brisken_ai";
    case Pack::None: break;
  }
  // Reached for None and for any value outside the enum.
  return "none";
}

std::string_view pack_label(Pack pack) {
  switch (pack) {
    case Pack::Vantorix: return "Vantorix";
    case Pack::BriskenAi: return "Brisken AI";
    case Pack::None: break;
  }
  return {};
}

Pack pack_from_id(std::string_view id) {
  if (id == "vantorix") return Pack::Vantorix;
  // Two spellings map to the firm pack. Matching is exact, so an id with a capital V is none.
  if (id == "brisken_ai" || id == "briskenAI") return Pack::BriskenAi;
  return Pack::None;
}

std::optional<Pack> detect_pack(std::string_view text) {
  const std::string lower = core::to_lower(text);
  // The product name is checked first, so text naming both packs gives the product. Matches are
  // substrings, so a name inside a longer word counts.
  if (lower.find("vantorix") != std::string::npos) return Pack::Vantorix;
  for (const std::string_view name : {"brisken ai", "briskenai", "brisken-ai"}) {
    if (lower.find(name) != std::string::npos) return Pack::BriskenAi;
  }
  return std::nullopt;
}

std::string_view builtin_knowledge(Pack pack) {
  const char* name = pack == Pack::BriskenAi ? "app/engine/briefs/brisken_ai.txt" : "app/engine/briefs/vantorix.txt";
  const auto text = embedded::engine_briefs(name);
  if (!text) {
    std::fprintf(stderr, "Failed to load built-in company brief: %s\n", name);
    // Stops the process rather than returning empty text, so every caller that returns gets a
    // brief.
    std::abort();
  }
  return *text;
}

std::string pack_knowledge(Pack pack, const std::filesystem::path& app_data_dir) {
  const Pack which = pack == Pack::BriskenAi ? Pack::BriskenAi : Pack::Vantorix;
  const auto path = app_data_dir / "knowledge" / (std::string(pack_id(which)) + ".md");
  std::error_code ec;
  // The error_code overload reports failure instead of throwing. A directory at this path is not a
  // regular file, so it falls back.
  if (std::filesystem::is_regular_file(path, ec)) {
    if (std::ifstream in(path, std::ios::binary); in) {
      std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // Read in binary so line endings stay as written. An invalid or blank file counts as absent.
      if (core::is_valid_utf8(text) && !core::is_blank(text)) return text;
    }
  }
  return std::string(builtin_knowledge(which));
}

}  // namespace engine
