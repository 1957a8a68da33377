// The clipboard history through the real driver binary: each run is a fresh
// process, as the history is one connection per process.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/test_support.hpp"

namespace lumiro {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// answers keeps only lines that start with the driver's answer keys. lines keeps every output
// line, including event and window lines.
struct DriverRun {
  std::vector<std::string> answers;  // replies and errors, in input order
  std::vector<std::string> lines;    // everything
  nlohmann::json answer(std::size_t i) const { return nlohmann::json::parse(answers.at(i)); }
};

class ClipsThroughDriver : public ::testing::Test {
 protected:
  // Each call writes the input into the sandbox and runs a fresh driver with its stdin taken from
  // that file. Its stdout is read byte by byte, and each line is added when its newline arrives.
  DriverRun drive(const std::string& input) {
    const auto in = sandbox.path() / "input.jsonl";
    std::ofstream(in) << input;
    const std::string command = fmt::format("'{}/tools/lumiro-driver/lumiro-driver' --appdata '{}' < '{}'",
                                            LUMIRO_TEST_BINARY_DIR, sandbox.path().string(), in.string());
    DriverRun run;
    FILE* p = ::popen(command.c_str(), "r");
    // If popen fails, the run comes back empty, so the size assertions in the tests fail.
    if (p == nullptr) return run;
    std::string line;
    for (int c; (c = std::fgetc(p)) != EOF;) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      if (line.starts_with(R"({"reply")") || line.starts_with(R"({"error")") || line.starts_with(R"({"ok")") ||
          line.starts_with(R"({"waited")") || line.starts_with(R"({"clipboard")")) {
        run.answers.push_back(line);
      }
      run.lines.push_back(std::exchange(line, {}));
    }
    // pclose returns 0 only when the driver exited normally with status 0.
    EXPECT_EQ(::pclose(p), 0);
    return run;
  }

  std::filesystem::path db() const { return sandbox.path() / "Lumiro" / "clips.sqlite"; }

  testing::TempDir sandbox;
};

// Each of these five lines produces one answer, so a test's own commands start at answer index 5.
constexpr const char* kCopies = R"({"front": {"exe": "gedit", "app": "Gedit", "hwnd": 5}}
{"copy": "first text"}
{"wait": "clips-changed"}
{"copy": "sk-proj-Zm9vYmFyYmF6cXV4MTIzNDU2Nzg5MGFiY2RlZmdoaWprbG1u"}
{"wait": "clips-changed"}
)";

// Rows come newest first: the key row (id 2) comes before the text row. The key's preview is
// bullets followed by its last four characters.
TEST_F(ClipsThroughDriver, ListsWhatWasCopied) {
  DriverRun run = drive(std::string(kCopies) + R"({"invoke": "clips_list", "args": {"q": "", "group": "all"}}
{"invoke": "clips_list", "args": {"q": "FIRST", "group": "all"}}
{"invoke": "clips_list", "args": {"q": "sk-proj", "group": "secrets"}}
)");
  ASSERT_EQ(run.answers.size(), 8u);
  const std::string& all = run.answers[5];
  EXPECT_TRUE(all.starts_with(R"({"reply":[{"id":2,"created":)")) << all;
  nlohmann::json rows = run.answer(5)["reply"];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["kind"], "key");
  EXPECT_EQ(rows[0]["preview"].get<std::string>(), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022 bG1u");
  EXPECT_EQ(rows[1].dump(), nlohmann::json::parse(fmt::format(
                                R"({{"app":"Gedit","created":{},"id":1,"kind":"text","pinned":false,"preview":"first text","uses":1}})",
                                rows[1]["created"].dump()))
                                .dump());
  EXPECT_NE(all.find(R"("preview":"first text","app":"Gedit","pinned":false,"uses":1})"), std::string::npos);
  // "FIRST" finds "first text", so the search does not depend on letter case.
  EXPECT_EQ(run.answer(6)["reply"].size(), 1u);
  EXPECT_EQ(run.answers[7], R"({"reply":[]})");
}

TEST_F(ClipsThroughDriver, PasteAndCopy) {
  DriverRun run = drive(std::string(kCopies) + R"({"invoke": "clip_paste", "args": {"id": 99}}
{"invoke": "clip_copy", "args": {"id": 99}}
{"invoke": "clip_paste", "args": {"id": 1}}
{"clipboard": null}
{"wait": "clips-changed", "timeout_ms": 1000}
{"clips_target": {"exe": "gedit", "app": "Gedit", "hwnd": 42}}
{"invoke": "clip_paste", "args": {"id": 1}}
{"wait": "no-such-event", "timeout_ms": 300}
{"invoke": "clip_copy", "args": {"id": 2}}
{"wait": "clips-changed", "timeout_ms": 1000}
{"invoke": "clips_list", "args": {"q": "", "group": "all"}}
)");
  // Every command here produces one answer, including the clipboard read and the two waits.
  ASSERT_EQ(run.answers.size(), 16u);
  EXPECT_EQ(run.answers[5], R"({"error":"That copy is gone."})");
  EXPECT_EQ(run.answers[6], R"({"reply":false})");
  EXPECT_EQ(run.answers[7], R"({"reply":null})");
  EXPECT_EQ(run.answers[8], R"({"clipboard":"first text"})");
  // The wait after the paste must time out, because a paste does not record a new entry.
  EXPECT_EQ(run.answers[9], R"({"error":"timed out waiting for clips-changed"})")
      << "a pasted copy is not recorded again";
  EXPECT_EQ(run.answers[11], R"({"reply":null})");
  EXPECT_EQ(run.answers[13], R"({"reply":true})");
  // clip_copy of an existing entry raises no clips-changed within the second.
  EXPECT_EQ(run.answers[14], R"({"error":"timed out waiting for clips-changed"})");
  // The paste is sent to the window set by clips_target (hwnd 42), not to the window that was in
  // front during the copies.
  EXPECT_THAT(run.lines, Contains(R"({"paste":"first text","hwnd":42,"selectAll":false})"));

  // The missing entry hid nothing; each paste hid the clips window once.
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), R"({"window":"clips","op":"hide"})"), 2);
  nlohmann::json rows = run.answer(15)["reply"];
  ASSERT_EQ(rows.size(), 2u) << "no new entries";
  EXPECT_EQ(rows[0]["uses"], 2) << "copied once";
  EXPECT_EQ(rows[1]["uses"], 3) << "pasted twice";
}

TEST_F(ClipsThroughDriver, PinDeleteAndClear) {
  DriverRun run = drive(std::string(kCopies) + R"({"copy": "third"}
{"wait": "clips-changed"}
{"invoke": "clip_pin", "args": {"id": 1, "on": true}}
{"invoke": "clip_pin", "args": {"id": 3, "on": false}}
{"invoke": "clip_pin", "args": {"id": 77, "on": true}}
{"invoke": "clips_list", "args": {"q": "", "group": "pinned"}}
{"invoke": "clips_clear", "args": {"keepPinned": true}}
{"invoke": "clips_list", "args": {"q": "", "group": "all"}}
{"invoke": "clip_delete", "args": {"id": 1}}
{"invoke": "clip_delete", "args": {"id": 1}}
{"invoke": "clips_list", "args": {"q": "", "group": "all"}}
)");
  ASSERT_EQ(run.answers.size(), 16u);
  // Pinning an unknown id and deleting an id that is already gone both answer null, the same as a
  // successful change.
  for (std::size_t i : {7u, 8u, 9u, 11u, 13u, 14u}) EXPECT_EQ(run.answers[i], R"({"reply":null})") << i;
  nlohmann::json pinned = run.answer(10)["reply"];
  ASSERT_EQ(pinned.size(), 1u);
  EXPECT_EQ(pinned[0]["preview"], "first text");
  EXPECT_EQ(pinned[0]["pinned"], true);
  // keepPinned leaves only entry 1, the one pinned above.
  nlohmann::json kept = run.answer(12)["reply"];
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["id"], 1);
  EXPECT_EQ(run.answers[15], R"({"reply":[]})");
}

TEST_F(ClipsThroughDriver, ClearAllAndStorageFailures) {
  // The first run creates clips.sqlite with two entries. The triggers are added only after that
  // run has ended.
  drive(std::string(kCopies));
  // A database that refuses every change, as a read-only or damaged one would.
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &handle), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(handle,
                         "CREATE TRIGGER no_update BEFORE UPDATE ON clips BEGIN SELECT RAISE(ABORT, 'no'); END;"
                         "CREATE TRIGGER no_delete BEFORE DELETE ON clips BEGIN SELECT RAISE(ABORT, 'no'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(handle);
  DriverRun refused = drive(R"({"invoke": "clip_pin", "args": {"id": 1, "on": true}}
{"invoke": "clips_clear", "args": {"keepPinned": false}}
)");
  // Both the pin and the clear fail, and the driver reports the same message for each.
  EXPECT_THAT(refused.answers, ElementsAre(R"({"error":"The clipboard history could not be changed."})",
                                           R"({"error":"The clipboard history could not be changed."})"));

  ASSERT_EQ(sqlite3_open(db().c_str(), &handle), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(handle, "DROP TRIGGER no_update; DROP TRIGGER no_delete;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(handle);
  // With the triggers dropped, a fresh process changes the same database.
  DriverRun cleared = drive(R"({"invoke": "clip_pin", "args": {"id": 1, "on": true}}
{"invoke": "clips_clear", "args": {"keepPinned": false}}
{"invoke": "clips_list", "args": {"q": "", "group": "all"}}
)");
  EXPECT_THAT(cleared.answers, ElementsAre(R"({"reply":null})", R"({"reply":null})", R"({"reply":[]})"));
  // No output line from this run mentions clips-changed, even though the pin and clear succeed.
  EXPECT_THAT(cleared.lines, Not(Contains(::testing::HasSubstr("clips-changed"))));
}

}  // namespace
}  // namespace lumiro
