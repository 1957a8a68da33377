/*
 * Keeps the clipboard history in an SQLite database, and uses an in-memory one when the file
 * cannot be made private or opened. Each ClipStore method that touches the connection holds the
 * store's mutex, because the connection is opened without SQLite's own locking. Clips are keyed by
 * the SHA-256 of their text, so recording a known text refreshes its row instead of adding one.
 * Statement and execute wrap prepare, bind, step and finalise. A registered SQL function does the
 * case-folded search, and deletions checkpoint the write-ahead log.
 */
#include "app/store/clip_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <variant>

#include <fmt/core.h>
#include <openssl/evp.h>

#include "core/text.hpp"

namespace lumiro {
namespace {

// NOMUTEX leaves thread safety to the store's mutex; NOFOLLOW refuses a database path that is a
// symbolic link.
constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
constexpr int kBusyTimeoutMs = 5000;
constexpr std::size_t kPreviewChars = 600;
constexpr std::size_t kKeyTailChars = 4;
constexpr const char* kStorageFailure = "The clipboard history could not be changed.";

// secure_delete overwrites removed content. The UNIQUE hash is what record_clip matches repeats
// on. IF NOT EXISTS lets the schema run on every open.
constexpr const char* kSchema =
    "PRAGMA secure_delete=ON;"
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE IF NOT EXISTS clips("
    "id INTEGER PRIMARY KEY,"
    "created REAL,"
    "kind TEXT,"
    "text TEXT,"
    "app TEXT,"
    "pinned INTEGER DEFAULT 0,"
    "hash TEXT UNIQUE,"
    "uses INTEGER DEFAULT 1);"
    "CREATE INDEX IF NOT EXISTS clips_created ON clips(created);";

using Value = std::variant<std::int64_t, double, std::string_view>;

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  // A failed prepare leaves stmt_ null, and bind, run and next then report failure.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  // sqlite3_finalize accepts a null statement, so a failed prepare needs no special case.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds the values to parameters 1, 2, … in the order given, stopping at the first failure.
  bool bind(std::initializer_list<Value> values) {
    if (stmt_ == nullptr) return false;
    int i = 1;
    for (const Value& v : values) {
      int rc = std::visit(
          [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::int64_t>) {
              return sqlite3_bind_int64(stmt_, i, x);
            } else if constexpr (std::is_same_v<T, double>) {
              return sqlite3_bind_double(stmt_, i, x);
            } else {
              // An empty view may have no data pointer, which SQLite would bind as NULL.
              return sqlite3_bind_text64(stmt_, i, x.data() ? x.data() : "", x.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            }
          },
          v);
      if (rc != SQLITE_OK) return false;
      ++i;
    }
    return true;
  }

  // Runs a statement that returns no rows; the number of changed rows, or
  // none on failure.
  std::optional<int> run() {
    if (stmt_ == nullptr || sqlite3_step(stmt_) != SQLITE_DONE) return std::nullopt;
    // Counts rows changed by the last statement on this connection; holding the mutex keeps that
    // from being another caller's.
    return sqlite3_changes(db_);
  }

  // Steps to the next row: true for a row, false at the end or on failure.
  bool next() { return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_ROW; }

  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

std::optional<int> execute(sqlite3* db, const char* sql, std::initializer_list<Value> values = {}) {
  Statement s(db, sql);
  if (!s.bind(values)) return std::nullopt;
  return s.run();
}

double wall_clock() {
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  // A clock at or before the epoch reads as 0.
  return ns <= 0 ? 0.0 : static_cast<double>(ns) / 1e9;
}

// Creates the file 0600 if it is missing and takes group and other access
// away from an existing one, never following a symbolic link: the history
// holds whatever the user copied, passwords included. SQLite gives the -wal
// and -shm files the mode of the database, but older ones are fixed too.
bool prepare_private_file(const std::filesystem::path& path, bool create) {
  int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0600);
  // A missing -wal or -shm file is fine when not creating; any other open failure fails.
  if (fd < 0) return !create && errno == ENOENT;
  struct stat st {};
  // Only a regular file passes. Group and other bits are cleared only when set, so mode 0644
  // becomes 0600.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            ((st.st_mode & 077) == 0 || ::fchmod(fd, st.st_mode & 0700) == 0);
  ::close(fd);
  return ok;
}

bool prepare_files(const std::filesystem::path& file) {
  // The side files are looked at only after the main file succeeded.
  return prepare_private_file(file, true) && prepare_private_file(file.string() + "-wal", false) &&
         prepare_private_file(file.string() + "-shm", false);
}

// The last `count` characters of valid UTF-8 text.
std::string_view last_chars(std::string_view text, std::size_t count) {
  std::size_t start = text.size();
  // Each step backs over continuation bytes to a lead byte. For example, "añb" with count 2 starts
  // at ñ and gives "ñb".
  for (std::size_t n = 0; n < count && start > 0; ++n) {
    do --start;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
  }
  return text.substr(start);
}

char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether `text` contains `query`, ASCII letters compared without case.
bool contains_folded(std::string_view text, std::string_view query) {
  // An empty query matches any text; it also keeps needle[0] below in range.
  if (query.empty()) return true;
  std::string needle(query);
  for (char& c : needle) c = fold_ascii(c);
  // Candidates are found with memchr for both cases of the first letter.
  const char first = needle[0];
  const char first_upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - ('a' - 'A')) : first;
  const char* begin = text.data();
  // A query longer than the text cannot match, and this check keeps last from pointing before the
  // text.
  if (text.size() < needle.size()) return false;
  const char* last = text.data() + text.size() - needle.size();  // the last possible start
  auto find = [&](const char* from, char c) -> const char* {
    if (from > last) return nullptr;
    // The span ends at last inclusive, hence the +1. For text "abcab" and query "ab", last is
    // index 3 and the first search covers 4 bytes.
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(last - from) + 1));
  };
  const char* lower_at = find(begin, first);
  const char* upper_at = first_upper == first ? nullptr : find(begin, first_upper);
  while (lower_at != nullptr || upper_at != nullptr) {
    // Tries the earlier candidate; after a mismatch only the pointer at that position moves on.
    const char* at = lower_at == nullptr ? upper_at : upper_at == nullptr ? lower_at : std::min(lower_at, upper_at);
    std::size_t j = 1;
    while (j < needle.size() && fold_ascii(at[j]) == needle[j]) ++j;
    if (j == needle.size()) return true;
    if (at == lower_at) lower_at = find(at + 1, first);
    if (at == upper_at) upper_at = find(at + 1, first_upper);
  }
  return false;
}

// contains_ascii_folded(text, query): instr(lower(text), lower(query)) > 0
// without copying every text of the table for each search. Like SQLite's
// lower(), only ASCII letters are folded.
void contains_ascii_folded(sqlite3_context* context, int, sqlite3_value** args) {
  // NULL in either argument gives NULL, as instr(lower(…)) would.
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  auto text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  std::size_t text_size = static_cast<std::size_t>(sqlite3_value_bytes(args[0]));
  auto query = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
  std::size_t query_size = static_cast<std::size_t>(sqlite3_value_bytes(args[1]));
  // For values that are not NULL, a null pointer here means SQLite ran out of memory converting
  // them.
  if (text == nullptr || query == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  sqlite3_result_int(context, contains_folded(std::string_view(text, text_size), std::string_view(query, query_size)));
}

sqlite3* open_connection(const char* name) {
  sqlite3* db = nullptr;
  // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed here.
  if (sqlite3_open_v2(name, &db, kOpenFlags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Registered on every connection, file or memory, since list_clips calls it by name.
  sqlite3_create_function_v2(db, "contains_ascii_folded", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                             nullptr, contains_ascii_folded, nullptr, nullptr, nullptr);
  return db;
}

std::optional<std::string> column_text(sqlite3_stmt* s, int i) {
  // Only TEXT is read; NULL, numbers and blobs give none.
  if (sqlite3_column_type(s, i) != SQLITE_TEXT) return std::nullopt;
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

// One row of the list statement; none when a column is NULL or of a type
// the list cannot show.
std::optional<ClipRow> read_clip_row(sqlite3_stmt* s) {
  int created_type = sqlite3_column_type(s, 1);
  // Columns follow the list query: 0 id, 1 created, 2 kind, 3 text, 4 app, 5 pinned, 6 uses.
  // created may be integer or real.
  if (sqlite3_column_type(s, 0) != SQLITE_INTEGER ||
      (created_type != SQLITE_FLOAT && created_type != SQLITE_INTEGER) ||
      sqlite3_column_type(s, 5) != SQLITE_INTEGER || sqlite3_column_type(s, 6) != SQLITE_INTEGER) {
    return std::nullopt;
  }
  auto kind = column_text(s, 2);
  auto stored = column_text(s, 3);
  auto app = column_text(s, 4);
  if (!kind || !stored || !app) return std::nullopt;
  ClipRow row;
  row.id = sqlite3_column_int64(s, 0);
  row.created = sqlite3_column_double(s, 1);
  row.preview = clip_preview(*kind, *stored);
  row.kind = std::move(*kind);
  row.app = std::move(*app);
  // Only the value 1 counts as pinned.
  row.pinned = sqlite3_column_int64(s, 5) == 1;
  row.uses = sqlite3_column_int64(s, 6);
  return row;
}

// Any other group, such as "all", lists everything. Only these constant fragments are formatted
// into the SQL; the query itself is bound.
const char* group_filter(std::string_view group) {
  if (group == "pinned") return "pinned=1";
  if (group == "secrets") return "kind='key'";
  if (group == "code") return "kind='code'";
  if (group == "text") return "kind IN ('text','link','email','color','file')";
  return "1=1";
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // Aborts when no digest can be made, since the hash keys every clip.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    std::fputs("Lumiro: SHA-256 is not available\n", stderr);
    std::abort();
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // Each byte gives two lowercase hex digits, high half first: 64 characters for SHA-256.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

std::string clip_preview(std::string_view kind, std::string_view stored) {
  // Keys show eight bullets and only the last four characters of the trimmed value: "  token1234 "
  // shows the bullets and "1234".
  if (kind == "key") {
    return "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022 " +
           std::string(last_chars(core::trim(stored), kKeyTailChars));
  }
  return std::string(core::cut_chars(stored, kPreviewChars));
}

void ClipStore::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

ClipStore::ClipStore(std::optional<std::filesystem::path> file, Clock clock)
    : clock_(clock ? std::move(clock) : Clock(wall_clock)) {
  if (file) {
    // The file is opened only after it has been made private; a failure in either step leads to
    // the in-memory database.
    if (prepare_files(*file)) db_.reset(open_connection(file->c_str()));
    if (!db_) {
      std::fputs("Lumiro: the clipboard history file cannot be opened; "
                 "the history is kept in memory until Lumiro quits.\n", stderr);
    }
  }
  if (!db_) {
    // Makes checkpoint do nothing, because a memory database has no log file.
    in_memory_ = true;
    db_.reset(open_connection(":memory:"));
    if (!db_) {
      std::fputs("Lumiro: SQLite cannot open an in-memory database\n", stderr);
      std::abort();
    }
  }
  sqlite3_exec(db_.get(), kSchema, nullptr, nullptr, nullptr);
}

ClipStore::~ClipStore() = default;

double ClipStore::now() const { return clock_(); }

// Deleted rows are zeroed in the database (secure_delete), but their old
// pages still sit in the write-ahead log until it is checkpointed; truncate
// it so a deleted password does not linger on disk.
void ClipStore::checkpoint() {
  if (!in_memory_) sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void ClipStore::record_clip(std::string_view kind, std::string_view text, std::string_view app) {
  // Hashing happens before the lock, so other callers are not held up by it.
  std::string hash = sha256_hex(text);
  std::lock_guard lock(mutex_);
  auto changed = execute(db_.get(), "UPDATE clips SET created=?1, uses=uses+1, app=?2 WHERE hash=?3",
                         {now(), app, std::string_view(hash)});
  // A row with this hash was refreshed. Only when no row changed, or the update failed, is a new
  // row inserted.
  if (changed.value_or(0) > 0) return;
  execute(db_.get(), "INSERT INTO clips(created,kind,text,app,hash) VALUES(?1,?2,?3,?4,?5)",
          {now(), kind, text, app, std::string_view(hash)});
}

std::vector<ClipRow> ClipStore::list_clips(std::string_view query, std::string_view group) {
  // The inner select picks and orders the ids alone, so the sort does not
  // carry 1,500-character previews of every match.
  std::string sql = fmt::format(
      "SELECT id,created,kind,substr(text,1,1500),app,pinned,uses FROM clips\n"
      "         WHERE id IN (SELECT id FROM clips WHERE {} AND (?1='' OR (kind!='key' AND contains_ascii_folded(text, ?1)))\n"
      "         ORDER BY pinned DESC, created DESC, id DESC LIMIT 300)\n"
      "         ORDER BY pinned DESC, created DESC, id DESC",
      group_filter(group));
  std::vector<ClipRow> rows;
  std::lock_guard lock(mutex_);
  Statement s(db_.get(), sql.c_str());
  // The query is trimmed, and an empty one skips the text test; key clips never match a non-empty
  // query.
  if (!s.bind({core::trim(query)})) return rows;
  while (s.next()) {
    // Rows that read_clip_row rejects are skipped and listing goes on.
    if (auto row = read_clip_row(s.get())) rows.push_back(std::move(*row));
  }
  return rows;
}

std::optional<std::string> ClipStore::take_clip_text(std::int64_t id) {
  std::lock_guard lock(mutex_);
  // The use count rises before the read; an unknown id changes nothing and gives none.
  execute(db_.get(), "UPDATE clips SET uses=uses+1 WHERE id=?1", {id});
  Statement s(db_.get(), "SELECT text FROM clips WHERE id=?1");
  if (!s.bind({id}) || !s.next()) return std::nullopt;
  return column_text(s.get(), 0);
}

void ClipStore::delete_clip(std::int64_t id) {
  std::lock_guard lock(mutex_);
  // The log is truncated only when a row was actually removed.
  if (execute(db_.get(), "DELETE FROM clips WHERE id=?1", {id}).value_or(0) > 0) checkpoint();
}

void ClipStore::prune_clips(std::uint32_t days, std::uint32_t hours) {
  // The limits are computed in 64 bits: 50,000 days are more seconds than
  // 32 bits hold.
  const std::int64_t day_seconds = static_cast<std::int64_t>(days) * 86'400;
  const std::int64_t key_seconds = static_cast<std::int64_t>(hours) * 3'600;
  std::lock_guard lock(mutex_);
  int removed = 0;
  // days 0 keeps clips of any age. The key limit has no such switch, so hours 0 removes every
  // unpinned key created before now.
  if (days > 0) {
    removed += execute(db_.get(), "DELETE FROM clips WHERE pinned=0 AND created < ?1",
                       {now() - static_cast<double>(day_seconds)})
                   .value_or(0);
  }
  removed += execute(db_.get(), "DELETE FROM clips WHERE pinned=0 AND kind='key' AND created < ?1",
                     {now() - static_cast<double>(key_seconds)})
                 .value_or(0);
  // Keeps the 2,000 newest rows, counting pinned ones too; pinned rows themselves are never
  // removed here.
  removed += execute(db_.get(),
                     "DELETE FROM clips WHERE pinned=0 AND id NOT IN "
                     "(SELECT id FROM clips ORDER BY created DESC LIMIT 2000)")
                 .value_or(0);
  if (removed > 0) checkpoint();
}

std::expected<void, std::string> ClipStore::pin_clip(std::int64_t id, bool on) {
  std::lock_guard lock(mutex_);
  // Fails only when the statement fails; an unknown id still succeeds.
  if (!execute(db_.get(), "UPDATE clips SET pinned=?1 WHERE id=?2", {std::int64_t{on ? 1 : 0}, id})) {
    return std::unexpected(kStorageFailure);
  }
  return {};
}

std::expected<void, std::string> ClipStore::clear_clips(bool keep_pinned) {
  std::lock_guard lock(mutex_);
  auto removed = execute(db_.get(), keep_pinned ? "DELETE FROM clips WHERE pinned=0" : "DELETE FROM clips");
  if (!removed) return std::unexpected(kStorageFailure);
  if (*removed > 0) checkpoint();
  return {};
}

ClipStore& shared_clip_store(const std::filesystem::path& folder) {
  // Built on the first call; later calls get the same store, whatever folder they pass.
  static ClipStore store(folder / "clips.sqlite");
  return store;
}

}  // namespace lumiro
