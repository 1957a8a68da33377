// What kind of text a clipboard entry holds, so the history can group
// entries, mask secrets and drop keys the user does not want kept.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/regex.hpp"

namespace core {

// File is never produced by text_kind: the watcher gives it to file lists.
enum class ClipKind : std::uint8_t { Text, Key, Link, Color, Email, Code, File };

// "text", "key", "link", "color", "email", "code" or "file".
std::string_view clip_kind_name(ClipKind kind);

ClipKind text_kind(std::string_view text);

// The shared patterns, built once per process.
std::span<const Regex> secret_shape_patterns();
const Regex& hex_color_pattern();
const Regex& email_pattern();

}  // namespace core
