// The settings mirror, the properties file and the open-web check, against a real web on
// disk as the host opens it and the real per-user settings.
#include "store/open_web_check.h"
#include "store/properties_file.h"
#include "store/store_settings.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/form_test_main.h"
#include "addin_runtime/messages.h"
#include "host/addins/application.h"
#include "host/webs/web_disk.h"
#include "platform/ansi.h"
#include "platform/automation.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/test_home.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tolvari::store {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = form_tests::kTestScramblerKey;

// Gives each test a temporary home with an empty web folder in it, opened from disk and made the
// active web of a host application. The web's Url names the settings section that the tests read
// and write.
class StoreWebTest : public testing::Test {
protected:
    void SetUp() override
    {
        web_ = home_.path("shop");
        fs::create_directories(web_);
        app_ = std::make_shared<fphost::HostApplication>("5.0", nullptr);
        web = fphost::openDiskWeb(web_.string());
        app_->setActiveWeb(web);
        url = web->Url();
        // The add-in state outlives a single test, so an unsaved password from an earlier one
        // would otherwise be picked up here.
        addinState() = {};
        // Drops the events so far, so that a test counts only the messages it causes itself.
        fp::automation::takeEvents();
    }

    // The fallback tells a value that was never stored from one stored as "".
    std::string stored(const char* key) const { return fp::Settings().GetSetting(kAppName, url, key, "<missing>"); }
    void store(const char* key, const std::string& value) const
    {
        // Bypasses SectionUpdate, so that a test can store raw values, such as a password that is
        // not in protected form.
        fp::Settings().SaveSetting(kAppName, url, key, value);
    }
    void writeWebFile(const std::string& bytes) const
    {
        // Binary mode keeps each CR LF as given. The temporary stream is closed at the end of the
        // statement, so the file is complete on return.
        std::ofstream(web_ / kPropertiesFileName, std::ios::binary) << bytes;
    }
    // Takes the pending events and returns just the message boxes; the other events taken with
    // them are dropped.
    static std::vector<nlohmann::json> messages()
    {
        std::vector<nlohmann::json> shown;
        for (auto& event : fp::automation::takeEvents())
            if (event["type"] == "msgbox")
                shown.push_back(event);
        return shown;
    }
    // A failed check ends in the one message, whatever the failure, and counts as no web.
    void expectNoWebMessageAfterCheck()
    {
        // Starts as false, so that the true expected below must come from the check.
        bool noWebOpen = false;
        EXPECT_FALSE(CheckParamExist(*app_, noWebOpen));
        EXPECT_TRUE(noWebOpen);
        const auto shown = messages();
        // An assertion that ends the function, because shown[0] must not be read from an empty
        // list.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]["text"], kNoWebMessage);
        EXPECT_EQ(shown[0]["title"], kErrorTitle);
        EXPECT_EQ(shown[0]["icon"], "critical");
    }

    // Declared before the web and the application, so it is destroyed after them and their folder
    // outlives them.
    fp::testing::TempHome home_;
    fs::path web_;
    std::shared_ptr<fphost::HostApplication> app_;
    std::shared_ptr<fp::Web> web;
    std::string url;
};

// ---- Settings mirror ------------------------------------------------------------------

TEST_F(StoreWebTest, MerchantIdIsTrimmedForTheDialogsAndAsStoredForLogIn)
{
    // Nothing is stored yet: the trimmed reading gets its one-blank default and trims it to "",
    // the other falls back to "" directly.
    EXPECT_EQ(ReadMerchantId(url, MerchantIdReading::Trimmed), "");
    EXPECT_EQ(ReadMerchantId(url, MerchantIdReading::AsStored), "");
    store(kKeyUserName, "  demo 1 ");
    EXPECT_EQ(ReadMerchantId(url, MerchantIdReading::Trimmed), "demo 1");
    EXPECT_EQ(ReadMerchantId(url, MerchantIdReading::AsStored), "  demo 1 ");
}

TEST_F(StoreWebTest, PasswordIsStoredProtectedAndFallsBackToTheUnsavedOne)
{
    addinState().UnsavedPassword = "typed";
    EXPECT_EQ(ReadPasswordOrUnsaved(url), "typed");

    SectionUpdate(url).setPassword("s3cret").commit();
    // The clear text must not occur anywhere in the stored value.
    EXPECT_EQ(stored(kKeyPassword).find("s3cret"), std::string::npos);
    EXPECT_EQ(ReadStoredPassword(url), "s3cret");
    EXPECT_EQ(ReadPasswordOrUnsaved(url), "s3cret");

    // A value that no longer unprotects counts as no stored password.
    store(kKeyPassword, "not a protected value");
    EXPECT_EQ(ReadStoredPassword(url), "");
    EXPECT_EQ(ReadPasswordOrUnsaved(url), "typed");

    // Blanking must replace even the value that cannot be unprotected, and leaves "" rather than
    // removing the entry.
    SectionUpdate(url).setPassword("").commit();
    EXPECT_EQ(stored(kKeyPassword), "");
}

TEST_F(StoreWebTest, ItemFileFlagsReadByTheRuleAsked)
{
    store(kKeyItemFile, "/data/items.txt");
    store(kKeyItemFileType, "Comma");
    // The value 2 separates the two rules: TickBox reads it as set, NumberOne does not. The 1
    // stored below is set under both.
    store(kKeyRemoveHeaders, "2");
    store(kKeyRemoveQuotes, "1");
    const auto ticks = ReadItemFileSettings(url, FlagReading::TickBox);
    EXPECT_EQ(ticks.ItemFile, "/data/items.txt");
    EXPECT_EQ(ticks.ItemFileType, "Comma");
    EXPECT_TRUE(ticks.RemoveHeaders);
    EXPECT_TRUE(ticks.RemoveQuotes);
    const auto numberOne = ReadItemFileSettings(url, FlagReading::NumberOne);
    EXPECT_FALSE(numberOne.RemoveHeaders);
    EXPECT_TRUE(numberOne.RemoveQuotes);
}

TEST_F(StoreWebTest, BlankingClearsEverythingWhileMirroringKeepsTheFlags)
{
    store(kKeyRemoveHeaders, "1");
    store(kKeyRemoveQuotes, "1");
    // The flags left out here default to "0" in StoreProperties, so the "1" expected afterwards
    // shows that mirroring does not write them.
    mirrorFileValues(url, {"demo", "pw", "/items.txt", "Tab"});
    EXPECT_EQ(stored(kKeyUserName), "demo");
    EXPECT_EQ(ReadStoredPassword(url), "pw");
    EXPECT_EQ(stored(kKeyItemFile), "/items.txt");
    EXPECT_EQ(stored(kKeyItemFileType), "Tab");
    EXPECT_EQ(stored(kKeyRemoveHeaders), "1");
    EXPECT_EQ(stored(kKeyRemoveQuotes), "1");

    blankStoreSettings(url);
    // Reads the raw stored values, so the password must be a plain "" and not a protected empty
    // text.
    for (const char* key : {kKeyUserName, kKeyPassword, kKeyItemFile, kKeyItemFileType})
        EXPECT_EQ(stored(key), "") << key;
    EXPECT_EQ(stored(kKeyRemoveHeaders), "0");
    EXPECT_EQ(stored(kKeyRemoveQuotes), "0");
}

// ---- Properties file ------------------------------------------------------------------

TEST_F(StoreWebTest, WorkingCopyHoldsFourCrLfLinesWithTheScrambledPasswordOnlyWhenSaved)
{
    // C3 A9 is the UTF-8 form of one accented letter, which the file must hold as the single
    // Windows-1252 byte E9 and reading must turn back into UTF-8.
    const StoreProperties typed{"demo", "pass word", "/home/ann/items\xC3\xA9.txt", "Semicolon"};
    const WorkingCopyLock lock;
    writeWorkingCopy(lock, typed, true, kKey);
    const auto bytes = fp::readFileBytes(workingCopyPath());
    EXPECT_EQ(bytes.substr(0, 6), "demo\r\n");
    EXPECT_EQ(bytes.find("pass word"), std::string::npos);
    EXPECT_NE(bytes.find("/home/ann/items\xE9.txt\r\nSemicolon\r\n"), std::string::npos);
    const auto read = readWorkingCopy(lock, kKey);
    EXPECT_EQ(read.MerchantId, "demo");
    EXPECT_EQ(read.Password, "pass word");
    EXPECT_EQ(read.ItemFile, typed.ItemFile);
    EXPECT_EQ(read.ItemFileType, "Semicolon");

    writeWorkingCopy(lock, typed, false, kKey);
    EXPECT_EQ(fp::readFileBytes(workingCopyPath()),
              "demo\r\n\r\n/home/ann/items\xE9.txt\r\nSemicolon\r\n");
    EXPECT_EQ(readWorkingCopy(lock, kKey).Password, "");
}

TEST_F(StoreWebTest, ValuesTheFileCannotHoldAreRefusedBeforeWriting)
{
    struct Case {
        StoreProperties typed;
        bool save;
        const char* refusalStart; // nullptr: accepted
    };
    // E6 97 A5 is one UTF-8 character that Windows-1252 lacks. It is refused as a merchant ID and
    // as a saved password, but accepted as an unsaved password, which never reaches the file.
    const Case cases[] = {
        {{"demo", "pw", "/items.txt", "Tab"}, true, nullptr},
        {{"de\rmo", "pw", "", "Tab"}, true, "The merchant ID"},
        {{"\xE6\x97\xA5", "pw", "", "Tab"}, true, "The merchant ID"},
        {{"demo", "\xE6\x97\xA5", "", "Tab"}, true, "The password"},
        {{"demo", "\xE6\x97\xA5", "", "Tab"}, false, nullptr},
        {{"demo", "pw", "/items\n.txt", "Tab"}, true, "The item file path"},
    };
    for (const auto& c : cases) {
        // An accepted case must give nullopt. A refused one must begin with the expected words:
        // rfind from position 0 can match only at the start.
        const auto refusal = refusalFor(c.typed, c.save, kKey);
        if (!c.refusalStart)
            EXPECT_FALSE(refusal) << c.typed.MerchantId << " gave " << refusal.value_or("");
        else
            EXPECT_EQ(refusal.value_or("").rfind(c.refusalStart, 0), 0u) << c.typed.MerchantId;
    }
}

TEST_F(StoreWebTest, WebCopyIsFoundByItsExactNameAndFetchedIntoTheWorkingCopy)
{
    EXPECT_FALSE(webHasPropertiesFile(*web));
    // Without a web copy the fetch raises an error instead of returning blank properties.
    EXPECT_THROW(fetchProperties(*web, kKey), fp::Error);

    // The name differs from the expected one only in case, and must not count.
    std::ofstream(web_ / "tolvaripropertiesfp.tvx") << "other\r\n\r\n\r\nTab\r\n";
    EXPECT_FALSE(webHasPropertiesFile(*web));

    writeWebFile("web id\r\n\r\nNONE\r\nComma\r\n");
    EXPECT_TRUE(webHasPropertiesFile(*web));
    const auto read = fetchProperties(*web, kKey);
    // The fetch must leave the web copy's bytes unchanged in the working copy.
    EXPECT_EQ(fp::readFileBytes(workingCopyPath()), "web id\r\n\r\nNONE\r\nComma\r\n");
    EXPECT_EQ(read.MerchantId, "web id");
    EXPECT_EQ(read.ItemFile, "NONE");
    EXPECT_EQ(read.ItemFileType, "Comma");

    // Two lines instead of four: a short file is an error, not a set of partly empty values.
    writeWebFile("short\r\nfile\r\n");
    EXPECT_THROW(fetchProperties(*web, kKey), fp::FileError);
}

TEST_F(StoreWebTest, WorkingCopyIsAddedToTheWebRoot)
{
    const WorkingCopyLock lock;
    writeWorkingCopy(lock, {"demo", "pw", "", "Tab"}, false, kKey);
    addWorkingCopyToWeb(lock, *web);
    EXPECT_TRUE(webHasPropertiesFile(*web));
    EXPECT_EQ(fp::readFileBytes((web_ / kPropertiesFileName).string()), "demo\r\n\r\n\r\nTab\r\n");
}

// ---- Open-web check -------------------------------------------------------------------

TEST_F(StoreWebTest, CheckWithoutWebTellsTheUserAndSetsNoWebOpen)
{
    app_->setActiveWeb(nullptr);
    expectNoWebMessageAfterCheck();
}

TEST_F(StoreWebTest, CheckOfAWebWithoutFileBlanksItsSettingsSilently)
{
    // Leaves values in the section that the check has to clear, since the web holds no properties
    // file.
    mirrorFileValues(url, {"old", "pw", "/items.txt", "Tab"});
    store(kKeyRemoveHeaders, "1");
    // Starts as true, so that the check must set it to false: a web without the file is still an
    // open web, though the result is false too.
    bool noWebOpen = true;
    EXPECT_FALSE(CheckParamExist(*app_, noWebOpen));
    EXPECT_FALSE(noWebOpen);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(stored(kKeyUserName), "");
    EXPECT_EQ(stored(kKeyRemoveHeaders), "0");
}

TEST_F(StoreWebTest, CheckOfAWebWithFileMirrorsItAndKeepsTheFlags)
{
    {
        // The inner block releases the lock before the check, whose fetch has to take it for
        // itself.
        const WorkingCopyLock lock;
        writeWorkingCopy(lock, {"web id", "s3cret", "/items.txt", "Semicolon"}, true, kKey);
        addWorkingCopyToWeb(lock, *web);
    }
    // With the working copy gone, the values mirrored below can come only from the web copy.
    fs::remove(workingCopyPath());
    store(kKeyRemoveQuotes, "1");
    bool noWebOpen = true;
    EXPECT_TRUE(CheckParamExist(*app_, noWebOpen));
    EXPECT_FALSE(noWebOpen);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(stored(kKeyUserName), "web id");
    EXPECT_EQ(ReadStoredPassword(url), "s3cret");
    EXPECT_EQ(stored(kKeyItemFile), "/items.txt");
    EXPECT_EQ(stored(kKeyItemFileType), "Semicolon");
    EXPECT_EQ(stored(kKeyRemoveQuotes), "1");
}

TEST_F(StoreWebTest, CheckOfADamagedFileEndsInTheOneMessage)
{
    // The web is open and holds the file, yet a file short of its four lines must be reported just
    // like a missing web.
    writeWebFile("only one line");
    expectNoWebMessageAfterCheck();
}

} // namespace
} // namespace tolvari::store

int main(int argc, char** argv)
{
    return tolvari::form_tests::runFormTests(argc, argv);
}
