#include "app/redact/redaction.hpp"

#include <array>
#include <vector>

#include <fmt/core.h>

namespace redact {

std::span<const RedactionPattern> redaction_patterns() {
  static const std::vector<RedactionPattern> patterns = [] {
    struct Source {
      std::string_view category;
      std::string_view pattern;
    };
    // Vendor prefixes are the published ones for each key and token format.
    constexpr std::array<Source, 11> sources = {{
        {"SECRET", R"(-----BEGIN [A-Z ]*PRIVATE KEY-----[\s\S]*?-----END [A-Z ]*PRIVATE KEY-----)"},
        {"SECRET", R"(\b(?:sk|pk|rk)-[A-Za-z0-9_-]{20,})"},
        {"SECRET", R"(\b(?:ghp|gho|ghu|ghs)_[A-Za-z0-9]{30,}|\bgithub_pat_[A-Za-z0-9_]{30,})"},
        {"SECRET", R"(\bAKIA[A-Z0-9]{16}\b|\bAIza[A-Za-z0-9_-]{30,}|\bxox[baprs]-[A-Za-z0-9-]{10,})"},
        {"SECRET", R"(\b(?:sk|rk)_(?:live|test)_[A-Za-z0-9]{16,})"},
        {"SECRET", R"(\beyJ[A-Za-z0-9_-]{10,}\.eyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]*)"},
        {"SECRET", R"((?i)\bbearer\s+[A-Za-z0-9._\-]{24,})"},
        {"SECRET", R"((?i)\b(?:password|passwd|pwd|api[_-]?key|secret|token)\s*[:=]\s*\S{6,})"},
        {"EMAIL", R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"},
        {"IBAN", R"((?i)\b[A-Z]{2}\d{2}[A-Z0-9]{11,30}\b)"},
        // Separators only between digits: a trailing space or hyphen would be
        // swallowed into the placeholder and glue it to the next word.
        {"CARD", R"(\b(?:\d[ -]?){12,18}\d\b)"},
    }};
    // A pattern left out would let its data through, so a broken built-in
    // pattern is fatal rather than skipped.
    std::vector<RedactionPattern> out;
    for (const auto& s : sources) out.push_back({s.category, core::Regex::builtin(s.pattern)});
    return out;
  }();
  return patterns;
}

namespace {

// Matches of `re` that lie wholly in the gaps between `held` ranges. Each gap
// is searched as if the text ended where the next placeholder begins; the
// brackets around a placeholder are neither word characters nor white space,
// so \b and \s see the same neighbours as in the whole text.
std::vector<core::Match> find_outside(const core::Regex& re, std::string_view text,
                                      std::span<const core::Match> held) {
  std::vector<core::Match> found;
  auto scan = [&](std::size_t from, std::size_t to) {
    const std::string_view gap = text.substr(0, to);
    while (from < to) {
      const auto m = re.find(gap, from);
      if (!m) break;
      if (m->end == m->begin) {  // no built-in pattern matches empty text; stay safe anyway
        from = m->end + 1;
        continue;
      }
      found.push_back(*m);
      from = m->end;
    }
  };
  std::size_t from = 0;
  for (const auto& h : held) {
    scan(from, h.begin);
    from = h.end;
  }
  scan(from, text.size());
  return found;
}

}  // namespace

std::string redact_text(std::string_view text, RedactionMap& map) {
  std::string cur(text);
  std::vector<core::Match> held;  // placeholders put in by this call, in text order
  for (const auto& pattern : redaction_patterns()) {
    const auto found = find_outside(pattern.regex, cur, held);
    if (found.empty()) continue;
    // Numbered from the last match to the first, as each takes the map's size.
    const std::size_t first_number = map.size() + found.size() - 1;
    std::string out;
    out.reserve(cur.size());
    std::vector<core::Match> next_held;
    std::size_t prev = 0;
    std::size_t h = 0;
    auto copy_until = [&](std::size_t end) {
      for (; h < held.size() && held[h].begin < end; ++h) {
        const std::size_t shift = out.size() - prev;
        next_held.push_back({held[h].begin + shift, held[h].end + shift});
      }
      out.append(cur, prev, end - prev);
    };
    for (std::size_t i = 0; i < found.size(); ++i) {
      const auto& m = found[i];
      copy_until(m.begin);
      std::string placeholder = fmt::format("[{}_{}]", pattern.category, first_number - i);
      const std::size_t at = out.size();
      out += placeholder;
      next_held.push_back({at, out.size()});
      map.insert_or_assign(std::move(placeholder), cur.substr(m.begin, m.end - m.begin));
      prev = m.end;
    }
    copy_until(cur.size());
    cur = std::move(out);
    held = std::move(next_held);
  }
  return cur;
}

std::string restore_placeholders(std::string_view text, const RedactionMap& map) {
  if (map.empty() || text.find('[') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  for (std::size_t open; (open = text.find('[', i)) != std::string_view::npos;) {
    out.append(text, i, open - i);
    // A placeholder holds no "[", so the only candidate ends at the next "]".
    const std::size_t close = text.find_first_of("[]", open + 1);
    if (close != std::string_view::npos && text[close] == ']') {
      if (auto it = map.find(text.substr(open, close - open + 1)); it != map.end()) {
        out += it->second;
        i = close + 1;
        continue;
      }
    }
    out += '[';
    i = open + 1;
  }
  out.append(text, i);
  return out;
}

}  // namespace redact
