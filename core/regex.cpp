#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/regex.hpp"

#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

namespace core {

struct Regex::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

namespace {

struct MatchData {
  pcre2_match_data* data;
  // The match data is sized from the pattern's capture count, and the destructor frees it on every
  // return path.
  explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
};

}  // namespace

std::expected<Regex, std::string> Regex::compile(std::string_view pattern) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  // On failure, err holds PCRE2's error code and offset holds the position in the pattern where
  // compiling stopped.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY,
                                   &err, &offset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR buf[256];
    // The message is written into a 256-unit buffer, and a longer message is truncated.
    pcre2_get_error_message(err, buf, sizeof buf);
    return std::unexpected(fmt::format("{} at offset {}", reinterpret_cast<const char*>(buf), offset));
  }
  // JIT is an optimisation only: without it the interpreter gives the same matches.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  auto owned = std::make_shared<Code>();
  // From here Code owns the pattern and frees it in its destructor.
  owned->code = code;
  return Regex(std::move(owned));
}

Regex Regex::builtin(std::string_view pattern) {
  auto re = compile(pattern);
  if (!re) {
    std::fprintf(stderr, "Failed to compile built-in pattern: %s\n", re.error().c_str());
    // A bad built-in pattern aborts the program instead of returning an error.
    std::abort();
  }
  return std::move(*re);
}

std::optional<Match> Regex::find(std::string_view subject, std::size_t from) const {
  // A start equal to the size is allowed, so an empty match at the very end can still be found.
  if (from > subject.size()) return std::nullopt;
  MatchData md(code_->code);
  const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from,
                             0, md.data, nullptr);
  if (rc < 0) return std::nullopt;  // no match, or a resource limit: both mean nothing found
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
  // The first ovector pair holds the byte offsets of the whole match.
  return Match{ov[0], ov[1]};
}

bool Regex::matches_whole(std::string_view subject) const {
  MatchData md(code_->code);
  const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                             PCRE2_ANCHORED | PCRE2_ENDANCHORED, md.data, nullptr);
  return rc >= 0;
}

}  // namespace core
