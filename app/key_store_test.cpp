/*
 * Tests KeyStore against a real temporary folder and a vault with a random key. The cases cover
 * file naming per provider kind, trimming, encryption at rest, the hint at each length boundary,
 * rejection of control characters and invalid UTF-8, unreadable files, missing-key messages,
 * removal, write errors and replacement of an existing key.
 */
#include "app/key_store.hpp"

#include <gtest/gtest.h>

#include "app/test_support.hpp"

namespace lumiro {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Each test gets a fresh empty folder and a fresh vault key, so files from one test never reach
// another.
class KeyStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<SodiumVault> vault = SodiumVault::with_random_key();
  // The lambda returns the fixture's folder, so KeyStore writes straight into the temporary
  // folder.
  KeyStore keys{*vault, [this] { return dir.path(); }};
};

TEST_F(KeyStoreTest, FileNamedAfterTheKind) {
  ASSERT_TRUE(keys.save_key(provider_kind("openai"), "sk-0123456789"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "secrets-openai.bin"));
  ASSERT_TRUE(keys.save_key(provider_kind("mistral"), "sk-0123456789"));
  // An id with no kind of its own is mapped by provider_kind to another kind, and that kind's file
  // is the one written.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "secrets-openrouter.bin"));
  EXPECT_EQ(keys.key_file_path(ProviderKind::LMStudio), dir.path() / "secrets-lmstudio.bin");
}

TEST_F(KeyStoreTest, StoredKeyIsTrimmedAndUnreadableOnDisk) {
  const std::string key = "sk-proj-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // A no-break space before the key and a line feed and ideographic space after it are all
  // trimmed, so only the inner key is stored.
  ASSERT_TRUE(keys.save_key(ProviderKind::OpenAI, " \u00A0" + key + "\n\u3000"));
  EXPECT_EQ(keys.load_key(ProviderKind::OpenAI), key);
  std::string bytes = read_file(dir.path() / "secrets-openai.bin");
  EXPECT_EQ(bytes.find(key), std::string::npos);
  // Neither the full key nor an eight-character piece of it may appear in the encrypted bytes.
  EXPECT_EQ(bytes.find("ABCDEFGH"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "secrets-openai.bin.tmp"));
}

// One row of the save table; hint is compared with both the reply of save_key and a later
// key_hint.
struct SaveCase {
  const char* name;
  std::string key;
  std::optional<std::string> hint;  // the reply; nullopt with `refused`
  bool refused = false;
};

class KeySave : public KeyStoreTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(KeySave, RepliesTheHint) {
  const auto& c = GetParam();
  auto reply = keys.save_key(ProviderKind::OpenRouter, c.key);
  if (c.refused) {
    // A refused key must leave no file behind, so nothing partial is ever stored.
    EXPECT_EQ(reply, std::unexpected(std::string(kNotAKey)));
    EXPECT_FALSE(std::filesystem::exists(keys.key_file_path(ProviderKind::OpenRouter)));
    return;
  }
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, c.hint);
  EXPECT_EQ(keys.key_hint(ProviderKind::OpenRouter), c.hint);
}

// The lengths sit on each boundary: nine bytes after trimming are refused, ten and eleven are
// stored without a hint, twelve and twenty-three get the ellipsis alone, and twenty-four show four
// characters on each side.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySave,
    ::testing::Values(SaveCase{"NineLettersInSpaces", "  abcdefghi  ", std::nullopt, true},
                      SaveCase{"TenLetters", "abcdefghij", std::nullopt},
                      SaveCase{"ElevenLetters", "abcdefghijk", std::nullopt},
                      SaveCase{"TwelveLetters", "abcdefghijkl", "\u2026"},
                      SaveCase{"TwentyThree", "abcd567890123456789wxyz", "\u2026"},
                      SaveCase{"TwentyFour", "abcd5678901234567890wxyz", "abcd\u2026wxyz"},
                      SaveCase{"Forty", "sk-or-v1-0123456789012345678901234567WXYZ", "sk-o\u2026WXYZ"},
                      // Cut by characters, never inside one.
                      SaveCase{"NonAscii", "\u00e9\u00e9\u00e9\u00e9-0123456789012345678-\u00fc\u00fc\u00fc\u00fc",
                               "\u00e9\u00e9\u00e9\u00e9\u2026\u00fc\u00fc\u00fc\u00fc"},
                      // Control characters would reach request headers.
                      SaveCase{"InnerLineFeed", "sk-0123456789\nX-Evil: 1", std::nullopt, true},
                      SaveCase{"InnerCarriageReturn", "sk-01234\r56789", std::nullopt, true},
                      SaveCase{"InnerTab", "sk-01234\t56789", std::nullopt, true},
                      SaveCase{"InnerNul", std::string("sk-01234\0" "56789", 14), std::nullopt, true},
                      SaveCase{"NotUtf8", "sk-01234\xff" "56789", std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step overwrites the same file with something unusable: nothing, bytes the vault did not
// make, an encrypted empty key and encrypted invalid UTF-8.
TEST_F(KeyStoreTest, UnusableFilesMeanNoKey) {
  auto file = keys.key_file_path(ProviderKind::OpenAI);
  EXPECT_EQ(keys.load_key(ProviderKind::OpenAI), std::nullopt);
  write_file(file, "");
  EXPECT_EQ(keys.load_key(ProviderKind::OpenAI), std::nullopt);
  write_file(file, "garbage that no vault made");
  EXPECT_EQ(keys.load_key(ProviderKind::OpenAI), std::nullopt);
  ASSERT_TRUE(keys.protect_to_file(file, ""));
  EXPECT_EQ(keys.load_key(ProviderKind::OpenAI), std::nullopt);
  ASSERT_TRUE(keys.protect_to_file(file, "\xC3\x28 not utf-8"));
  EXPECT_EQ(keys.load_key(ProviderKind::OpenAI), std::nullopt);
  EXPECT_EQ(keys.key_hint(ProviderKind::OpenAI), std::nullopt);

  // Another user's vault made it: no key, and the file stays as it was.
  auto other = SodiumVault::with_random_key();
  // A second store with a different vault key writes the same path, so the first store cannot
  // decrypt it.
  KeyStore theirs{*other, [this] { return dir.path(); }};
  ASSERT_TRUE(theirs.save_key(ProviderKind::OpenAI, "sk-0123456789"));
  EXPECT_EQ(keys.load_key(ProviderKind::OpenAI), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(KeyStoreTest, ApiKeyForRequests) {
  EXPECT_EQ(keys.api_key_for("openai"),
            std::unexpected(std::string("No OpenAI key yet. Open Lumiro \u203a Settings and paste your key.")));
  // An unknown id falls back to the same kind as in the naming test, so the message names that
  // provider.
  EXPECT_EQ(keys.api_key_for("nobody"),
            std::unexpected(std::string("No OpenRouter key yet. Open Lumiro \u203a Settings and paste your key.")));
  EXPECT_EQ(keys.api_key_for("anthropic"),
            std::unexpected(std::string("No Anthropic (Claude) key yet. Open Lumiro \u203a Settings and paste your key.")));
  // Local providers without a stored key get an empty key, not an error.
  EXPECT_EQ(keys.api_key_for("ollama"), std::string());
  EXPECT_EQ(keys.api_key_for("lmstudio"), std::string());

  ASSERT_TRUE(keys.save_key(ProviderKind::Ollama, "local-0123456789"));
  EXPECT_EQ(keys.api_key_for("ollama"), "local-0123456789");
  // A key too short for a hint still serves requests.
  ASSERT_TRUE(keys.save_key(ProviderKind::Gemini, "abcdefghij"));
  EXPECT_EQ(keys.api_key_for("gemini"), "abcdefghij");
}

TEST_F(KeyStoreTest, ClearRemovesOnlyThatKey) {
  ASSERT_TRUE(keys.save_key(ProviderKind::OpenAI, "sk-0123456789"));
  ASSERT_TRUE(keys.save_key(ProviderKind::Vercel, "vk-0123456789"));
  keys.clear_key(ProviderKind::OpenAI);
  keys.clear_key(ProviderKind::OpenAI);  // nothing left: still fine
  EXPECT_EQ(keys.load_key(ProviderKind::OpenAI), std::nullopt);
  EXPECT_EQ(keys.load_key(ProviderKind::Vercel), "vk-0123456789");
}

TEST_F(KeyStoreTest, WriteErrorsReachTheCaller) {
  auto missing = SodiumVault::with_random_key();
  // KeyStore does not create its folder, so opening the temporary file in a missing folder fails
  // with ENOENT, and its text is passed on as the error.
  KeyStore nowhere{*missing, [this] { return dir.path() / "no" / "such"; }};
  auto reply = nowhere.save_key(ProviderKind::OpenAI, "sk-0123456789");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "No such file or directory");

  // A vault that cannot encrypt passes its message straight back through save_key.
  UnavailableVault broken{std::string(kEncryptFailed)};
  KeyStore refusing{broken, [this] { return dir.path(); }};
  EXPECT_EQ(refusing.save_key(ProviderKind::OpenAI, "sk-0123456789"), std::unexpected(std::string(kEncryptFailed)));
}

TEST_F(KeyStoreTest, ReplacingAKeyKeepsTheOldOneUntilTheNewIsWhole) {
  ASSERT_TRUE(keys.save_key(ProviderKind::OpenAI, "sk-old-0123456789"));
  // A stale temporary file from a crash does not disturb the next save.
  write_file(dir.path() / "secrets-openai.bin.tmp", "torn");
  ASSERT_TRUE(keys.save_key(ProviderKind::OpenAI, "sk-new-0123456789"));
  EXPECT_EQ(keys.load_key(ProviderKind::OpenAI), "sk-new-0123456789");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "secrets-openai.bin.tmp"));
}

}  // namespace
}  // namespace lumiro
