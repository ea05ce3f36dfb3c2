/*
 * Runs the registry against real database files in a temporary home, from single reads and writes
 * up to two processes writing at once. Beyond the results, it checks things seen only from
 * outside: file modes, the number of commits counted in the WAL index, and the text of error
 * messages. Most cases open their own Registry on the fixture's path, whose folder does not exist
 * beforehand, so opening also has to create it.
 */
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fp {
namespace {

constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\Test";

class RegistryTest : public ::testing::Test {
protected:
    testing::TempHome home;
    // Initialized after `home`, on which it depends, so the order of the two members matters.
    std::string dbPath = home.path("reg/registry.db");
};

TEST_F(RegistryTest, StoresTextAndNumbersByKeyAndName)
{
    Registry registry(dbPath);
    registry.setString(kKey, "Name", "Ann & \"Bob\" é");
    registry.setNumber(kKey, "Count", -42);
    registry.setString(kKey, "", "default");

    EXPECT_EQ(registry.get(kKey, "Name"), RegistryValue(std::string("Ann & \"Bob\" é")));
    EXPECT_EQ(registry.get(kKey, "Count"), RegistryValue(std::int64_t{-42}));
    // The stored number -42 is read as text here, though get() above returns it as a number.
    EXPECT_EQ(registry.getString(kKey, "Count"), "-42");
    EXPECT_EQ(registry.getString(kKey, ""), "default");
    EXPECT_EQ(registry.get(kKey, "Missing"), std::nullopt);
    EXPECT_EQ(registry.get(std::string(kKey) + "\\Other", "Name"), std::nullopt);

    registry.setNumber(kKey, "Name", 7); // a value changes its kind when written again
    EXPECT_EQ(registry.get(kKey, "Name"), RegistryValue(std::int64_t{7}));

    const auto values = registry.values(kKey);
    // Writing "Name" a second time replaced its row, so there are three values and not four. They
    // come in byte order, where the empty name is first.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].first, "");
    EXPECT_EQ(values[1].first, "Count");
    EXPECT_EQ(values[2].first, "Name");
}

TEST_F(RegistryTest, KeysAreComparedExactlyAsGiven)
{
    Registry registry(dbPath);
    registry.setString(kKey, "Name", "exact");
    // The key differs from the stored one only in letter case, and in the next check only the name
    // does; both must miss.
    EXPECT_EQ(registry.getString("HKEY_CURRENT_USER\\SOFTWARE\\Test", "Name"), std::nullopt);
    EXPECT_EQ(registry.getString(kKey, "name"), std::nullopt);
}

TEST_F(RegistryTest, ValuesSurviveReopening)
{
    // The temporary closes the database at the end of the statement, so the next line has to read
    // from the file.
    Registry(dbPath).setString(kKey, "Kept", "yes");
    EXPECT_EQ(Registry(dbPath).getString(kKey, "Kept"), "yes");
}

TEST_F(RegistryTest, WritingAValueCreatesItsKeyAndEveryKeyAbove)
{
    Registry registry(dbPath);
    registry.setString("A\\B\\C", "v", "1");
    EXPECT_TRUE(registry.keyExists("A"));
    EXPECT_TRUE(registry.keyExists("A\\B"));
    EXPECT_TRUE(registry.keyExists("A\\B\\C"));
    EXPECT_FALSE(registry.keyExists("A\\B\\C\\D"));
    // A trailing separator makes a different string, and keys are not normalized.
    EXPECT_FALSE(registry.keyExists("A\\"));
}

TEST_F(RegistryTest, SubkeysListsDirectChildrenInNameOrder)
{
    Registry registry(dbPath);
    registry.setString("Root\\b", "v", "1");
    // Only the deeper key is written; "Root\a" shows up in the listing because its row was created
    // along the way.
    registry.setString("Root\\a\\deep", "v", "1");
    registry.setString("Root\\c", "v", "1");
    // Starts with the same letters as "Root", but its parent is "Rooted", so it must not be
    // listed.
    registry.setString("Rooted\\x", "v", "1");
    EXPECT_EQ(registry.subkeys("Root"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(registry.subkeys("Root\\a"), (std::vector<std::string>{"deep"}));
    // A key without children and a key that does not exist give the same empty list.
    EXPECT_TRUE(registry.subkeys("Root\\c").empty());
    EXPECT_TRUE(registry.subkeys("Nowhere").empty());
}

TEST_F(RegistryTest, DeleteKeyRemovesItAndEverythingBelowButNoLookAlikes)
{
    Registry registry(dbPath);
    const std::vector<std::string> doomed = {"K", "K\\a", "K\\a\\b"};
    // Names that a wildcard or a plain prefix match would wrongly take along.
    const std::vector<std::string> kept = {"K2", "K_", "K%", "KK\\a", "k", "Other\\K"};
    for (const auto& key : doomed)
        registry.setString(key, "v", key);
    for (const auto& key : kept)
        registry.setString(key, "v", key);

    registry.deleteKey("K");

    for (const auto& key : doomed) {
        EXPECT_FALSE(registry.keyExists(key)) << key;
        EXPECT_EQ(registry.getString(key, "v"), std::nullopt) << key;
    }
    for (const auto& key : kept) {
        EXPECT_TRUE(registry.keyExists(key)) << key;
        EXPECT_EQ(registry.getString(key, "v"), key) << key;
    }
}

TEST_F(RegistryTest, DeleteKeyWithWildcardCharactersTakesOnlyItsOwnSubtree)
{
    Registry registry(dbPath);
    registry.setString("A_B\\x", "v", "1");
    // As a LIKE pattern, "A_B" would match "AxB" and "A%" would match "Ab"; both must survive the
    // two deletions.
    registry.setString("AxB\\x", "v", "1");
    registry.setString("A%\\x", "v", "1");
    registry.setString("Ab\\x", "v", "1");
    registry.deleteKey("A_B");
    registry.deleteKey("A%");
    EXPECT_FALSE(registry.keyExists("A_B\\x"));
    EXPECT_FALSE(registry.keyExists("A%\\x"));
    EXPECT_TRUE(registry.keyExists("AxB\\x"));
    EXPECT_TRUE(registry.keyExists("Ab\\x"));
}

TEST_F(RegistryTest, DeleteValueLeavesTheOthers)
{
    Registry registry(dbPath);
    registry.setString(kKey, "a", "1");
    registry.setString(kKey, "b", "2");
    registry.deleteValue(kKey, "a");
    // A name that was never stored is deleted without an error.
    registry.deleteValue(kKey, "never there");
    EXPECT_EQ(registry.getString(kKey, "a"), std::nullopt);
    EXPECT_EQ(registry.getString(kKey, "b"), "2");
    EXPECT_TRUE(registry.keyExists(kKey));
}

TEST_F(RegistryTest, UserRegistryLivesUnderTheConfigHomeInAPrivateFolder)
{
    EXPECT_EQ(Registry::userPath(), home.root() + "/config/fphost/registry.db");
    // user() opens its database once per process, so the file lands in this test's home only if
    // nothing called it earlier in the same process.
    Registry::user().setString(kKey, "v", "user");
    struct stat info {};
    ASSERT_EQ(::stat(Registry::userPath().c_str(), &info), 0);
    // The first stat only proves that the file exists; this one refills `info` with the folder's
    // mode.
    ASSERT_EQ(::stat((home.root() + "/config/fphost").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A second connection sees the value while the first is still open, so the write has been
    // committed.
    EXPECT_EQ(Registry(Registry::userPath()).getString(kKey, "v"), "user");
}

TEST_F(RegistryTest, UserPathFallsBackToHomeConfig)
{
    home.set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(Registry::userPath(), home.root() + "/.config/fphost/registry.db");
    // The XDG base directory rules call for absolute paths, so a relative one counts as unset.
    home.set("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(Registry::userPath(), home.root() + "/.config/fphost/registry.db");
}

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(RegistryTest, DatabaseIsTheUsersAloneAndMendedWhenOpenedUp)
{
    const std::string folder = home.path("reg");
    const std::vector<std::string> files = {dbPath, dbPath + "-wal", dbPath + "-shm"};
    {
        // SQLite removes the WAL and shared-memory files when the last connection closes, so all
        // three files can be checked only while the registry is open.
        Registry registry(dbPath);
        registry.setString(kKey, "v", "private");
        EXPECT_EQ(modeOf(folder), 0700u);
        for (const auto& file : files)
            EXPECT_EQ(modeOf(file), 0600u) << file;
        ::chmod(folder.c_str(), 0755);
        for (const auto& file : files)
            ::chmod(file.c_str(), 0644);
    }
    // The database file and folder are narrowed before SQLite opens them, and the companion files
    // it then makes take over the database's mode.
    Registry reopened(dbPath);
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const auto& file : files)
        EXPECT_EQ(modeOf(file), 0600u) << file;
    EXPECT_EQ(reopened.getString(kKey, "v"), "private");
}

// The WAL index header counts the database's write transactions (its "iChange" field).
std::uint32_t commitsSoFar(const std::string& dbPath)
{
    std::ifstream shm(dbPath + "-shm", std::ios::binary);
    char header[12] = {};
    shm.read(header, sizeof header);
    std::uint32_t changes = 0;
    // The counter is the third 32-bit field, at byte offset 8, and is kept in the machine's own
    // byte order, so a plain copy reads it. If the file is missing, the header stays zero and so
    // does the result.
    std::memcpy(&changes, header + 8, sizeof changes);
    return changes;
}

TEST_F(RegistryTest, SeveralValuesGoInOneCommitAndUnchangedOnesAreNotWritten)
{
    Registry registry(dbPath);
    const std::vector<std::pair<std::string, std::string>> values = {
        {"VCImg", "images/cart.gif"}, {"VCROImg", ""}, {"VOCImg", "images/down.gif"}, {"VOCCheck", "1"}};
    // Measured after opening, so that commits made while creating the tables are not counted.
    const auto before = commitsSoFar(dbPath);
    registry.setStrings(kKey, values);
    EXPECT_EQ(commitsSoFar(dbPath), before + 1);
    for (const auto& [name, value] : values)
        EXPECT_EQ(registry.getString(kKey, name), value);

    // Each value equals what is stored, including the empty text, which is a value and not an
    // absence, so no transaction is started.
    registry.setStrings(kKey, values);
    registry.setString(kKey, "VCImg", "images/cart.gif");
    EXPECT_EQ(commitsSoFar(dbPath), before + 1) << "values stored as they are were written again";

    registry.setNumber(kKey, "VOCCheck", 1); // the same digits as a number is a change of kind
    EXPECT_EQ(commitsSoFar(dbPath), before + 2);
    // One value is unchanged and left out; the other goes from the number 1 to the text "0", which
    // makes a single commit.
    registry.setStrings(kKey, {{"VCImg", "images/cart.gif"}, {"VOCCheck", "0"}});
    EXPECT_EQ(commitsSoFar(dbPath), before + 3);
    EXPECT_EQ(registry.getString(kKey, "VOCCheck"), "0");
    EXPECT_EQ(registry.get(kKey, "VOCCheck"), RegistryValue(std::string("0")));
}

std::string errorOpening(const std::string& path)
{
    try {
        Registry registry(path);
        // The read brings out damage that opening alone might not reveal. An empty result means
        // that no error was raised.
        registry.getString(kKey, "v");
    } catch (const RegistryError& error) {
        return error.what();
    }
    return {};
}

TEST_F(RegistryTest, DamagedOrForeignFileGivesAClearError)
{
    // Plain text, bytes that form no header, and a correct 16-byte signature followed by nonsense.
    // The explicit length 16 keeps the NUL that ends the signature.
    const std::vector<std::string> contents = {
        "this is not a database at all, just some text that goes on for a while............",
        std::string(4096, '\xAB'),
        std::string("SQLite format 3\0", 16) + std::string(4080, '\x01'),
    };
    // The folder is made by hand because the bad file has to be in place before the registry opens
    // it.
    std::filesystem::create_directories(home.path("reg"));
    for (const auto& content : contents) {
        std::ofstream(dbPath, std::ios::binary | std::ios::trunc) << content;
        const std::string message = errorOpening(dbPath);
        EXPECT_NE(message.find(dbPath), std::string::npos) << message;
        EXPECT_NE(message.find("damaged or not a registry database"), std::string::npos) << message;
    }
}

TEST_F(RegistryTest, FolderThatCannotBeCreatedGivesAnError)
{
    std::ofstream(home.path("plainfile")) << "x";
    // A regular file stands where the folder should be. The FileError from preparing the folder
    // has to arrive as a RegistryError.
    EXPECT_THROW(Registry(home.path("plainfile/registry.db")), RegistryError);
}

TEST_F(RegistryTest, DatabaseLockedBeyondTheWaitGivesAClearError)
{
    Registry registry(dbPath);
    registry.setString(kKey, "v", "before");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &holder), SQLITE_OK);
    // In WAL mode this shuts out other writers but not readers. The write below can therefore
    // still compare with the stored value, and only then waits at BEGIN IMMEDIATE until the
    // 10-second busy timeout ends.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        registry.setString(kKey, "v", "after");
        ADD_FAILURE() << "a write into a locked database succeeded";
    } catch (const RegistryError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(dbPath), std::string::npos) << message;
        EXPECT_NE(message.find("locked"), std::string::npos) << message;
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(registry.getString(kKey, "v"), "before");
    // The failed write must leave no transaction open on the connection, or this one could not
    // begin.
    registry.setString(kKey, "v", "after");
    EXPECT_EQ(registry.getString(kKey, "v"), "after");
}

constexpr int kWritesPerProcess = 200;

// Each writer opens its own registry and saves its own settings, as a second host would.
pid_t startWriter(const std::string& dbPath, const std::string& writer)
{
    // The child opens its connection after the fork, as SQLite connections must not be carried
    // across one. The parent has none open on this file at that point.
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    int status = 0;
    try {
        Registry registry(dbPath);
        Settings settings(registry);
        for (int i = 0; i < kWritesPerProcess; ++i)
            settings.SaveSetting("SomeAddIn", "file:///webs/" + writer, "Key" + std::to_string(i),
                                 writer + std::to_string(i));
    } catch (const std::exception& error) {
        // Errors go to stderr and the exit code, since a failure recorded in the child would not
        // reach the parent's test results. The child then leaves through _exit, which skips the
        // test framework's and the fixture's cleanup.
        std::fprintf(stderr, "writer %s: %s\n", writer.c_str(), error.what());
        status = 1;
    }
    ::_exit(status);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    const std::vector<std::string> writers = {"first", "second"};
    std::vector<pid_t> children;
    // All writers are started before any is waited for, so their work can overlap, including the
    // first creation of the database and its switch to WAL.
    for (const auto& writer : writers)
        children.push_back(startWriter(dbPath, writer));
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry registry(dbPath);
    Settings settings(registry);
    for (const auto& writer : writers) {
        const auto all = settings.GetAllSettings("SomeAddIn", "file:///webs/" + writer);
        // Each writer saved 200 differently named settings under its own section, so a smaller
        // count means lost writes. The loop below also checks that each value belongs to its
        // writer and number.
        EXPECT_EQ(all.size(), static_cast<std::size_t>(kWritesPerProcess)) << writer;
        for (int i = 0; i < kWritesPerProcess; ++i)
            EXPECT_EQ(settings.GetSetting("SomeAddIn", "file:///webs/" + writer, "Key" + std::to_string(i)),
                      writer + std::to_string(i));
    }
}

} // namespace
} // namespace fp
