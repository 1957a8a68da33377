#include "core/clip_kind.hpp"

#include <array>
#include <vector>

#include "core/text.hpp"

namespace core {

std::string_view clip_kind_name(ClipKind kind) {
  switch (kind) {
    case ClipKind::Text: return "text";
    case ClipKind::Key: return "key";
    case ClipKind::Link: return "link";
    case ClipKind::Color: return "color";
    case ClipKind::Email: return "email";
    case ClipKind::Code: return "code";
    case ClipKind::File: return "file";
  }
  return "text";
}

std::span<const Regex> secret_shape_patterns() {
  static const std::vector<Regex> patterns = [] {
    // Vendor prefixes are the published ones for each credential.
    constexpr std::array<std::string_view, 10> sources = {
        R"(-----BEGIN [A-Z ]*PRIVATE KEY-----)",
        R"(\bsk-[A-Za-z0-9_-]{20,})",
        R"(\bghp_[A-Za-z0-9]{30,})",
        R"(\bgithub_pat_[A-Za-z0-9_]{30,})",
        R"(\bAKIA[A-Z0-9]{16}\b)",
        R"(\bxox[baprs]-[A-Za-z0-9-]{10,})",
        R"(\beyJ[A-Za-z0-9_-]{10,}\.eyJ[A-Za-z0-9_-]{10,})",
        R"(\bAIza[A-Za-z0-9_-]{30,})",
        R"(\b[sr]k_live_[A-Za-z0-9]{16,})",
        R"((?i)\bbearer\s+[A-Za-z0-9._-]{24,})",
    };
    std::vector<Regex> out;
    for (auto s : sources) out.push_back(Regex::builtin(s));
    return out;
  }();
  return patterns;
}

const Regex& hex_color_pattern() {
  static const Regex re = Regex::builtin(R"(^#?([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$)");
  return re;
}

const Regex& email_pattern() {
  static const Regex re = Regex::builtin(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return re;
}

namespace {

constexpr std::array<std::string_view, 34> kCodeMarkers = {
    "{",      "}",       "=>",     "->",     "();",      ");",     "func ",    "def ",  "class ",
    "import ", "#include", "const ", "let ",  "var ",     "</",     "/>",       "SELECT ", "FROM ",
    "return ", "if (",    "for (",  "fn ",    "pub ",     "println", "console.", "git ",   "npm ",
    "pip ",   "sudo ",   "&&",     "||",     "::",       "==",     "!=",
};

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_long_token_key(std::string_view t) {
  if (t.size() < 32 || t.starts_with("http")) return false;
  bool digit = false;
  bool letter = false;
  for (const char c : t) {
    // A slash is an allowed character, yet any slash fails the test.
    if (!is_ascii_alnum(c) && c != '-' && c != '_' && c != '+' && c != '=' && c != '.') return false;
    digit = digit || (c >= '0' && c <= '9');
    letter = letter || (is_ascii_alnum(c) && !(c >= '0' && c <= '9'));
  }
  return digit && letter;
}

bool looks_like_code(std::string_view t) {
  int markers = 0;
  for (auto m : kCodeMarkers) markers += t.find(m) != std::string_view::npos ? 1 : 0;

  int lines = 0;
  int indented = 0;
  int endings = 0;
  for (std::size_t pos = 0; pos < t.size();) {
    std::size_t nl = t.find('\n', pos);
    if (nl == std::string_view::npos) nl = t.size();
    std::string_view line = t.substr(pos, nl - pos);
    pos = nl + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    ++lines;
    if (line.starts_with("    ") || line.starts_with('\t')) ++indented;
    const std::string_view end = trim_end(line);
    if (end.ends_with(';') || end.ends_with('{') || end.ends_with('}')) ++endings;
  }
  const int score = markers + (indented >= 2 ? 2 : 0) + (endings >= 2 ? 2 : 0);
  if (lines >= 2) return score >= 3;
  return lines == 1 && markers >= 2 && t.size() < 300;
}

}  // namespace

ClipKind text_kind(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return ClipKind::Text;
  for (const Regex& re : secret_shape_patterns()) {
    if (re.search(t)) return ClipKind::Key;
  }
  if (!has_white_space(t)) {
    if (is_long_token_key(t)) return ClipKind::Key;
    if (t.starts_with("http://") || t.starts_with("https://") || t.starts_with("www.")) return ClipKind::Link;
  }
  if ((t.starts_with('#') && hex_color_pattern().matches_whole(t)) || t.starts_with("rgb(") ||
      t.starts_with("rgba(") || t.starts_with("hsl(")) {
    return ClipKind::Color;
  }
  if (email_pattern().matches_whole(t)) return ClipKind::Email;
  if (looks_like_code(t)) return ClipKind::Code;
  return ClipKind::Text;
}

}  // namespace core
