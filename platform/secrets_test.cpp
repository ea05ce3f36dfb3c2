/*
 * Exercises secret protection against real key files inside a temporary home, with a new fixture
 * for each test. The tests cover round trips, the key's creation and reuse, and the refusal of
 * altered texts and unsuitable key files. Several first protect a text so that a valid key file
 * with mode 0600 exists, then spoil one property of it. The last test forks processes that race to
 * create the key.
 */
#include "platform/errors.h"
#include "platform/secrets.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fp {
namespace {

// A missing file and an empty one both give an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SecretsTest : public ::testing::Test {
protected:
    testing::TempHome home;
};

TEST_F(SecretsTest, ProtectedTextComesBackUnchanged)
{
    // The last text passes its length of 10, because construction from the literal alone would
    // stop at the embedded NUL.
    const std::vector<std::string> plains = {"", "s3cret", "pässwörd €", std::string(5000, 'x'),
                                             std::string("nul\0inside", 10)};
    for (const auto& plain : plains) {
        const std::string sealed = protectSecret(plain);
        // An empty text is found in any string, and a very short one could turn up in the base64
        // by chance.
        if (plain.size() > 3) {
            EXPECT_EQ(sealed.find(plain), std::string::npos);
        }
        for (const char c : sealed)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=');
        EXPECT_EQ(unprotectSecret(sealed), plain);
    }
}

TEST_F(SecretsTest, EachProtectionUsesAFreshNonce)
{
    // Text and key are the same in both calls, so only the nonce can make the results differ.
    EXPECT_NE(protectSecret("same"), protectSecret("same"));
}

TEST_F(SecretsTest, KeyIsMadeOnFirstUseAsAPrivateFile)
{
    EXPECT_EQ(secretKeyPath(), home.root() + "/config/fphost/secret.key");
    struct stat info {};
    // No key may exist yet, otherwise the checks below would not show that protectSecret made it.
    EXPECT_NE(::stat(secretKeyPath().c_str(), &info), 0);
    protectSecret("x");
    ASSERT_EQ(::stat(secretKeyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    const std::string key = fileText(secretKeyPath());
    protectSecret("y");
    // The second call must reuse the key; a new one would make earlier sealed texts unreadable.
    EXPECT_EQ(fileText(secretKeyPath()), key);
}

TEST_F(SecretsTest, AlteredDataFailsClearly)
{
    const std::string sealed = protectSecret("password");
    // These fail at different stages: "AAAA" decodes to 3 bytes, under the 40-byte minimum, while
    // the shortened text still decodes to 45 bytes and fails at the tag.
    std::vector<std::string> altered = {"", "not base64 !!", "AAAA", sealed.substr(0, sealed.size() - 4)};
    // The sealed text has 64 characters and no padding, so positions 0, 32 and 61 fall in the
    // nonce, the tag and the ciphertext.
    for (std::size_t at : {std::size_t{0}, sealed.size() / 2, sealed.size() - 3}) {
        std::string changed = sealed;
        // Choosing between two letters guarantees a real change whatever stood there.
        changed[at] = changed[at] == 'A' ? 'B' : 'A';
        altered.push_back(changed);
    }
    for (const auto& text : altered)
        EXPECT_THROW(unprotectSecret(text), SecretError) << text;
}

TEST_F(SecretsTest, DataMadeUnderAnotherKeyFails)
{
    const std::string sealed = protectSecret("password");
    // Truncating in place keeps the owner and mode 0600, and 32 bytes is the right size, so only
    // the tag check can fail.
    std::ofstream(secretKeyPath(), std::ios::binary | std::ios::trunc) << std::string(32, 'k');
    EXPECT_THROW(unprotectSecret(sealed), SecretError);
}

TEST_F(SecretsTest, KeyFileOfTheWrongSizeIsRefused)
{
    protectSecret("x");
    // Size 0 shows that an empty file is not treated as a missing one; 31 and 33 sit on either
    // side of the valid 32.
    for (const std::size_t size : {0, 16, 31, 33, 64}) {
        std::ofstream(secretKeyPath(), std::ios::binary | std::ios::trunc) << std::string(size, 'k');
        try {
            protectSecret("x");
            ADD_FAILURE() << "a key of " << size << " bytes was used";
        } catch (const SecretError& error) {
            EXPECT_NE(std::string(error.what()).find(secretKeyPath()), std::string::npos);
        }
        EXPECT_EQ(fileText(secretKeyPath()).size(), size) << "the key file was replaced";
    }
}

TEST_F(SecretsTest, KeyThroughALinkOrOpenToOthersIsRefused)
{
    const std::string sealed = protectSecret("password");
    const std::string key = fileText(secretKeyPath());
    const std::string moved = home.path("moved.key");
    std::filesystem::rename(secretKeyPath(), moved);
    std::filesystem::create_symlink(moved, secretKeyPath());
    // The cases run in order and build on each other: the first uses the link made above, the
    // second puts the real file back, and the last two only change its mode.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] {}, "symbolic link"},
        {[&] {
             std::filesystem::remove(secretKeyPath());
             std::filesystem::rename(moved, secretKeyPath());
             ::chmod(secretKeyPath().c_str(), 0644);
         },
         "other users"},
        {[&] { ::chmod(secretKeyPath().c_str(), 0640); }, "other users"},
        {[&] { ::chmod(secretKeyPath().c_str(), 0602); }, "other users"},
    };
    for (const auto& [arrange, why] : cases) {
        arrange();
        // Both directions are tried, as each must refuse the key before using it.
        for (const auto& use : std::vector<std::function<void()>>{[&] { unprotectSecret(sealed); },
                                                                   [] { protectSecret("x"); }}) {
            try {
                use();
                ADD_FAILURE() << "a key was used although " << why;
            } catch (const SecretError& error) {
                const std::string message = error.what();
                EXPECT_NE(message.find(secretKeyPath()), std::string::npos) << message;
                EXPECT_NE(message.find(why), std::string::npos) << message;
            }
        }
    }
    EXPECT_EQ(fileText(secretKeyPath()), key) << "a refused key was replaced";
    ::chmod(secretKeyPath().c_str(), 0600);
    // With the mode restored, the old text opens again, so the refusals did no lasting harm to the
    // key.
    EXPECT_EQ(unprotectSecret(sealed), "password");
}

TEST_F(SecretsTest, ProcessesCreatingTheKeyAtOnceShareOneKey)
{
    constexpr int kProcesses = 6;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        // No key exists before the forks, so the children compete to create it. Each must leave
        // through _exit, or it would run the rest of the test and the fixture's cleanup in its own
        // copy of the process.
        const pid_t child = ::fork();
        if (child == 0) {
            int status = 0;
            try {
                // The temporary stream closes at the end of this statement, which matters because
                // _exit does not flush C++ streams.
                std::ofstream(home.path("sealed" + std::to_string(i))) << protectSecret("shared");
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The parent opens each text with the key now on disk, which fails if a child sealed with a
    // key that lost the race.
    for (int i = 0; i < kProcesses; ++i)
        EXPECT_EQ(unprotectSecret(fileText(home.path("sealed" + std::to_string(i)))), "shared");
    for (const auto& entry : std::filesystem::directory_iterator(home.root() + "/config/fphost"))
        EXPECT_EQ(entry.path().filename(), "secret.key") << "left behind: " << entry.path();
}

} // namespace
} // namespace fp
