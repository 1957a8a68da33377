// The two messages of a rewrite: the system text (mode, brand guidance, the
// user's extra instruction, the source application) and the user content
// (page context, the text to edit, the grammar checker's hints).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/company_packs.hpp"
#include "app/redact/redaction.hpp"
#include "app/sys/records.hpp"
#include "core/grammar_front.hpp"

namespace engine {

struct ModeAndPack {
  std::string mode;  // the effective mode
  Pack pack;         // never None in "product" mode, always None otherwise
  bool operator==(const ModeAndPack&) const = default;
};

// An extra instruction that names a pack turns the request into a product
// rewrite with that pack.
ModeAndPack resolve_mode_and_pack(std::string_view mode, std::string_view pack_id,
                                  const std::optional<std::string>& extra);

// Unknown modes (other letter case included) get the professional one.
std::string_view mode_instruction(std::string_view mode);

// When `redaction` is given, the extra instruction and the application name
// pass through it: they come from the user and the desktop. The brand
// guidance is the company's own text and goes as it is.
std::string system_prompt(const ModeAndPack& effective, const std::optional<std::string>& extra,
                          std::string_view app, const std::filesystem::path& app_data_dir,
                          redact::RedactionMap* redaction = nullptr);

// The page around the selection as background for the model; empty without a
// page or when too little of it is left.
std::string page_block(const lumiro::PageRecord* page, std::string_view captured_text);

// Whether a text is plausibly English, so the English grammar checker's
// findings are worth sending.
bool looks_english(std::string_view text);

using FlagSource = std::function<std::vector<core::Flag>(std::string_view)>;

// The checker's findings as a "<checker>" list, at most 15 distinct lines;
// empty for long or non-English texts or without findings. When `redaction`
// is given the block passes through it, as it quotes the user's words.
std::string checker_block(std::string_view text, const FlagSource& flags = core::grammar_flags,
                          redact::RedactionMap* redaction = nullptr);

std::string user_content(std::string_view page_block, std::string_view text, std::string_view checker_block);

struct RewritePrompt {
  std::string system;
  std::string user;
};

// Everything after the cache lookup missed. With `redaction`, every text from
// the user or the desktop goes through the one map, numbered in this order:
// the captured text, the page block, the extra instruction, the application
// name, the checker block (which is run on the redacted text).
RewritePrompt build_rewrite_prompt(const ModeAndPack& effective, const std::optional<std::string>& extra,
                                   std::string_view captured_text, std::string_view app,
                                   std::string_view page_block, const std::filesystem::path& app_data_dir,
                                   redact::RedactionMap* redaction, const FlagSource& flags = core::grammar_flags);

}  // namespace engine
