#include "catalogue/item_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolvari {
namespace {

using Codes = std::vector<std::string>;

struct Cleaned {
    Codes codes;
    std::string scratch;
};

Cleaned clean(std::string_view bytes, ItemFileOptions options)
{
    std::ostringstream scratch;
    auto codes = CleanItemText(bytes, options, scratch);
    return {std::move(codes), scratch.str()};
}

TEST(ItemSeparator, NamesAndUnknowns)
{
    EXPECT_EQ(ItemSeparator("Tab"), '\t');
    EXPECT_EQ(ItemSeparator("Semicolon"), ';');
    EXPECT_EQ(ItemSeparator("Comma"), ',');
    for (const char* other : {"", "tab", "TAB", "Pipe", " Tab"})
        EXPECT_EQ(ItemSeparator(other), std::nullopt) << other;
}

TEST(CleanItemText, ProductCodes)
{
    const ItemFileOptions tab{'\t', false, false};
    const ItemFileOptions semicolon{';', false, false};
    const ItemFileOptions comma{',', false, false};
    const ItemFileOptions commaUnquoted{',', false, true};
    struct Case {
        const char* what;
        std::string bytes;
        ItemFileOptions options;
        Codes expected;
    };
    const Case cases[] = {
        {"CR LF lines", "A1\tx\r\nA2\ty\r\n", tab, {"A1", "A2"}},
        {"LF lines", "A1\tx\nA2\ty\n", tab, {"A1", "A2"}},
        {"CR lines", "A1\tx\rA2\ty\r", tab, {"A1", "A2"}},
        {"mixed ends, last line unended", "A1\tx\rA2\ty\nA3\tz\r\nA4\tw", tab,
         {"A1", "A2", "A3", "A4"}},
        {"empty lines give nothing", "\r\n\nA1\tx\r\r\n", tab, {"A1"}},
        {"only the first separator cuts", "A1\tx\ty\r\n", tab, {"A1"}},
        {"a line without separator gives nothing", "A1\r\nA2\tx\r\n", tab, {"A2"}},
        {"tab finds nothing in a comma file", "A1,x\r\nA2,y\r\n", tab, {}},
        {"quotes kept", "\"A100\",x\r\n", comma, {"\"A100\""}},
        {"quotes removed", "\"A100\",x\r\n", commaUnquoted, {"A100"}},
        {"leading blank kept", " A100;x\r\n", semicolon, {" A100"}},
        {"blank-only code gives nothing", " ;x\r\n;y\r\n", semicolon, {}},
        {"no separator lists nothing", "A1\tx\r\n", {std::nullopt, false, false}, {}},
        {"Windows-1252 code", "Caf\xe9\x80;x\r\n", semicolon, {"Caf\xc3\xa9\xe2\x82\xac"}},
        {"empty file", "", tab, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean(c.bytes, c.options).codes, c.expected) << c.what;
}

TEST(CleanItemText, HeaderDropsTheFirstLineWhateverItHolds)
{
    EXPECT_EQ(clean("Code\tName\r\nA1\tx\r\n", {'\t', true, false}).codes, Codes{"A1"});
    // An empty first line is the one dropped; the header below it is then a product.
    EXPECT_EQ(clean("\r\nCode\tName\r\nA1\tx\r\n", {'\t', true, false}).codes,
              (Codes{"Code", "A1"}));
    EXPECT_EQ(clean("A1\tx", {'\t', true, false}).codes, Codes{});
    EXPECT_EQ(clean("", {'\t', true, false}).codes, Codes{});
}

TEST(CleanItemText, ScratchTextEndsEveryLineWithCrLfAndAddsOne)
{
    struct Case {
        const char* what;
        std::string bytes;
        ItemFileOptions options;
        std::string scratch;
    };
    const Case cases[] = {
        {"line ends normalised", "a\rb\nc\r\nd", {'\t', false, false}, "a\r\nb\r\nc\r\nd\r\n\r\n"},
        {"header dropped", "h\r\na\r\n", {'\t', true, false}, "a\r\n\r\n"},
        {"quotes removed everywhere", "\"a\",\"b\"\"c\"\r\n", {',', false, true}, "a,bc\r\n\r\n"},
        {"quote between line ends keeps both lines", "a\r\"\n", {',', false, true}, "a\r\n\r\n\r\n"},
        {"empty file", "", {'\t', false, false}, "\r\n"},
        {"bytes kept as they are", "\xe9\x81\r\n", {'\t', false, false}, "\xe9\x81\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean(c.bytes, c.options).scratch, c.scratch) << c.what;
}

class LoadProductCodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("catalogue-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    void write(const char* name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    std::string read(const char* name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder_;
};

TEST_F(LoadProductCodesTest, ReadsTheFileAndWritesTheScratchFile)
{
    write("items.txt", "Code;Name\n\"A1\";x\n");
    write("temp.txt", "an older, longer scratch text");
    const auto codes = LoadProductCodes(path("items.txt"), {';', true, true}, path("temp.txt"));
    EXPECT_EQ(codes, Codes{"A1"});
    EXPECT_EQ(read("temp.txt"), "A1;x\r\n\r\n");
}

TEST_F(LoadProductCodesTest, UnreadableItemFileNamesIt)
{
    std::filesystem::create_directory(path("a-folder.txt"));
    for (const char* name : {"absent.txt", "a-folder.txt"}) {
        try {
            LoadProductCodes(path(name), {';', false, false}, path("temp.txt"));
            ADD_FAILURE() << name << ": no error";
        } catch (const ItemFileUnreadable& e) {
            EXPECT_EQ(e.path, path(name));
        }
    }
}

TEST_F(LoadProductCodesTest, UnwritableScratchFileNamesIt)
{
    write("items.txt", "A1;x\r\n");
    const auto scratch = (folder_ / "no-such-folder" / "temp.txt").string();
    try {
        LoadProductCodes(path("items.txt"), {';', false, false}, scratch);
        FAIL() << "no error";
    } catch (const ScratchFileUnwritable& e) {
        EXPECT_EQ(e.path, scratch);
    }
}

} // namespace
} // namespace tolvari
