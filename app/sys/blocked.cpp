#include "app/sys/blocked.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace lumiro {

std::string to_lower_utf8(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool is_blocked(const std::vector<std::string>& blocked, std::string_view exe) {
  const std::string name = to_lower_utf8(exe);
  for (const std::string& entry : blocked) {
    if (entry.empty()) continue;
    const std::string lower = to_lower_utf8(entry);
    if (name.ends_with(lower)) return true;
    // The list holds Windows names ("keepassxc.exe"); Linux executables
    // carry no ending.
    if (lower.ends_with(".exe") && lower.size() > 4 && name.ends_with(std::string_view(lower).substr(0, lower.size() - 4))) {
      return true;
    }
  }
  return false;
}

}  // namespace lumiro
