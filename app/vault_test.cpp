#include "app/vault.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/test_support.hpp"

namespace lumiro {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(Vault, RoundTripsAndHidesThePlaintext) {
  auto vault = SodiumVault::with_random_key();
  for (std::string plain : {std::string(), std::string("sk-or-v1-0123456789abcdef"), std::string(5000, '\0')}) {
    auto blob = vault->protect(plain);
    ASSERT_TRUE(blob);
    if (!plain.empty() && plain[0] != '\0') {
      EXPECT_EQ(blob->find(plain), std::string::npos);
    }
    EXPECT_EQ(vault->unprotect(*blob), plain);
  }
}

TEST(Vault, SamePlaintextGivesDifferentBlobs) {
  auto vault = SodiumVault::with_random_key();
  EXPECT_NE(*vault->protect("same key text"), *vault->protect("same key text"));
}

TEST(Vault, AnyChangedByteFails) {
  auto vault = SodiumVault::with_random_key();
  const std::string blob = *vault->protect("sk-ant-0123456789");
  for (std::size_t i = 0; i < blob.size(); ++i) {
    std::string changed = blob;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    EXPECT_EQ(vault->unprotect(changed), std::nullopt) << "byte " << i;
  }
  EXPECT_EQ(vault->unprotect(blob.substr(0, blob.size() - 1)), std::nullopt);
  EXPECT_EQ(vault->unprotect(blob + "x"), std::nullopt);
  EXPECT_EQ(vault->unprotect(""), std::nullopt);
}

TEST(Vault, AnotherKeyCannotOpenTheBlob) {
  auto mine = SodiumVault::with_random_key();
  auto theirs = SodiumVault::with_random_key();
  EXPECT_EQ(theirs->unprotect(*mine->protect("sk-0123456789")), std::nullopt);
}

TEST(VaultKeyFile, CreatedPrivateAndReusable) {
  TempDir dir;
  auto file = dir.path() / "vault" / "master.key";
  auto first = master_key_from_file(file);
  ASSERT_TRUE(first) << first.error();
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(master_key_from_file(file), first);

  // Blobs survive a restart: a vault from the same file opens them.
  auto blob = *SodiumVault(*first).protect("sk-0123456789");
  auto again = open_user_vault({.key_file = file, .use_secret_service = false});
  EXPECT_EQ(again->unprotect(blob), "sk-0123456789");
}

TEST(VaultKeyFile, RefusesFilesOthersCanRead) {
  TempDir dir;
  auto file = dir.path() / "vault" / "master.key";
  ASSERT_TRUE(master_key_from_file(file));
  for (mode_t mode : {0640, 0604, 0644}) {
    ::chmod(file.c_str(), mode);
    auto key = master_key_from_file(file);
    ASSERT_FALSE(key) << std::oct << mode;
    EXPECT_NE(key.error().find("other users"), std::string::npos);
  }
  // The refusing vault encrypts nothing rather than using the exposed key.
  auto vault = open_user_vault({.key_file = file, .use_secret_service = false});
  EXPECT_EQ(vault->protect("sk-0123456789"), std::unexpected(std::string(kEncryptFailed)));
}

TEST(VaultKeyFile, RefusesSymlinksAndBadContent) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "vault", dir.path());
  std::filesystem::permissions(dir.path() / "vault", std::filesystem::perms::owner_all);
  auto target = dir.path() / "elsewhere";
  write_file(target, std::string(32, 'k'));
  ::chmod(target.c_str(), 0600);
  std::filesystem::create_symlink(target, dir.path() / "vault" / "master.key");
  EXPECT_FALSE(master_key_from_file(dir.path() / "vault" / "master.key"));

  auto short_file = dir.path() / "vault" / "short.key";
  write_file(short_file, "too short");
  ::chmod(short_file.c_str(), 0600);
  EXPECT_FALSE(master_key_from_file(short_file));
}

TEST(VaultKeyFile, TightensAnOpenFolder) {
  TempDir dir;
  auto folder = dir.path() / "vault";
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(master_key_from_file(folder / "master.key"));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace lumiro
