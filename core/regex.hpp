// A compiled PCRE2 pattern in UTF and UCP mode: \b, \d, \s and case folding
// follow Unicode. Subjects that are not valid UTF-8 are searched too; an
// invalid sequence simply never matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct Match {
  std::size_t begin;
  std::size_t end;
};

class Regex {
 public:
  // The error names the pattern's fault; callers with built-in patterns
  // treat it as fatal.
  static std::expected<Regex, std::string> compile(std::string_view pattern);
  // Compiles a built-in pattern; a failure ends the program.
  static Regex builtin(std::string_view pattern);

  // First match that starts at or after `from` in `subject`. Everything
  // before `from` still counts as context for \b and look-behind, and the
  // end of `subject` is the end of the searched text.
  std::optional<Match> find(std::string_view subject, std::size_t from = 0) const;
  bool search(std::string_view subject) const { return find(subject).has_value(); }
  // Whether the pattern matches the whole of `subject`.
  bool matches_whole(std::string_view subject) const;

 private:
  struct Code;
  explicit Regex(std::shared_ptr<const Code> code) : code_(std::move(code)) {}
  std::shared_ptr<const Code> code_;
};

}  // namespace core
