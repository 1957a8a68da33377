#include "app/store/clip_store.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test_support.hpp"

namespace lumiro {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

constexpr double kDay = 86'400;
constexpr double kNow = 1'800'000'000;

// A store on a real file with a clock the test moves.
class ClipStoreTest : public ::testing::Test {
 protected:
  ClipStoreTest() : store_(file(), [this] { return now_; }) {}

  std::filesystem::path file() const { return folder_.path() / "clips.sqlite"; }

  // Records a text `age` seconds before kNow.
  void record_at(double age, std::string_view kind, std::string_view text, std::string_view app = "Editor") {
    now_ = kNow - age;
    store_.record_clip(kind, text, app);
    now_ = kNow;
  }

  std::vector<std::string> texts(std::string_view query = "", std::string_view group = "all") {
    std::vector<std::string> out;
    for (const ClipRow& row : store_.list_clips(query, group)) out.push_back(row.preview);
    return out;
  }

  // The id of the entry listed with this preview; keys (which a search
  // never finds) must be among the 300 newest.
  std::int64_t id_of(std::string_view preview) {
    for (std::string_view query : {preview, std::string_view()}) {
      for (const ClipRow& row : store_.list_clips(query, "all")) {
        if (row.preview == preview) return row.id;
      }
    }
    return -1;
  }

  // Runs SQL on a second connection, as another process would.
  void side_sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }

  testing::TempDir folder_;
  double now_ = kNow;
  ClipStore store_;
};

TEST_F(ClipStoreTest, RecordingTheSameTextAgainMovesItUpAndCountsAUse) {
  record_at(100, "text", "hello", "Editor");
  record_at(50, "text", "other");
  record_at(10, "code", "hello", "Terminal");

  auto rows = store_.list_clips("", "all");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].preview, "hello");
  EXPECT_EQ(rows[0].kind, "text") << "the kind of the first copy stays";
  EXPECT_EQ(rows[0].app, "Terminal");
  EXPECT_EQ(rows[0].uses, 2);
  EXPECT_DOUBLE_EQ(rows[0].created, kNow - 10);
  EXPECT_FALSE(rows[0].pinned);
}

TEST_F(ClipStoreTest, TextsDifferingOnlyInCaseAreTwoEntries) {
  record_at(2, "text", "Hello");
  record_at(1, "text", "hello");
  EXPECT_THAT(texts(), ElementsAre("hello", "Hello"));
}

TEST_F(ClipStoreTest, GroupsFilterByKind) {
  for (const char* kind : {"text", "link", "email", "color", "code", "file", "key"}) {
    record_at(1, kind, kind);
  }
  record_at(1, "text", "pinned one");
  ASSERT_TRUE(store_.pin_clip(id_of("pinned one"), true));

  struct Case {
    const char* group;
    std::vector<std::string> kinds;
  };
  const std::string key_preview = clip_preview("key", "key");
  const Case cases[] = {
      {"pinned", {"pinned one"}},
      {"secrets", {key_preview}},
      {"code", {"code"}},
      {"text", {"text", "link", "email", "color", "file", "pinned one"}},
      {"all", {"text", "link", "email", "color", "code", "file", key_preview, "pinned one"}},
      {"anything", {"text", "link", "email", "color", "code", "file", key_preview, "pinned one"}},
      {"Pinned", {"text", "link", "email", "color", "code", "file", key_preview, "pinned one"}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(texts("", c.group), UnorderedElementsAreArray(c.kinds)) << c.group;
  }
}

TEST_F(ClipStoreTest, SearchFoldsAsciiCaseOnlyAndNeverMatchesKeys) {
  record_at(4, "text", "Hello World");
  record_at(3, "text", "été à Paris");
  record_at(2, "key", "sk-hello-0123456789abcdef0123456789abcd");
  record_at(1, "code", "int hello = 1;");

  struct Case {
    const char* query;
    const char* group;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"hello", "all", {"int hello = 1;", "Hello World"}},
      {"  HELLO \t", "all", {"int hello = 1;", "Hello World"}},
      {"wOrLd", "all", {"Hello World"}},
      {"Hello World and more", "all", {}},
      {"T", "text", {"été à Paris"}},
      {"hello", "code", {"int hello = 1;"}},
      {"été", "all", {"été à Paris"}},
      {"ÉTÉ", "all", {}},
      {"paris", "all", {"été à Paris"}},
      {"sk-hello", "all", {}},
      {"0123", "secrets", {}},
      {"nothing like it", "all", {}},
      {"%", "all", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts(c.query, c.group), c.found) << "query '" << c.query << "' in " << c.group;
  }
  EXPECT_EQ(texts("   ", "secrets").size(), 1u) << "a blank search lists the whole group";
}

TEST_F(ClipStoreTest, ListsPinnedFirstThenNewestAndAtMost300) {
  for (int i = 0; i < 310; ++i) record_at(1000 - i, "text", fmt::format("clip {}", i));
  ASSERT_TRUE(store_.pin_clip(id_of("clip 0"), true));
  auto rows = store_.list_clips("", "all");
  ASSERT_EQ(rows.size(), 300u);
  EXPECT_EQ(rows[0].preview, "clip 0");
  EXPECT_TRUE(rows[0].pinned);
  EXPECT_EQ(rows[1].preview, "clip 309");
  EXPECT_EQ(rows[299].preview, "clip 11");
}

TEST(ClipPreview, CutsTextAndMasksKeys) {
  const std::string bullets = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022 ";
  std::string long_text;
  for (int i = 0; i < 2000; ++i) long_text += "é";
  struct Case {
    const char* kind;
    std::string stored;
    std::string preview;
  };
  const Case cases[] = {
      {"key", "sk-0123456789abcdef0123456789abcdef9876", bullets + "9876"},
      {"key", "  ghp_abcdefWXYZ \n", bullets + "WXYZ"},
      {"key", "ab", bullets + "ab"},
      {"key", " \t ", bullets},
      {"key", "pässwörd€ü", bullets + "rd€ü"},
      {"text", long_text, long_text.substr(0, 1200)},
      {"code", "short", "short"},
  };
  for (const Case& c : cases) EXPECT_EQ(clip_preview(c.kind, c.stored), c.preview) << c.stored;
}

TEST_F(ClipStoreTest, KeysListMaskedButAreTakenWhole) {
  const std::string key = "sk-proj-abcdefghijklmnopqrstuvwxyz012345";
  ASSERT_EQ(key.size(), 40u);
  record_at(1, "key", key);
  auto rows = store_.list_clips("", "secrets");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].preview, "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022 2345");
  EXPECT_EQ(store_.take_clip_text(rows[0].id), key);
}

TEST_F(ClipStoreTest, LongTextsListWith600Characters) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += static_cast<char>('a' + i % 26);
  record_at(1, "text", text);
  auto rows = store_.list_clips("", "all");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].preview, text.substr(0, 600));
  EXPECT_EQ(store_.take_clip_text(rows[0].id), text);
}

TEST_F(ClipStoreTest, TakeCountsAUseAndGivesNothingForAGoneEntry) {
  record_at(1, "text", "kept");
  record_at(2, "text", "gone");
  std::int64_t gone = id_of("gone");
  store_.delete_clip(gone);
  EXPECT_EQ(store_.take_clip_text(gone), std::nullopt);
  EXPECT_EQ(store_.take_clip_text(id_of("kept")), "kept");
  auto rows = store_.list_clips("", "all");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].uses, 2);
}

TEST_F(ClipStoreTest, PruneByAgeAndByKeyRetention) {
  struct Case {
    std::uint32_t days, hours;
    std::set<std::string> kept;
  };
  const Case cases[] = {
      {0, 24, {"text 40 days", "text 1 hour", "key 1 hour", "pinned key 40 days"}},
      {30, 0, {"text 1 hour", "pinned key 40 days"}},
      {30, 48, {"text 1 hour", "key 1 hour", "key 25 hours", "pinned key 40 days"}},
      // 50,000 days overflow 32 bits; nothing is that old.
      {50'000, 4'000'000'000u, {"text 40 days", "text 1 hour", "key 1 hour", "key 25 hours", "pinned key 40 days"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(store_.clear_clips(false));
    record_at(40 * kDay, "text", "text 40 days");
    record_at(3600, "text", "text 1 hour");
    record_at(3600, "key", "key 1 hour");
    record_at(25 * 3600, "key", "key 25 hours");
    record_at(40 * kDay, "key", "pinned key 40 days");
    ASSERT_TRUE(store_.pin_clip(id_of(clip_preview("key", "pinned key 40 days")), true));

    store_.prune_clips(c.days, c.hours);
    std::set<std::string> kept;
    for (const auto& text : {"text 40 days", "text 1 hour", "key 1 hour", "key 25 hours", "pinned key 40 days"}) {
      std::string_view kind = std::string_view(text).find("key") != std::string_view::npos ? "key" : "text";
      if (id_of(clip_preview(kind, text)) >= 0) kept.insert(text);
    }
    EXPECT_EQ(kept, c.kept) << c.days << " days, " << c.hours << " hours";
  }
}

TEST_F(ClipStoreTest, PruneKeepsThe2000NewestCountingPinnedEntries) {
  struct Case {
    int unpinned, pinned;
    std::size_t remaining;
    const char* oldest_kept;
  };
  const Case cases[] = {
      {2100, 0, 2000, "clip 100"},
      // The pinned entries are the newest and fill 100 of the 2,000 places.
      {2000, 100, 2000, "clip 100"},
      {1500, 0, 1500, "clip 0"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(store_.clear_clips(false));
    for (int i = 0; i < c.unpinned; ++i) record_at(100'000 - i, "text", fmt::format("clip {}", i));
    for (int i = 0; i < c.pinned; ++i) {
      record_at(1000 - i, "text", fmt::format("pinned {}", i));
      ASSERT_TRUE(store_.pin_clip(id_of(fmt::format("pinned {}", i)), true));
    }
    store_.prune_clips(0, 1000);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*), (SELECT text FROM clips WHERE pinned=0 ORDER BY created LIMIT 1), "
                           "(SELECT count(*) FROM clips WHERE pinned=1) FROM clips", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(static_cast<std::size_t>(sqlite3_column_int64(s, 0)), c.remaining) << c.unpinned << "+" << c.pinned;
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), c.oldest_kept);
    EXPECT_EQ(sqlite3_column_int(s, 2), c.pinned);
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
}

TEST_F(ClipStoreTest, PinAndClear) {
  record_at(3, "text", "a");
  record_at(2, "text", "b");
  record_at(1, "text", "c");
  ASSERT_TRUE(store_.pin_clip(id_of("b"), true));
  ASSERT_TRUE(store_.pin_clip(id_of("c"), false)) << "unpinning an unpinned entry is no error";
  ASSERT_TRUE(store_.pin_clip(987654, true)) << "nor is pinning a missing one";
  EXPECT_THAT(texts("", "pinned"), ElementsAre("b"));

  ASSERT_TRUE(store_.clear_clips(true));
  EXPECT_THAT(texts(), ElementsAre("b"));
  ASSERT_TRUE(store_.clear_clips(false));
  EXPECT_THAT(texts(), IsEmpty());
}

TEST_F(ClipStoreTest, PinAndClearReportAStatementThatFails) {
  record_at(1, "text", "a");
  side_sql("CREATE TRIGGER no_update BEFORE UPDATE ON clips BEGIN SELECT RAISE(ABORT, 'locked'); END;"
           "CREATE TRIGGER no_delete BEFORE DELETE ON clips BEGIN SELECT RAISE(ABORT, 'locked'); END;");
  auto pinned = store_.pin_clip(id_of("a"), true);
  ASSERT_FALSE(pinned);
  EXPECT_EQ(pinned.error(), "The clipboard history could not be changed.");
  auto cleared = store_.clear_clips(false);
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), "The clipboard history could not be changed.");
  EXPECT_THAT(texts(), ElementsAre("a"));
}

TEST_F(ClipStoreTest, RowsThatCannotBeReadAreSkipped) {
  record_at(3, "text", "good");
  side_sql("INSERT INTO clips(created,kind,text,app,hash) VALUES(1800000000,'text','no app',NULL,'h1');"
           "INSERT INTO clips(created,kind,text,app,hash) VALUES(1800000000,'text',NULL,'App','h2');"
           "INSERT INTO clips(created,kind,text,app,hash) VALUES(1700000000,'text','whole seconds','App','h3');");
  EXPECT_THAT(texts(), ElementsAre("good", "whole seconds"));
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Everything on disk: the database and its write-ahead log.
std::string disk_bytes(const std::filesystem::path& file) {
  return read_file(file) + read_file(file.string() + "-wal") + read_file(file.string() + "-shm");
}

TEST_F(ClipStoreTest, RemovedSecretsDoNotLingerOnDisk) {
  struct Case {
    const char* how;
    std::function<void(ClipStore&, std::int64_t)> remove;
  };
  const Case cases[] = {
      {"delete", [](ClipStore& s, std::int64_t id) { s.delete_clip(id); }},
      {"prune", [](ClipStore& s, std::int64_t) { s.prune_clips(0, 0); }},
      {"clear", [](ClipStore& s, std::int64_t) { ASSERT_TRUE(s.clear_clips(true)); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string secret = fmt::format("sk-live-{}-QmVyeUxvbmdTZWNyZXRWYWx1ZQ", n++);
    for (int i = 0; i < 50; ++i) record_at(10 + i, "text", fmt::format("filler {} {}", c.how, i));
    record_at(5, "key", secret);
    ASSERT_NE(disk_bytes(file()).find(secret), std::string::npos) << "the test must see the secret first";
    c.remove(store_, id_of(clip_preview("key", secret)));
    EXPECT_EQ(disk_bytes(file()).find(secret), std::string::npos) << c.how;
  }
}

TEST_F(ClipStoreTest, FilesArePrivateToTheUser) {
  record_at(1, "text", "a");
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat st {};
    ASSERT_EQ(::stat((file().string() + suffix).c_str(), &st), 0) << suffix;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
  }
}

TEST(ClipStoreFiles, AnExistingFileReadableByOthersIsMadePrivate) {
  testing::TempDir folder;
  { std::ofstream(folder.path() / "clips.sqlite"); }
  std::filesystem::permissions(folder.path() / "clips.sqlite", std::filesystem::perms(0644));
  ClipStore store(folder.path() / "clips.sqlite");
  EXPECT_FALSE(store.in_memory());
  struct stat st {};
  ASSERT_EQ(::stat((folder.path() / "clips.sqlite").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ClipStoreFiles, FallsBackToMemoryAndStillWorks) {
  testing::TempDir folder;
  std::filesystem::create_symlink(folder.path() / "elsewhere.sqlite", folder.path() / "linked.sqlite");
  struct Case {
    const char* what;
    std::filesystem::path file;
  };
  const Case cases[] = {
      {"missing folder", folder.path() / "no such folder" / "clips.sqlite"},
      {"symbolic link", folder.path() / "linked.sqlite"},
      {"folder", folder.path()},
  };
  for (const Case& c : cases) {
    ClipStore store(c.file);
    EXPECT_TRUE(store.in_memory()) << c.what;
    store.record_clip("text", "remembered", "Editor");
    auto rows = store.list_clips("", "all");
    ASSERT_EQ(rows.size(), 1u) << c.what;
    EXPECT_EQ(store.take_clip_text(rows[0].id), "remembered");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere.sqlite")) << "the link must not be followed";
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  ::pclose(p);
  return out;
}

TEST_F(ClipStoreTest, SchemaAndJournalAsTheSqliteToolSeesThem) {
  record_at(1, "text", "a");
  const std::string db = "'" + file().string() + "'";
  EXPECT_EQ(run("sqlite3 " + db + " .schema"),
            "CREATE TABLE clips(id INTEGER PRIMARY KEY,created REAL,kind TEXT,text TEXT,app TEXT,"
            "pinned INTEGER DEFAULT 0,hash TEXT UNIQUE,uses INTEGER DEFAULT 1);\n"
            "CREATE INDEX clips_created ON clips(created);\n");
  EXPECT_EQ(run("sqlite3 " + db + " 'PRAGMA journal_mode;'"), "wal\n");
  EXPECT_EQ(run("sqlite3 " + db + " 'SELECT hash FROM clips;'"),
            "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb\n");
}

TEST(Sha256, HexDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace lumiro
