// One API key per provider, each in secrets-<provider id>.bin in the
// application-data folder, encrypted by the vault. The plain key never
// touches the disk and nothing is cached: every use reads the file again.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/providers.hpp"
#include "app/vault.hpp"

namespace lumiro {

inline constexpr std::string_view kNotAKey = "That does not look like an API key.";

class KeyStore {
 public:
  // DATA_DIR is asked afresh at every use (the folder may come and go).
  KeyStore(Vault& vault, std::function<std::filesystem::path()> data_dir)
      : vault_(vault), data_dir_(std::move(data_dir)) {}

  std::filesystem::path key_file_path(ProviderKind kind) const;

  // Encrypts PLAIN into FILE through a temporary file and a rename, so a
  // crash never leaves a torn key.
  std::expected<void, std::string> protect_to_file(const std::filesystem::path& file, std::string_view plain);
  std::optional<std::string> unprotect_file(const std::filesystem::path& file);

  // The stored key when it decrypts to non-empty UTF-8.
  std::optional<std::string> load_key(ProviderKind kind);

  // What the main window may show of the stored key: for a key of 24 or more
  // characters its first and last four around an ellipsis; from 12 to 23 the
  // ellipsis alone, since eight characters would give most of it away; none
  // for a shorter key.
  std::optional<std::string> key_hint(ProviderKind kind);

  // The key for a request: the stored one; else empty for a local provider,
  // and the missing-key message for a cloud one.
  std::expected<std::string, std::string> api_key_for(std::string_view provider_id);

  // Trims KEY, refuses what cannot be a key, stores it, and gives the hint.
  std::expected<std::optional<std::string>, std::string> save_key(ProviderKind kind, std::string_view key);

  // Removes the key file; a missing file is fine.
  void clear_key(ProviderKind kind);

 private:
  Vault& vault_;
  std::function<std::filesystem::path()> data_dir_;
};

}  // namespace lumiro
