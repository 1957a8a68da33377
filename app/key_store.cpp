/*
 * Keeps one API key per provider as a vault-encrypted file named after the provider id, in the
 * folder returned by data_dir_ at each call. save_key trims and screens the key, encrypts it and
 * writes it through a .tmp sibling with replace_file, then reads it back through key_hint.
 * load_key, key_hint and api_key_for each decrypt the file again.
 */
#include "app/key_store.hpp"

#include <fstream>
#include <iterator>

#include <fmt/core.h>
#include <sodium.h>

#include "app/folders.hpp"
#include "app/text.hpp"

namespace lumiro {
namespace {

// Keys this short get no hint at all, as if none were stored.
constexpr std::size_t kNoHintMaxChars = 11;
// Keys shorter than this get a hint without characters: eight of them would
// give most of the key away.
constexpr std::size_t kHintMinChars = 24;
// Counted in bytes after trimming, while the hint limits count characters: ten letters pass, and
// nine letters padded with spaces do not.
constexpr std::size_t kMinKeyBytes = 10;
constexpr std::string_view kEllipsis = "\u2026";

}  // namespace

std::filesystem::path KeyStore::key_file_path(ProviderKind kind) const {
  return data_dir_() / fmt::format("secrets-{}.bin", provider_info(kind).id);
}

std::expected<void, std::string> KeyStore::protect_to_file(const std::filesystem::path& file, std::string_view plain) {
  auto blob = vault_.protect(plain);
  if (!blob) return std::unexpected(blob.error());
  auto tmp = file;
  // The temporary file is the key file with .tmp appended, for example secrets-openai.bin.tmp.
  tmp += ".tmp";
  return replace_file(file, tmp, *blob);
}

std::optional<std::string> KeyStore::unprotect_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string blob((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bad() sets a read error apart from normal end of file; an empty file yields an empty blob,
  // which still goes to the vault.
  if (in.bad()) return std::nullopt;
  return vault_.unprotect(blob);
}

std::optional<std::string> KeyStore::load_key(ProviderKind kind) {
  auto plain = unprotect_file(key_file_path(kind));
  // A missing file, a blob the vault rejects, empty text and invalid UTF-8 all count as no key.
  if (!plain || plain->empty() || !utf8_length(*plain)) return std::nullopt;
  return plain;
}

std::optional<std::string> KeyStore::key_hint(ProviderKind kind) {
  auto key = load_key(kind);
  if (!key) return std::nullopt;
  // load_key returns only text whose utf8_length succeeded, so this dereference has a value.
  const std::size_t chars = *utf8_length(*key);
  std::optional<std::string> hint;
  // 30 characters give the first four, the ellipsis and the last four; 15 give the ellipsis alone;
  // 11 or fewer leave hint empty.
  if (chars >= kHintMinChars)
    hint = fmt::format("{}{}{}", utf8_prefix(*key, 4), kEllipsis, utf8_suffix(*key, 4));
  else if (chars > kNoHintMaxChars)
    hint = std::string(kEllipsis);
  // The decrypted key is wiped before its string is freed.
  sodium_memzero(key->data(), key->size());
  return hint;
}

std::expected<std::string, std::string> KeyStore::api_key_for(std::string_view provider_id) {
  const auto& info = provider_info(provider_kind(provider_id));
  if (auto key = load_key(info.kind)) return std::move(*key);
  // A local provider works without a key, so the absence of one is an empty key rather than an
  // error.
  if (info.local) return std::string();
  return std::unexpected(fmt::format("No {} key yet. Open Lumiro \u203a Settings and paste your key.", info.title));
}

std::expected<std::optional<std::string>, std::string> KeyStore::save_key(ProviderKind kind, std::string_view key) {
  std::string_view trimmed = trim_white_space(key);
  // A line break inside a key would end up in a request header.
  if (trimmed.size() < kMinKeyBytes || !utf8_length(trimmed) || has_control_character(trimmed))
    return std::unexpected(std::string(kNotAKey));
  if (auto saved = protect_to_file(key_file_path(kind), trimmed); !saved) return std::unexpected(saved.error());
  // The hint comes from reading the new file back, so it reflects what decrypts from disk.
  return key_hint(kind);
}

void KeyStore::clear_key(ProviderKind kind) {
  std::error_code ec;
  std::filesystem::remove(key_file_path(kind), ec);
}

}  // namespace lumiro
