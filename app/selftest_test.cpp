/*
 * Runs run_selftest against a ClipStore in a temporary folder, an in-memory clipboard, and either
 * a SodiumVault with a random key or a test vault, then compares the written report. The cases
 * cover everything passing twice with nothing left behind, each failing check, user history
 * entries holding the sample, a link planted at the sample's name, a leftover file and a report
 * path that cannot be written.
 */
#include "app/selftest.hpp"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/sys/memory_clipboard.hpp"
#include "app/test_support.hpp"

namespace lumiro {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// selftest_report writes "ok  " and then a space, so each passing line has three spaces before the
// check's name.
constexpr const char* kAllPassed =
    "ok   DPAPI encrypts and decrypts\n"
    "ok   nothing is stored in plain text\n"
    "ok   clipboard round trip\n"
    "ok   clipboard history saves and finds\n"
    "ALL PASSED\n";

// A vault that "encrypts" by copying: what check 2 is there to catch.
class PlainVault final : public Vault {
 public:
  // protect returns its input unchanged, so the round trip passes while the sample file holds the
  // plain text.
  std::expected<std::string, std::string> protect(std::string_view plain) override { return std::string(plain); }
  std::optional<std::string> unprotect(std::string_view blob) override { return std::string(blob); }
};

class SelftestTest : public ::testing::Test {
 public:
  // The sample, the report and the database each get their own TempDir, so tests can check the
  // sample folder on its own.
  bool run(Vault& vault) { return run_selftest(report(), {vault, clipboard, store, temp.path()}); }
  bool run() { return run(*vault); }
  std::filesystem::path report() const { return out.path() / "report.txt"; }
  std::vector<std::string> history() {
    std::vector<std::string> texts;
    for (const ClipRow& row : store.list_clips("", "all")) texts.push_back(row.preview + " / " + row.app);
    return texts;
  }

  TempDir temp, out, data;
  std::unique_ptr<SodiumVault> vault = SodiumVault::with_random_key();
  MemoryClipboard clipboard;
  ClipStore store{data.path() / "clips.sqlite"};
};

// The second run shows that the first left no file or history entry behind that could trip it.
TEST_F(SelftestTest, AllPassTwiceInARowAndLeaveNothingBehind) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(run()) << "run " << i;
    EXPECT_EQ(read_file(report()), kAllPassed);
  }
  EXPECT_TRUE(history().empty());
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "lumiro-selftest.bin"));
  // The sample is still on the clipboard after the run, and its 29-byte size shows the multibyte
  // text came back whole.
  EXPECT_EQ(clipboard.read_clipboard_text(), "Lumiro \u2713 \u0928\u092E\u0938\u094D\u0924\u0947");
  EXPECT_EQ(clipboard.read_clipboard_text()->size(), 29u);
}

TEST_F(SelftestTest, EachFailureShowsOnItsOwnLine) {
  struct Case {
    const char* what;
    std::function<bool(SelftestTest&)> run;
    const char* report;
  };
  const Case cases[] = {
      {"no encryption",
       [](SelftestTest& t) {
         // protect fails, so no sample file is written: check 1 fails, and check 2 has nothing to
         // read and fails too.
         UnavailableVault none("no key");
         return t.run(none);
       },
       "FAIL DPAPI encrypts and decrypts\nFAIL nothing is stored in plain text\nok   clipboard round trip\n"
       "ok   clipboard history saves and finds\nFAILED\n"},
      {"plain text on disk",
       [](SelftestTest& t) {
         PlainVault plain;
         return t.run(plain);
       },
       "ok   DPAPI encrypts and decrypts\nFAIL nothing is stored in plain text\nok   clipboard round trip\n"
       "ok   clipboard history saves and finds\nFAILED\n"},
      {"clipboard held by another program",
       [](SelftestTest& t) {
         // Clipboard writes are refused, so only the round trip fails.
         t.clipboard.set_writable(false);
         return t.run();
       },
       "ok   DPAPI encrypts and decrypts\nok   nothing is stored in plain text\nFAIL clipboard round trip\n"
       "ok   clipboard history saves and finds\nFAILED\n"},
  };
  for (const Case& c : cases) {
    SelftestTest& t = *this;
    // Resets the clipboard before each case, so only the third case runs with it unwritable.
    t.clipboard.set_writable(true);
    EXPECT_FALSE(c.run(t)) << c.what;
    EXPECT_EQ(read_file(report()), c.report) << c.what;
  }
}

// The search also finds this entry because it contains the sample, so two rows come back and the
// check fails. Its preview is not exactly the sample, so the selftest's own entry is still deleted
// and this one stays.
TEST_F(SelftestTest, AUsersEntryWithTheSampleFailsTheCheckAndStays) {
  store.record_clip("text", "my notes: lumiro selftest copy and more", "Editor");
  EXPECT_FALSE(run());
  EXPECT_TRUE(read_file(report()).ends_with("FAIL clipboard history saves and finds\nFAILED\n"));
  EXPECT_THAT(history(), ::testing::ElementsAre("my notes: lumiro selftest copy and more / Editor"));
}

// The search finds a single row, so the check passes. An entry of exactly the sample was there
// before, so nothing is deleted and that one row stays.
TEST_F(SelftestTest, AUsersEntryOfExactlyTheSampleIsNotDeleted) {
  store.record_clip("text", "lumiro selftest copy", "Editor");
  EXPECT_TRUE(run());
  EXPECT_EQ(history().size(), 1u);
}

// lstat sees a link rather than a regular file, so it is not removed, and the exclusive, no-follow
// create fails. Checks 1 and 2 fail, the target keeps its text and the link stays.
TEST_F(SelftestTest, TheTemporaryFileIsNeverReachedThroughALink) {
  const auto target = out.path() / "victim.txt";
  write_file(target, "keep me");
  std::filesystem::create_symlink(target, temp.path() / "lumiro-selftest.bin");
  EXPECT_FALSE(run());
  EXPECT_TRUE(read_file(report()).starts_with("FAIL DPAPI encrypts and decrypts\nFAIL nothing is stored"));
  EXPECT_EQ(read_file(target), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(temp.path() / "lumiro-selftest.bin")) << "not ours to remove";
}

// A regular file owned by the current user is removed before the sample is created, and the sample
// is removed after the run.
TEST_F(SelftestTest, ALeftoverOfOurOwnIsReplaced) {
  write_file(temp.path() / "lumiro-selftest.bin", "from a run that was killed");
  EXPECT_TRUE(run());
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "lumiro-selftest.bin"));
}

TEST_F(SelftestTest, AnUnwritableReportStillGivesTheResult) {
  // The failed report write is ignored, so the result is still true and the missing folder is not
  // created.
  EXPECT_TRUE(run_selftest(out.path() / "no such folder" / "report.txt", {*vault, clipboard, store, temp.path()}));
  EXPECT_FALSE(std::filesystem::exists(out.path() / "no such folder"));
}

}  // namespace
}  // namespace lumiro
