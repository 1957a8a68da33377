// The two built-in company packs: the firm (Brisken AI) and its product
// (Vantorix). Their knowledge text guides product-mode rewrites and ask
// answers; a knowledge file beside the settings can replace it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Pack : std::uint8_t { None = 0, Vantorix = 1, BriskenAi = 2 };

// "none", "vantorix" or "brisken_ai": the ids of settings, commands and the
// pack checks.
std::string_view pack_id(Pack pack);
// "Vantorix" or "Brisken AI"; empty for none.
std::string_view pack_label(Pack pack);

// A pack id as a request gives it: exact and case-sensitive, with the
// spelling "briskenAI" also meaning the firm pack; anything else is none.
Pack pack_from_id(std::string_view id);

// Which pack a piece of user text is about; nullopt when it names neither.
// The product wins when both are named.
std::optional<Pack> detect_pack(std::string_view text);

// The compiled-in brief of the product pack, or of the firm pack.
std::string_view builtin_knowledge(Pack pack);

// <app_data_dir>/knowledge/<id>.md when it is valid UTF-8 and not blank,
// exactly as read; otherwise the built-in brief. Any value but the firm
// pack means the product pack. Read anew on every call.
std::string pack_knowledge(Pack pack, const std::filesystem::path& app_data_dir);

}  // namespace engine
