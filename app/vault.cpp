/*
 * Provides the master key and the authenticated encryption for stored secrets. open_user_vault
 * chooses the key, and an existing key file always wins. Otherwise, if enabled, the desktop Secret
 * Service is asked to find or create one within a time limit. When that path yields no key and the
 * keyring is not merely locked, a key file is created or read. SodiumVault seals each text with
 * XChaCha20-Poly1305 into a blob of version byte, random nonce, and ciphertext with tag. Local
 * copies of a key are wiped with sodium_memzero once a vault holds it.
 */
#include "app/vault.hpp"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <fmt/core.h>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/folders.hpp"

namespace lumiro {
namespace {

constexpr unsigned char kBlobVersion = 1;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

bool sodium_ready() {
  // sodium_init returning 1, meaning already initialised, also counts as ready.
  static const bool ready = sodium_init() >= 0;  // once-built, thread-safe
  return ready;
}

std::string errno_text() { return std::system_category().message(errno); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over and leaves -1, so the destructor no longer closes it.
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

std::expected<void, std::string> check_private(const struct stat& st, const std::filesystem::path& file) {
  if (!S_ISREG(st.st_mode)) return std::unexpected(fmt::format("{} is not a plain file.", file.string()));
  if (st.st_uid != geteuid()) return std::unexpected(fmt::format("{} belongs to another user.", file.string()));
  // Any group or other permission bit (mode & 077) rejects the file: 0640 fails and 0600 passes.
  if ((st.st_mode & 077) != 0)
    return std::unexpected(fmt::format("{} can be read by other users; Lumiro will not use it.", file.string()));
  return {};
}

std::expected<MasterKey, std::string> read_key(int fd, const std::filesystem::path& file) {
  MasterKey key{};
  std::size_t done = 0;
  // Reads until the key is full or the file ends, retrying reads interrupted by a signal.
  while (done < key.size()) {
    ssize_t n = ::read(fd, key.data() + done, key.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno_text());
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  unsigned char extra;
  // The file must hold exactly the key's bytes; a short file, or a full key followed by one more
  // byte, is refused.
  if (done != key.size() || ::read(fd, &extra, 1) != 0)
    return std::unexpected(fmt::format("{} is not a key file.", file.string()));
  return key;
}

// The Secret Service's hold on the master key. Every call can be cancelled,
// which the time-out does; nothing here unlocks a collection, so nothing prompts.
class SecretServiceStore {
 public:
  explicit SecretServiceStore(int timeout_ms) : cancellable_(g_cancellable_new()) {
    // The timer thread waits up to timeout_ms for done_. If it is still false, the thread cancels
    // cancellable_, so the pending Secret Service calls fail instead of blocking.
    timer_ = std::thread([this, timeout_ms] {
      std::unique_lock lock(mutex_);
      if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return done_; }))
        g_cancellable_cancel(cancellable_);
    });
  }
  ~SecretServiceStore() {
    {
      std::lock_guard lock(mutex_);
      // done_ is set under the mutex before the notify, so the timer cannot miss the wake-up. The
      // join comes before cancellable_ is released.
      done_ = true;
    }
    cv_.notify_all();
    timer_.join();
    if (service_) g_object_unref(service_);
    g_object_unref(cancellable_);
  }
  SecretServiceStore(const SecretServiceStore&) = delete;
  SecretServiceStore& operator=(const SecretServiceStore&) = delete;

  // The key; Locked when the service holds one it cannot give without a
  // prompt; Unreachable when the service cannot keep one.
  enum class Miss { Locked, Unreachable };
  std::expected<MasterKey, Miss> find_or_create() {
    GError* error = nullptr;
    service_ = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable_, &error);
    if (!service_) {
      drop(error);
      return std::unexpected(Miss::Unreachable);
    }
    bool locked = false;
    // A matching item that is locked means a key already exists, so no second one is created
    // beside it.
    if (auto key = lookup(locked)) return *key;
    if (locked) return std::unexpected(Miss::Locked);
    if (auto key = create()) return *key;
    return std::unexpected(Miss::Unreachable);
  }

 private:
  static const SecretSchema* schema() {
    static const SecretSchema s = {"app.lumiro.desktop.Vault",
                                   SECRET_SCHEMA_NONE,
                                   {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
  }

  static GHashTable* attributes() {
    GHashTable* a = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(a, const_cast<char*>("purpose"), const_cast<char*>("master-key"));
    return a;
  }

  static std::optional<MasterKey> drop(GError* error) {
    if (error) g_error_free(error);
    return std::nullopt;
  }

  std::optional<MasterKey> lookup(bool& locked) {
    GError* error = nullptr;
    GHashTable* attrs = attributes();
    GList* items = secret_service_search_sync(service_, schema(), attrs, SECRET_SEARCH_LOAD_SECRETS, cancellable_, &error);
    g_hash_table_unref(attrs);
    if (error) return drop(error);
    std::optional<MasterKey> key;
    // Takes the first item whose secret decodes from standard base64 to exactly the key size.
    // Items whose secret did not load set LOCKED and are skipped.
    for (GList* l = items; l && !key; l = l->next) {
      SecretValue* value = secret_item_get_secret(SECRET_ITEM(l->data));
      if (!value) {  // locked: leave it, never prompt
        locked = true;
        continue;
      }
      gsize len = 0;
      const gchar* text = secret_value_get(value, &len);
      MasterKey k{};
      size_t bin_len = 0;
      if (sodium_base642bin(k.data(), k.size(), text, len, nullptr, &bin_len, nullptr,
                            sodium_base64_VARIANT_ORIGINAL) == 0 &&
          bin_len == k.size())
        key = k;
      // The decode buffer is wiped whether or not its bytes were kept.
      sodium_memzero(k.data(), k.size());
      secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    return key;
  }

  std::optional<MasterKey> create() {
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        service_, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable_, &error);
    if (!collection) return drop(error);
    // A locked default collection gives none, which the caller reports as Unreachable, and nothing
    // is stored.
    bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (locked) return std::nullopt;

    MasterKey key{};
    randombytes_buf(key.data(), key.size());
    // sodium_base64_ENCODED_LEN includes the terminating NUL, so secret_value_new can take the
    // text with length -1.
    char text[sodium_base64_ENCODED_LEN(kMasterKeySize, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, key.data(), key.size(), sodium_base64_VARIANT_ORIGINAL);
    SecretValue* value = secret_value_new(text, -1, "text/plain");
    sodium_memzero(text, sizeof text);
    GHashTable* attrs = attributes();
    gboolean stored = secret_service_store_sync(service_, schema(), attrs, SECRET_COLLECTION_DEFAULT,
                                                "Lumiro key encryption", value, cancellable_, &error);
    g_hash_table_unref(attrs);
    secret_value_unref(value);
    if (!stored) {
      sodium_memzero(key.data(), key.size());
      return drop(error);
    }
    return key;
  }

  GCancellable* cancellable_;
  SecretService* service_ = nullptr;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread timer_;
};

}  // namespace

SodiumVault::SodiumVault(const MasterKey& key) : key_(key) {}

SodiumVault::~SodiumVault() { sodium_memzero(key_.data(), key_.size()); }

std::unique_ptr<SodiumVault> SodiumVault::with_random_key() {
  MasterKey key{};
  if (sodium_ready()) randombytes_buf(key.data(), key.size());
  auto vault = std::make_unique<SodiumVault>(key);
  sodium_memzero(key.data(), key.size());
  return vault;
}

std::expected<std::string, std::string> SodiumVault::protect(std::string_view plain) {
  if (!sodium_ready()) return std::unexpected(std::string(kEncryptFailed));
  // Layout is one version byte, the 24-byte nonce, then ciphertext and 16-byte tag: 5 plain bytes
  // make 1 + 24 + 5 + 16 = 46 bytes.
  std::string blob(1 + kNonceSize + plain.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(blob.data());
  out[0] = kBlobVersion;
  randombytes_buf(out + 1, kNonceSize);
  unsigned long long len = 0;
  // The version byte is authenticated too, so no byte of the blob can change.
  if (crypto_aead_xchacha20poly1305_ietf_encrypt(out + 1 + kNonceSize, &len,
                                                 reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                                 out, 1, nullptr, out + 1, key_.data()) != 0)
    return std::unexpected(std::string(kEncryptFailed));
  blob.resize(1 + kNonceSize + len);
  return blob;
}

std::optional<std::string> SodiumVault::unprotect(std::string_view blob) {
  // The shortest blob is 1 + 24 + 16 = 41 bytes, holding empty plain text. A shorter blob, another
  // version byte or a failed tag check gives none.
  if (!sodium_ready() || blob.size() < 1 + kNonceSize + kTagSize) return std::nullopt;
  const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
  if (in[0] != kBlobVersion) return std::nullopt;
  // sealed covers ciphertext and tag: 21 bytes for a 46-byte blob, which leaves 5 plain bytes.
  const std::size_t sealed = blob.size() - 1 - kNonceSize;
  std::string plain(sealed - kTagSize, '\0');
  unsigned long long len = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &len, nullptr,
                                                 in + 1 + kNonceSize, sealed, in, 1, in + 1, key_.data()) != 0)
    return std::nullopt;
  plain.resize(len);
  return plain;
}

std::expected<MasterKey, std::string> master_key_from_file(const std::filesystem::path& file) {
  if (!sodium_ready()) return std::unexpected(std::string(kEncryptFailed));
  // ensure_private_dir must succeed for the key's folder first; its error text is passed on.
  if (auto dir = ensure_private_dir(file.parent_path()); !dir) return std::unexpected(dir.error());

  // O_NOFOLLOW refuses a symlink at the key path.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0 && errno == ENOENT) {
    // O_EXCL creates the file with mode 0600 only if no one else has, so two instances cannot both
    // write a key.
    Fd created(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (created.get() >= 0) {
      MasterKey key{};
      randombytes_buf(key.data(), key.size());
      bool ok = ::write(created.get(), key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                ::fsync(created.get()) == 0;
      // The close result is checked too, since a write error can surface at close. On any failure
      // the key is wiped and the partial file unlinked.
      ok = ::close(created.release()) == 0 && ok;
      if (ok) return key;
      sodium_memzero(key.data(), key.size());
      ::unlink(file.c_str());
      return std::unexpected(errno_text());
    }
    if (errno != EEXIST) return std::unexpected(errno_text());
    // Another instance created it first: read theirs.
    fd.reset(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (fd.get() < 0) return std::unexpected(errno_text());
  struct stat st {};
  // The checks use the opened descriptor, so they apply to the very file that is read.
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(errno_text());
  if (auto ok = check_private(st, file); !ok) return std::unexpected(ok.error());
  return read_key(fd.get(), file);
}

std::unique_ptr<Vault> open_user_vault(const VaultOptions& options) {
  if (!sodium_ready()) return std::make_unique<UnavailableVault>(std::string(kEncryptFailed));
  // An existing key file stays the authority, so keys saved with it keep working.
  std::error_code ec;
  // symlink_status counts even a dangling symlink as an existing key file. Such a file then goes
  // to master_key_from_file, where O_NOFOLLOW refuses it.
  bool file_exists = std::filesystem::exists(std::filesystem::symlink_status(options.key_file, ec));
  if (!file_exists && options.use_secret_service) {
    SecretServiceStore store(options.secret_service_timeout_ms);
    auto key = store.find_or_create();
    if (key) {
      auto vault = std::make_unique<SodiumVault>(*key);
      sodium_memzero(key->data(), key->size());
      return vault;
    }
    // A second key beside a locked one would orphan every saved blob: wait
    // for the keyring to be unlocked instead.
    if (key.error() == SecretServiceStore::Miss::Locked)
      return std::make_unique<UnavailableVault>(std::string(kEncryptFailed));
  }
  // Reached when a key file exists, when the Secret Service is turned off, or when it was
  // unreachable.
  auto key = master_key_from_file(options.key_file);
  if (!key) return std::make_unique<UnavailableVault>(std::string(kEncryptFailed));
  auto vault = std::make_unique<SodiumVault>(*key);
  sodium_memzero(key->data(), key->size());
  return vault;
}

}  // namespace lumiro
