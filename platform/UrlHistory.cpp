#include "platform/UrlHistory.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/FileOps.h"
#include "platform/UrlText.h"
#include "platform/Utf8.h"
#include "platform/XdgDirs.h"

namespace platform {
namespace {

constexpr std::size_t kMaxUrlBytes = 8 * 1024;
constexpr std::size_t kMaxTitleBytes = 1024;
constexpr int kSchemaVersion = 1;
// While another process holds the lock the writer thread tries again after a pause that
// doubles up to the longest; at close it keeps trying only so long.
constexpr auto kFirstPause = std::chrono::milliseconds(10);
constexpr auto kLongestPause = std::chrono::milliseconds(500);
constexpr auto kLastChance = std::chrono::seconds(1);
// Hours of browsing under a lock; beyond it the oldest waiting change goes.
constexpr std::size_t kMaxWaiting = 4096;

// bare: the address without "scheme://", host in lower case; bare_nowww: the same without a
// leading "www.", null when there is none. Both are indexed for prefix ranges.
constexpr const char* kSchema = R"sql(
CREATE TABLE urls(
    id INTEGER PRIMARY KEY,
    url TEXT NOT NULL UNIQUE,
    title TEXT NOT NULL DEFAULT '',
    scheme TEXT NOT NULL,
    bare TEXT NOT NULL,
    bare_nowww TEXT,
    visit_count INTEGER NOT NULL DEFAULT 0,
    typed_count INTEGER NOT NULL DEFAULT 0,
    last_used INTEGER NOT NULL DEFAULT 0);
CREATE INDEX urls_bare ON urls(bare);
CREATE INDEX urls_bare_nowww ON urls(bare_nowww);
CREATE INDEX urls_last_used ON urls(last_used);
PRAGMA user_version = 1;
)sql";

// ?1/?2: range of the text without a scheme; ?3: the scheme the text names, ?4/?5: range of
// the text after it; ?6: now; ?7: the limit. The weights are those of the class comment.
constexpr const char* kSuggestSql = R"sql(
SELECT url, title, typed_count > 0 FROM urls WHERE id IN (
    SELECT id FROM urls WHERE bare >= ?1 AND bare < ?2
    UNION SELECT id FROM urls WHERE bare_nowww >= ?1 AND bare_nowww < ?2
    UNION SELECT id FROM urls WHERE bare >= ?4 AND bare < ?5 AND scheme = ?3
    UNION SELECT id FROM urls WHERE bare_nowww >= ?4 AND bare_nowww < ?5 AND scheme = ?3)
ORDER BY typed_count > 0 DESC,
    (visit_count + typed_count) * CASE
        WHEN ?6 - last_used <= 4 * 86400 THEN 100
        WHEN ?6 - last_used <= 14 * 86400 THEN 70
        WHEN ?6 - last_used <= 31 * 86400 THEN 50
        WHEN ?6 - last_used <= 90 * 86400 THEN 30
        ELSE 10 END DESC,
    last_used DESC, url
LIMIT ?7
)sql";

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

bool Succeeded(int result) {
    return result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE;
}

bool IsDamage(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Another connection holds a lock that this one needs: worth trying again later.
bool IsBusy(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// One prepared statement. The first failure, of preparing, binding or stepping, sticks.
class Query {
  public:
    Query(sqlite3* db, std::string_view sql) {
        sqlite3_stmt* raw = nullptr;
        result_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
        statement_.reset(raw);
    }

    Query& Bind(int index, std::string_view text) {
        if (statement_) {
            Keep(sqlite3_bind_text(statement_.get(), index, text.data(),
                                   static_cast<int>(text.size()), SQLITE_TRANSIENT));
        }
        return *this;
    }
    Query& Bind(int index, std::int64_t number) {
        if (statement_) {
            Keep(sqlite3_bind_int64(statement_.get(), index, number));
        }
        return *this;
    }
    Query& BindOrNull(int index, const std::optional<std::string>& text) {
        if (text) {
            return Bind(index, std::string_view(*text));
        }
        if (statement_) {
            Keep(sqlite3_bind_null(statement_.get(), index));
        }
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or the failure.
    int Step() {
        if (Succeeded(result_) && result_ != SQLITE_DONE) {
            result_ = sqlite3_step(statement_.get());
        }
        return result_;
    }

    std::string Text(int column) const {
        const auto* text = sqlite3_column_text(statement_.get(), column);
        const int bytes = sqlite3_column_bytes(statement_.get(), column);
        return text != nullptr ? std::string(reinterpret_cast<const char*>(text), bytes) : "";
    }
    std::int64_t Number(int column) const { return sqlite3_column_int64(statement_.get(), column); }

  private:
    void Keep(int result) {
        if (result_ == SQLITE_OK) {
            result_ = result;
        }
    }

    std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement_;
    int result_ = SQLITE_OK;
};

// A write transaction that rolls back unless committed.
class Transaction {
  public:
    explicit Transaction(sqlite3* db) : db_(db), result_(Exec(db, "BEGIN IMMEDIATE")) {}
    ~Transaction() {
        if (result_ == SQLITE_OK && !committed_) {
            Exec(db_, "ROLLBACK");
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    int Begun() const { return result_; }
    int Commit() {
        const int result = Exec(db_, "COMMIT");
        committed_ = result == SQLITE_OK;
        return result;
    }

  private:
    sqlite3* db_;
    int result_;
    bool committed_ = false;
};

std::string_view TrimSpaces(std::string_view text) {
    return TrimBlanks(text, " \t\r\n");
}

// The text with its host, everything before the first '/', '?' or '#', in lower case.
std::string HostLowered(std::string_view text) {
    const auto hostEnd = std::min(text.find_first_of("/?#"), text.size());
    return AsciiLower(text.substr(0, hostEnd)) + std::string(text.substr(hostEnd));
}

// UTF-8 without overlong forms, surrogates, control characters or DEL.
bool IsCleanUtf8(std::string_view text) {
    const auto isControl = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    };
    return IsValidUtf8(text) && std::none_of(text.begin(), text.end(), isControl);
}

// At most kMaxTitleBytes, cut on a character boundary; empty when it is not clean text.
std::string StorableTitle(std::string_view title) {
    if (!IsCleanUtf8(title)) {
        return {};
    }
    return std::string(Utf8Prefix(title, kMaxTitleBytes));
}

struct MatchKey {
    std::string scheme;  // "http://"; empty for an address without "scheme://"
    std::string bare;
    std::optional<std::string> bareWithoutWww;
};

MatchKey KeyOf(std::string_view url) {
    MatchKey key;
    std::string_view rest = url;
    if (const auto name = SchemeOf(url);
        !name.empty() && url.substr(name.size() + 1).starts_with("//")) {
        key.scheme = AsciiLower(name) + "://";
        rest = url.substr(name.size() + 3);
    }
    key.bare = HostLowered(rest);
    if (key.bare.starts_with("www.")) {
        key.bareWithoutWww = key.bare.substr(4);
    }
    return key;
}

// What typed text is compared with: the stored addresses without their scheme, and, when the
// text names a scheme ("http:", "http:/", "http://ex"), the addresses of that scheme.
struct TypedKey {
    std::string bare;
    std::string scheme;
    std::string afterScheme;
};

TypedKey TypedKeyOf(std::string_view typed) {
    TypedKey key{HostLowered(typed), {}, {}};
    if (const auto name = SchemeOf(typed); !name.empty()) {
        const auto after = typed.substr(name.size() + 1);
        if (after.starts_with("//")) {
            key.scheme = AsciiLower(name) + "://";
            key.afterScheme = HostLowered(after.substr(2));
        } else if (std::string_view("//").starts_with(after)) {
            key.scheme = AsciiLower(name) + "://";
        }
    }
    return key;
}

// Every text that starts with the prefix sorts below this bound: no UTF-8 byte is 0xFF.
std::string UpperBound(const std::string& prefix) {
    return prefix + '\xFF';
}

// A file that belongs to a damaged database goes with it (to `to`), or away when it cannot.
void MoveAlong(const std::string& from, const std::string& to) {
    if (to.empty() || (std::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT)) {
        std::remove(from.c_str());
    }
}

// Renames the database to "<path>.corrupt-<time>", with its log, so that a fresh one can be
// made in its place and the damaged one is still there to look at.
bool SetAsideDatabase(const std::string& path, std::int64_t now) {
    const std::optional<std::string> target = SetAside(path, "corrupt", now);
    if (!target) {
        return false;
    }
    // A fresh database must not replay the damaged one's log.
    for (const char* log : {"-wal", "-journal"}) {
        MoveAlong(path + log, target->empty() ? std::string() : *target + log);
    }
    std::remove((path + "-shm").c_str());
    return true;
}

enum class Health { Sound, Damaged, Locked, Unusable };

Health HealthOf(int result) {
    if (IsBusy(result)) {
        return Health::Locked;
    }
    return IsDamage(result) ? Health::Damaged : Health::Unusable;
}

// Damage shows at the first read of a file that is not a database, or in the check.
Health CheckContent(sqlite3* db) {
    Query check(db, "PRAGMA quick_check(1)");
    const int result = check.Step();
    if (result != SQLITE_ROW) {
        return HealthOf(result);
    }
    return check.Text(0) == "ok" ? Health::Sound : Health::Damaged;
}

// Makes the tables in an empty file. A file that holds anything else is not ours to keep.
Health CheckSchema(sqlite3* db) {
    Transaction transaction(db);
    if (transaction.Begun() != SQLITE_OK) {
        return HealthOf(transaction.Begun());
    }
    Query version(db, "PRAGMA user_version");
    Query tables(db, "SELECT count(*) FROM sqlite_master");
    if (const int result = version.Step(); result != SQLITE_ROW) {
        return HealthOf(result);
    }
    if (const int result = tables.Step(); result != SQLITE_ROW) {
        return HealthOf(result);
    }
    if (version.Number(0) == kSchemaVersion) {
        return Health::Sound;
    }
    if (version.Number(0) != 0 || tables.Number(0) != 0) {
        return Health::Damaged;
    }
    int result = Exec(db, kSchema);
    if (result == SQLITE_OK) {
        result = transaction.Commit();
    }
    return result == SQLITE_OK ? Health::Sound : HealthOf(result);
}

// No step waits for a lock: the connection has no busy timeout.
Health Prepare(sqlite3* db) {
    const int result = Exec(db,
                            "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                            "PRAGMA secure_delete = ON");
    if (result != SQLITE_OK) {
        return HealthOf(result);
    }
    const Health content = CheckContent(db);
    return content == Health::Sound ? CheckSchema(db) : content;
}

std::size_t CountRows(sqlite3* db) {
    Query count(db, "SELECT count(*) FROM urls");
    return count.Step() == SQLITE_ROW ? static_cast<std::size_t>(count.Number(0)) : 0;
}

}  // namespace

void UrlHistory::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void UrlHistory::CloseAsItIs(Connection& db) {
    // Closing would otherwise copy the log into the damaged file and delete it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db.reset();
}

UrlHistory::UrlHistory(Token, std::string path, UrlHistoryOptions options, Connection db)
    : path_(std::move(path)), options_(std::move(options)), db_(std::move(db)) {
    rows_ = db_ ? CountRows(db_.get()) : 0;
    writer_ = std::thread([this] { WriteWaiting(); });
}

UrlHistory::~UrlHistory() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

std::unique_ptr<UrlHistory> UrlHistory::Open(const std::string& path, UrlHistoryOptions options) {
    if (!options.clock) {
        options.clock = [] { return std::chrono::system_clock::now(); };
    }
    const auto now = std::chrono::system_clock::to_time_t(options.clock());
    bool locked = false;
    Connection db = Connect(path, now, &locked);
    if (!db && !locked) {
        return nullptr;
    }
    return std::make_unique<UrlHistory>(Token{}, path, std::move(options), std::move(db));
}

std::string UrlHistory::DefaultPath() {
    return ProfileDir(DataHome()) + "/Tabrino/history.sqlite";
}

UrlHistory::Connection UrlHistory::Connect(const std::string& path, std::int64_t now,
                                           bool* locked) {
    *locked = false;
    if (const auto slash = path.rfind('/'); slash != std::string::npos && slash > 0) {
        MakeDirs(path.substr(0, slash));
    }
    // The second round works on a fresh file when the first found the old one damaged.
    for (int round = 0; round < 2; ++round) {
        // What the user browsed is theirs alone; the log and index take the file's mode.
        if (const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
            close(fd);
        }
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2(path.c_str(), &raw,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Connection db(raw);
        if (opened != SQLITE_OK) {
            return nullptr;
        }
        const Health health = Prepare(db.get());
        if (health == Health::Sound) {
            return db;
        }
        if (health == Health::Locked) {
            *locked = true;
            return nullptr;
        }
        CloseAsItIs(db);
        if (health == Health::Unusable || !SetAsideDatabase(path, now)) {
            return nullptr;
        }
    }
    return nullptr;
}

std::int64_t UrlHistory::Now() const {
    return std::chrono::system_clock::to_time_t(options_.clock());
}

bool UrlHistory::Storable(const std::string& url) {
    const auto trimmed = TrimSpaces(url);
    if (trimmed.empty() || trimmed.size() > kMaxUrlBytes || !IsCleanUtf8(trimmed)) {
        return false;
    }
    // Pages of the program itself and pages that exist only while they are shown.
    static constexpr std::array<std::string_view, 5> kNotKept = {"about", "blob", "data",
                                                                 "javascript", "tabrino"};
    const auto scheme = AsciiLower(SchemeOf(trimmed));
    return std::find(kNotKept.begin(), kNotKept.end(), scheme) == kNotKept.end();
}

void UrlHistory::AddTyped(const std::string& url) {
    if (Storable(url)) {
        Submit({Change::Kind::Typed, std::string(TrimSpaces(url)), {}, Now()});
    }
}

void UrlHistory::AddVisit(const std::string& url, const std::string& title) {
    if (Storable(url)) {
        Submit({Change::Kind::Visit, std::string(TrimSpaces(url)), StorableTitle(title), Now()});
    }
}

void UrlHistory::SetTitle(const std::string& url, const std::string& title) {
    if (std::string clean = StorableTitle(title); !clean.empty()) {
        Submit({Change::Kind::Title, std::string(TrimSpaces(url)), std::move(clean), Now()});
    }
}

void UrlHistory::Submit(Change change) {
    const std::lock_guard lock(mutex_);
    if (db_ && waiting_.empty()) {
        const int result = Apply(change);
        if (!IsBusy(result)) {
            RecoverFrom(result, change.when);
            return;
        }
    }
    if (waiting_.size() >= kMaxWaiting) {
        waiting_.pop_front();
    }
    waiting_.push_back(std::move(change));
    wake_.notify_all();
}

void UrlHistory::WriteWaiting() {
    std::unique_lock lock(mutex_);
    auto pause = kFirstPause;
    std::optional<std::chrono::steady_clock::time_point> giveUpAt;
    while (true) {
        if (closing_ && !giveUpAt) {
            giveUpAt = std::chrono::steady_clock::now() + kLastChance;
        }
        if (closing_ && (waiting_.empty() || std::chrono::steady_clock::now() >= *giveUpAt)) {
            return;
        }
        if (!db_) {
            // The real time: the test clocks of callers belong to their thread.
            Reconnect(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
        }
        if (db_ && waiting_.empty()) {
            pause = kFirstPause;
            wake_.wait(lock, [this] { return closing_ || !waiting_.empty() || !db_; });
            continue;
        }
        const int result = db_ ? Apply(waiting_.front()) : SQLITE_BUSY;
        if (!IsBusy(result)) {
            RecoverFrom(result, waiting_.front().when);
            waiting_.pop_front();
            pause = kFirstPause;
            continue;
        }
        // Woken early only to close: the pause goes on, within the last chance.
        const auto until = std::chrono::steady_clock::now() + pause;
        wake_.wait_until(lock, giveUpAt ? std::min(until, *giveUpAt) : until,
                         [&] { return closing_ && !giveUpAt; });
        pause = std::min(pause * 2, kLongestPause);
    }
}

void UrlHistory::Reconnect(std::int64_t now) {
    bool locked = false;
    db_ = Connect(path_, now, &locked);
    rows_ = db_ ? CountRows(db_.get()) : 0;
}

int UrlHistory::Apply(const Change& change) {
    switch (change.kind) {
        case Change::Kind::Typed:
        case Change::Kind::Visit:
            return Write(change);
        case Change::Kind::Title:
            return Query(db_.get(), "UPDATE urls SET title = ?2 WHERE url = ?1")
                .Bind(1, change.url)
                .Bind(2, change.title)
                .Step();
        case Change::Kind::Remove: {
            const int result =
                Query(db_.get(), "DELETE FROM urls WHERE url = ?1").Bind(1, change.url).Step();
            if (result == SQLITE_DONE) {
                rows_ -= std::min(rows_, static_cast<std::size_t>(sqlite3_changes(db_.get())));
            }
            return result;
        }
        case Change::Kind::Clear:
            return Wipe();
    }
    return SQLITE_MISUSE;
}

int UrlHistory::Write(const Change& change) {
    sqlite3* const db = db_.get();
    const std::string_view url = change.url;
    const std::string& title = change.title;
    const bool typed = change.kind == Change::Kind::Typed;
    const MatchKey key = KeyOf(url);
    Transaction transaction(db);
    int result = transaction.Begun();
    if (result == SQLITE_OK) {
        Query insert(db,
                     "INSERT OR IGNORE INTO urls(url, scheme, bare, bare_nowww) "
                     "VALUES(?1, ?2, ?3, ?4)");
        result = insert.Bind(1, url)
                     .Bind(2, key.scheme)
                     .Bind(3, key.bare)
                     .BindOrNull(4, key.bareWithoutWww)
                     .Step();
    }
    const bool added = result == SQLITE_DONE && sqlite3_changes(db) == 1;
    if (result == SQLITE_DONE) {
        Query update(db,
                     "UPDATE urls SET visit_count = visit_count + ?2, "
                     "typed_count = typed_count + ?3, last_used = ?4, "
                     "title = CASE WHEN ?5 = '' THEN title ELSE ?5 END WHERE url = ?1");
        result = update.Bind(1, url)
                     .Bind(2, std::int64_t{typed ? 0 : 1})
                     .Bind(3, std::int64_t{typed ? 1 : 0})
                     .Bind(4, change.when)
                     .Bind(5, title)
                     .Step();
    }
    if (result == SQLITE_DONE && added && ++rows_ > options_.maxEntries) {
        result = Prune();
    }
    return Succeeded(result) ? transaction.Commit() : result;
}

int UrlHistory::Prune() {
    sqlite3* const db = db_.get();
    // Other windows add rows too: count them all before dropping any.
    rows_ = CountRows(db);
    static constexpr std::array<const char*, 2> kOldestFirst = {
        "DELETE FROM urls WHERE id IN (SELECT id FROM urls WHERE typed_count = 0 "
        "ORDER BY last_used, id LIMIT ?1)",
        "DELETE FROM urls WHERE id IN (SELECT id FROM urls ORDER BY last_used, id LIMIT ?1)"};
    for (const char* sql : kOldestFirst) {
        if (rows_ <= options_.maxEntries) {
            break;
        }
        Query drop(db, sql);
        const int result =
            drop.Bind(1, static_cast<std::int64_t>(rows_ - options_.maxEntries)).Step();
        if (result != SQLITE_DONE) {
            return result;
        }
        rows_ -= static_cast<std::size_t>(sqlite3_changes(db));
    }
    return SQLITE_DONE;
}

std::vector<UrlHistory::Suggestion> UrlHistory::Suggest(const std::string& typed,
                                                        std::size_t limit) {
    std::vector<Suggestion> found;
    const std::lock_guard lock(mutex_);
    if (!db_ || typed.empty() || limit == 0) {
        return found;
    }
    const TypedKey key = TypedKeyOf(typed);
    // Without a scheme in the text the second range is empty.
    const std::string schemeFrom = key.scheme.empty() ? "" : key.afterScheme;
    const std::string schemeTo = key.scheme.empty() ? "" : UpperBound(key.afterScheme);
    int result = SQLITE_OK;
    {
        Query query(db_.get(), kSuggestSql);
        query.Bind(1, key.bare)
            .Bind(2, UpperBound(key.bare))
            .Bind(3, key.scheme)
            .Bind(4, schemeFrom)
            .Bind(5, schemeTo)
            .Bind(6, Now())
            .Bind(7, static_cast<std::int64_t>(
                         std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max())));
        for (result = query.Step(); result == SQLITE_ROW; result = query.Step()) {
            found.push_back({query.Text(0), query.Text(1), query.Number(2) != 0});
        }
    }
    RecoverFrom(result, Now());
    return found;
}

std::vector<std::string> UrlHistory::TypedAddresses(std::size_t limit) {
    std::vector<std::string> found;
    const std::lock_guard lock(mutex_);
    if (!db_ || limit == 0) {
        return found;
    }
    int result = SQLITE_OK;
    {
        Query query(db_.get(),
                    "SELECT url FROM urls WHERE typed_count > 0 ORDER BY last_used DESC, id DESC "
                    "LIMIT ?1");
        query.Bind(1, static_cast<std::int64_t>(
                          std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max())));
        for (result = query.Step(); result == SQLITE_ROW; result = query.Step()) {
            found.push_back(query.Text(0));
        }
    }
    RecoverFrom(result, Now());
    return found;
}

std::vector<UrlHistory::Visited> UrlHistory::ReadVisited(const std::string& path) {
    std::vector<Visited> found;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const Connection db(raw);
    if (opened != SQLITE_OK) {
        return found;
    }
    Query query(db.get(),
                "SELECT url, title, last_used FROM urls WHERE visit_count > 0 "
                "ORDER BY last_used DESC, id DESC");
    while (query.Step() == SQLITE_ROW) {
        found.push_back({query.Text(0), query.Text(1), query.Number(2)});
    }
    return found;
}

void UrlHistory::Remove(const std::vector<std::string>& urls) {
    for (const std::string& url : urls) {
        Submit({Change::Kind::Remove, url, {}, Now()});
    }
}

bool UrlHistory::Clear() {
    const auto now = Now();
    {
        const std::lock_guard lock(mutex_);
        waiting_.clear();
        const int result = db_ ? Wipe() : SQLITE_BUSY;
        if (!IsBusy(result)) {
            RecoverFrom(result, now);
            return result == SQLITE_OK;
        }
    }
    Submit({Change::Kind::Clear, {}, {}, now});
    return false;
}

int UrlHistory::Wipe() {
    sqlite3* const db = db_.get();
    // secure_delete overwrites what the rows held; the checkpoint then empties the log, which
    // still holds older copies of those pages, and VACUUM gives the space back.
    const int result = Exec(db, "DELETE FROM urls");
    if (result == SQLITE_OK) {
        rows_ = 0;
        Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        Exec(db, "VACUUM");
        Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    return result;
}

void UrlHistory::RecoverFrom(int result, std::int64_t now) {
    if (!IsDamage(result)) {
        return;
    }
    CloseAsItIs(db_);
    if (SetAsideDatabase(path_, now)) {
        Reconnect(now);
    }
    rows_ = db_ ? CountRows(db_.get()) : 0;
}

}  // namespace platform
