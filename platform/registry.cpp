/*
 * Stores a tree of keys and their named values in one SQLite file shared by several processes.
 * Opening makes the file private, connects, switches to WAL and creates the tables, in that order.
 * Reads take the mutex and run one statement; writes go through a transaction that holds the same
 * mutex throughout. Setting values first drops those already stored as given, then creates the key
 * rows and upserts the rest. Failures reported by SQLite are turned into RegistryError with a
 * message built from the connection's last error code.
 */
#include "platform/registry.h"

#include "platform/errors.h"
#include "platform/fs_util.h"
#include "platform/install.h"
#include "platform/private_files.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// Layout: every key that exists is a row of `keys` (path and parent path); values live in
// `registry_values` with a text or integer `value`. Keys are compared exactly as given
// (case-sensitive). Setting a value creates its key and every key above it.

namespace fp {

namespace {

// Used twice: as SQLite's own busy timeout, and as the limit of the retry loop around the WAL
// switch.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kLockRetryMs = 10;
constexpr char kSeparator = '\\';

// `value` is declared without a type, so SQLite converts nothing on storing: the text "1" and the
// number 1 stay different and are read back as the kind that was bound. The default binary
// collation compares bytes, which makes keys case-sensitive and lets deleteKey work with a range.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys ("
    "  path TEXT PRIMARY KEY NOT NULL,"
    "  parent TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent);"
    "CREATE TABLE IF NOT EXISTS registry_values ("
    "  key TEXT NOT NULL,"
    "  name TEXT NOT NULL,"
    "  value NOT NULL,"
    "  PRIMARY KEY (key, name));";

std::string parentOf(const std::string& key)
{
    // "A\B\C" gives "A\B", and "A" gives the empty string, which is the parent recorded for
    // top-level keys.
    const auto at = key.rfind(kSeparator);
    return at == std::string::npos ? std::string() : key.substr(0, at);
}

// Every key below `key` starts with key + '\'; '\' + 1 is ']', so they sort in [low, high).
std::pair<std::string, std::string> descendantRange(const std::string& key)
{
    // For "K" the range is "K\" up to but not including "K]". "K\a" lies inside; "K2" sorts before
    // it and "K_" after it, so neither is taken for a descendant.
    return {key + kSeparator, key + static_cast<char>(kSeparator + 1)};
}

// Owns one prepared statement from preparation to finalizing. It keeps a reference to the file
// name and a borrowed connection, so it must not outlive the Impl that made it. It cannot be
// copied; prepare() returns it by constructing it in place.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, const std::string& file) : db_(db), file_(file)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            fail("could not be read");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the result of
        // parentOf() may be bound. The length is passed explicitly, so the text may contain NUL
        // characters, and an empty string is bound as empty text, not as NULL.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, std::int64_t number)
    {
        sqlite3_bind_int64(stmt_, index, number);
        return *this;
    }
    // True while a row is there.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail("could not be used");
    }
    void run()
    {
        // Steps until no row is left; an error on the way raises from step().
        while (step()) {
        }
    }
    std::string text(int column) const
    {
        // The text is fetched before its length, because fetching may convert the value and so
        // change the byte count. NULL gives an empty string.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    RegistryValue value(int column) const
    {
        // The stored type picks the alternative of the variant: an integer comes back as a number,
        // anything else as text.
        if (sqlite3_column_type(stmt_, column) == SQLITE_INTEGER)
            return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
        return text(column);
    }

private:
    [[noreturn]] void fail(const char* what) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    const std::string& file_;
};

std::string describeFailure(sqlite3* db, const std::string& file, const char* what)
{
    // The low byte of an extended code is the primary code, so variants of busy or corrupt fall
    // under the cases below. A null connection means that SQLite could not even allocate one,
    // which ends in the "out of memory" text.
    const int code = db ? sqlite3_extended_errcode(db) & 0xFF : SQLITE_CANTOPEN;
    std::string message = "The registry database " + file + " " + what + ": ";
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        message += "it stayed locked by another program";
    else if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        message += "the file is damaged or not a registry database";
    else if (code == SQLITE_FULL)
        message += "the disk is full";
    else
        message += db ? sqlite3_errmsg(db) : "out of memory";
    return message;
}

void Statement::fail(const char* what) const
{
    throw RegistryError(describeFailure(db_, file_, what));
}

// The database holds protected values: it and its WAL and shared-memory files are the
// user's alone (SQLite gives the latter two the database file's mode), in a 0700 folder.
void makePrivateDatabaseFile(const std::string& path)
{
    preparePrivateFolder(detail::folderOf(path));
    // O_EXCL with 0600 means a new file is private from its first moment, before SQLite writes to
    // it. An existing file is normal and goes on to be mended below.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST)
        throw FileError(detail::errnoText(errno));
    // The empty suffix is the database itself. The other two files may be absent, which mending
    // accepts.
    for (const char* suffix : {"", "-wal", "-shm"})
        mendPrivateFile(path + suffix);
}

} // namespace

struct Registry::Impl {
    std::string file;
    // Closed by Registry, not by Impl, which has no destructor of its own.
    sqlite3* db = nullptr;
    // SQLite's own mutex protects single calls. This one covers whole sequences of prepare, bind
    // and step, and keeps the statements of other threads out of an open transaction. It is not
    // recursive, and is mutable so that const reads can take it.
    mutable std::mutex lock;

    // Switching a new database to WAL takes an exclusive lock and does not wait for a busy
    // one, so a second process opening the registry at that moment retries until the timeout.
    void execWaitingForLock(const std::string& sql, const char* what) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        for (;;) {
            const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                return;
            // Only a busy database is worth another try; other errors raise at once.
            if ((rc & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
                throw RegistryError(describeFailure(db, file, what));
            std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryMs));
        }
    }

    void exec(const std::string& sql, const char* what) const
    {
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // The text is dropped because describeFailure reads the error from the connection; freeing
        // a null pointer does nothing.
        sqlite3_free(error);
        if (rc != SQLITE_OK)
            throw RegistryError(describeFailure(db, file, what));
    }

    // Runs `write` in one immediate transaction, rolled back when it raises.
    template <typename Write>
    void transaction(Write&& write)
    {
        std::lock_guard guard(lock);
        // IMMEDIATE takes the write lock up front, so waiting for another writer happens here and
        // not halfway through. A failure raises before the try block, when there is nothing to
        // roll back. `write` must not call stored(), which would lock the same mutex again.
        exec("BEGIN IMMEDIATE", "could not be written");
        try {
            write();
            exec("COMMIT", "could not be written");
        } catch (...) {
            // Also reached when COMMIT fails. The result is ignored so that the first error is the
            // one that gets out.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    Statement prepare(const std::string& sql) const { return Statement(db, sql, file); }

    void createKeyWithParents(const std::string& key)
    {
        // For "A\B\C" this inserts "A\B\C", "A\B" and "A", and stops at the empty path. Rows that
        // already exist are ignored, and the caller's transaction makes the whole chain appear at
        // once.
        for (std::string path = key; !path.empty(); path = parentOf(path))
            prepare("INSERT OR IGNORE INTO keys(path, parent) VALUES (?1, ?2)")
                .bind(1, path)
                .bind(2, parentOf(path))
                .run();
    }

    std::optional<RegistryValue> stored(const std::string& key, const std::string& name) const
    {
        std::lock_guard guard(lock);
        auto query = prepare("SELECT value FROM registry_values WHERE key = ?1 AND name = ?2");
        query.bind(1, key).bind(2, name);
        if (!query.step())
            return std::nullopt;
        return query.value(0);
    }

    void setValues(const std::string& key, std::vector<std::pair<std::string, RegistryValue>> values)
    {
        if (key.empty())
            throw RegistryError("A registry value needs a key");
        // Unchanged values are left out beforehand, so that a write that changes nothing
        // takes no write lock and costs no commit.
        std::erase_if(values, [&](const auto& value) { return stored(key, value.first) == value.second; });
        if (values.empty())
            return;
        transaction([&] {
            createKeyWithParents(key);
            for (const auto& [name, value] : values) {
                auto upsert = prepare(
                    "INSERT INTO registry_values(key, name, value) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT(key, name) DO UPDATE SET value = excluded.value "
                    "WHERE value IS NOT excluded.value");
                upsert.bind(1, key).bind(2, name);
                // Picks the text or the integer overload of bind according to what the variant
                // holds.
                std::visit([&](const auto& v) { upsert.bind(3, v); }, value);
                upsert.run();
            }
        });
    }
};

Registry::Registry(const std::string& path) : impl_(std::make_unique<Impl>())
{
    impl_->file = path;
    try {
        makePrivateDatabaseFile(path);
    } catch (const FileError& error) {
        throw RegistryError("The registry database " + path + " could not be opened: " + error.what());
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &impl_->db, flags, nullptr) != SQLITE_OK) {
        // The message is built before closing, as it is read from the connection. SQLite usually
        // hands out a connection even when opening fails, and that must be closed too.
        const std::string message = describeFailure(impl_->db, path, "could not be opened");
        sqlite3_close(impl_->db);
        throw RegistryError(message);
    }
    try {
        // Set first, so that the statements after it wait for other processes instead of failing
        // at once.
        sqlite3_busy_timeout(impl_->db, kBusyTimeoutMs);
        impl_->execWaitingForLock("PRAGMA journal_mode=WAL", "could not be opened");
        // In WAL mode a commit survives a crash of the process without a flush; only a
        // power loss may take the last commits since the previous checkpoint.
        impl_->exec("PRAGMA synchronous=NORMAL", "could not be opened");
        impl_->transaction([&] { impl_->exec(kSchema, "could not be opened"); });
    } catch (...) {
        // ~Registry does not run when the constructor raises, so the connection is closed here.
        sqlite3_close(impl_->db);
        throw;
    }
}

Registry::~Registry()
{
    sqlite3_close(impl_->db);
}

std::string Registry::userPath()
{
    return configHome() + "/fphost/registry.db";
}

Registry& Registry::user()
{
    // Opened at first use, so that the environment of that moment names the file.
    static Registry registry(userPath());
    return registry;
}

std::optional<RegistryValue> Registry::get(const std::string& key, const std::string& name) const
{
    return impl_->stored(key, name);
}

std::optional<std::string> Registry::getString(const std::string& key, const std::string& name) const
{
    const auto value = get(key, name);
    if (!value)
        return std::nullopt;
    // A number is given as decimal text, so -42 comes back as "-42".
    if (const auto* number = std::get_if<std::int64_t>(&*value))
        return std::to_string(*number);
    return std::get<std::string>(*value);
}

void Registry::setString(const std::string& key, const std::string& name, const std::string& value)
{
    impl_->setValues(key, {{name, value}});
}

void Registry::setNumber(const std::string& key, const std::string& name, std::int64_t value)
{
    impl_->setValues(key, {{name, value}});
}

void Registry::setStrings(const std::string& key,
                          const std::vector<std::pair<std::string, std::string>>& values)
{
    // Each text becomes the string alternative of the variant, in the order given.
    std::vector<std::pair<std::string, RegistryValue>> converted(values.begin(), values.end());
    impl_->setValues(key, std::move(converted));
}

void Registry::deleteValue(const std::string& key, const std::string& name)
{
    // Deleting a value that is not there is no error, and the key's row stays even when its last
    // value goes.
    impl_->transaction([&] {
        impl_->prepare("DELETE FROM registry_values WHERE key = ?1 AND name = ?2")
            .bind(1, key)
            .bind(2, name)
            .run();
    });
}

void Registry::deleteKey(const std::string& key)
{
    // Plain references, not a structured binding: clang 14 cannot capture bindings in a lambda.
    const auto range = descendantRange(key);
    const std::string& low = range.first;
    const std::string& high = range.second;
    // One transaction for both tables, so no reader sees a key without its values or the reverse.
    // Keys above the deleted one stay.
    impl_->transaction([&] {
        impl_->prepare("DELETE FROM registry_values WHERE key = ?1 OR (key >= ?2 AND key < ?3)")
            .bind(1, key)
            .bind(2, low)
            .bind(3, high)
            .run();
        impl_->prepare("DELETE FROM keys WHERE path = ?1 OR (path >= ?2 AND path < ?3)")
            .bind(1, key)
            .bind(2, low)
            .bind(3, high)
            .run();
    });
}

bool Registry::keyExists(const std::string& key) const
{
    std::lock_guard guard(impl_->lock);
    // The temporary statement is finalized at the end of this expression, while the mutex is still
    // held.
    return impl_->prepare("SELECT 1 FROM keys WHERE path = ?1").bind(1, key).step();
}

std::vector<std::string> Registry::subkeys(const std::string& key) const
{
    // Taken before the statement is made, so that the statement is finalized before the mutex is
    // released.
    std::lock_guard guard(impl_->lock);
    auto query = impl_->prepare("SELECT path FROM keys WHERE parent = ?1 ORDER BY path");
    query.bind(1, key);
    std::vector<std::string> names;
    while (query.step())
        names.push_back(key.empty() ? query.text(0) : query.text(0).substr(key.size() + 1));
    return names;
}

std::vector<std::pair<std::string, RegistryValue>> Registry::values(const std::string& key) const
{
    std::lock_guard guard(impl_->lock);
    auto query = impl_->prepare("SELECT name, value FROM registry_values WHERE key = ?1 ORDER BY name");
    query.bind(1, key);
    std::vector<std::pair<std::string, RegistryValue>> result;
    while (query.step())
        result.emplace_back(query.text(0), query.value(1));
    return result;
}

} // namespace fp
