// Encryption of small secrets for the current user, never prompting.
#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumiro {

class Vault {
 public:
  virtual ~Vault() = default;
  // A self-contained blob (version, nonce, ciphertext with tag), or a message
  // for the user.
  virtual std::expected<std::string, std::string> protect(std::string_view plain) = 0;
  // The plaintext; none for a blob that is damaged, changed in any byte or
  // made with another key.
  virtual std::optional<std::string> unprotect(std::string_view blob) = 0;
};

inline constexpr std::size_t kMasterKeySize = 32;
using MasterKey = std::array<unsigned char, kMasterKeySize>;

// XChaCha20-Poly1305 under one master key.
class SodiumVault final : public Vault {
 public:
  explicit SodiumVault(const MasterKey& key);
  ~SodiumVault() override;
  SodiumVault(const SodiumVault&) = delete;
  SodiumVault& operator=(const SodiumVault&) = delete;

  // A vault whose key lives in memory only: the double for tests.
  static std::unique_ptr<SodiumVault> with_random_key();

  std::expected<std::string, std::string> protect(std::string_view plain) override;
  std::optional<std::string> unprotect(std::string_view blob) override;

 private:
  MasterKey key_;
};

// A vault that cannot work (no usable master key): every protect fails with
// MESSAGE and nothing decrypts.
class UnavailableVault final : public Vault {
 public:
  explicit UnavailableVault(std::string message) : message_(std::move(message)) {}
  std::expected<std::string, std::string> protect(std::string_view) override {
    return std::unexpected(message_);
  }
  std::optional<std::string> unprotect(std::string_view) override { return std::nullopt; }

 private:
  std::string message_;
};

// The master key kept in FILE: read when it exists, else created with
// O_EXCL|O_NOFOLLOW and mode 0600. Refused when the file or its folder is not
// the user's own or group or others can read it.
std::expected<MasterKey, std::string> master_key_from_file(const std::filesystem::path& file);

struct VaultOptions {
  std::filesystem::path key_file;  // fall-back store of the master key
  bool use_secret_service = true;  // try the desktop's Secret Service first
  int secret_service_timeout_ms = 3000;
};

// The user's vault: the master key from the Secret Service when one answers
// in time without a prompt, else from the key file. Never fails: without a
// usable key the vault refuses to protect.
std::unique_ptr<Vault> open_user_vault(const VaultOptions& options);

// Shown when keys cannot be encrypted on this computer.
inline constexpr std::string_view kEncryptFailed = "This computer could not encrypt this.";

}  // namespace lumiro
