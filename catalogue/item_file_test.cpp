/*
 * Checks the item-file cleaning in two ways: against a plain in-memory version of the same rules,
 * and against expected values written out by hand. The in-memory tests hand bytes to CleanItemText
 * and gather the cleaned text in a StringSink. The file tests go through LoadProductCodes inside a
 * temporary folder and read the scratch file back. Comparisons with the plain version use the
 * codes as raw bytes, while the hand-written cases use them as UTF-8, so the two kinds of
 * expectation must not be mixed.
 */
#include "catalogue/item_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tolvari {
namespace {

using Codes = std::vector<std::string>;

// Both results of one cleaning. The codes are UTF-8 when clean() fills this, but the file's own
// bytes when referenceClean() does.
struct Cleaned {
    Codes codes;
    std::string scratch;
};

class StringSink : public ScratchSink {
public:
    // Joining the pieces means the tests depend only on the whole text, not on where the cleaner
    // happens to cut it.
    void write(std::string_view piece) override { text.append(piece); }
    std::string text;
};

// Decodes each code, so the byte E9 comes back as the two bytes C3 A9; bytesOf() gives the
// undecoded form.
Codes textsOf(const ProductCodes& codes)
{
    Codes texts;
    for (std::size_t i = 0; i < codes.size(); ++i)
        texts.push_back(codes.text(i));
    return texts;
}

// Runs with the default window, which holds each of these short inputs whole; only the table test
// below narrows it.
Cleaned clean(std::string_view bytes, ItemFileOptions options)
{
    StringSink scratch;
    const auto codes = CleanItemText(bytes, options, scratch);
    return {textsOf(codes), scratch.text};
}

// The cleaning done the plain way, step by step: the lines, the header dropped, each line
// and CR LF into a buffer, the quotes taken out of it, one more CR LF, and the codes read
// back from that text line by line. Codes stay as the file's bytes.
std::vector<std::string> referenceLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // CR LF counts as one end, so the LF is stepped over here. "\r\r\n" is therefore two
            // ends, and so is "\n\r".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            // Pushed even when empty, because empty lines must reach the scratch text and can be
            // the header that is dropped.
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    // Text after the last line end is a line only if there is some: "a\r\n" gives one line,
    // "a\r\nb" gives two.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

Cleaned referenceClean(std::string_view bytes, const ItemFileOptions& options)
{
    auto lines = referenceLines(bytes);
    // The header goes before the quotes do, so a first line holding nothing but quotes is still
    // the one dropped.
    if (options.removeHeader && !lines.empty())
        lines.erase(lines.begin());
    std::string buffer;
    for (const auto& line : lines)
        buffer += line + "\r\n";
    // Quotes go only after the lines have been split. In "a\r\"\n" the quote keeps CR and LF
    // apart, giving two lines, "a" and an empty one; removing it first would join them into one
    // line end.
    if (options.removeQuotes)
        buffer.erase(std::remove(buffer.begin(), buffer.end(), '"'), buffer.end());
    // Read back below, this extra CR LF is an empty line without a separator, so it never adds a
    // code.
    buffer += "\r\n";
    Cleaned result{{}, buffer};
    for (const auto& line : referenceLines(buffer)) {
        // Without a separator no code is listed, yet the scratch text built above is still part of
        // the result.
        if (!options.separator)
            continue;
        const auto cut = line.find(*options.separator);
        if (cut == std::string::npos)
            continue;
        const std::string code = line.substr(0, cut);
        // Only spaces count as blank here. An empty or all-space code is left out, while "  A1 "
        // is kept with its spaces.
        if (code.find_first_not_of(' ') != std::string::npos)
            result.codes.push_back(code);
    }
    return result;
}

// Takes the codes undecoded, to match referenceClean(), which never converts its bytes.
Codes bytesOf(const ProductCodes& codes)
{
    Codes bytes;
    for (std::size_t i = 0; i < codes.size(); ++i)
        bytes.emplace_back(codes[i]);
    return bytes;
}

// Every separator, header and quote choice.
std::vector<ItemFileOptions> everyChoice()
{
    std::vector<ItemFileOptions> choices;
    // Four separators, the last being none at all, times two header and two quote choices: 16 sets
    // of options.
    for (const std::optional<char> separator : {std::optional<char>('\t'), std::optional<char>(';'),
                                                std::optional<char>(','), std::optional<char>()})
        for (const bool header : {false, true})
            for (const bool quotes : {false, true})
                choices.push_back({separator, header, quotes});
    return choices;
}

std::string describe(const ItemFileOptions& options)
{
    // Names the options in a failure message. A tab is shown as T because it would be invisible,
    // and a missing separator as 0: tab with both switches on reads "separator T header quotes".
    const char separator = options.separator.value_or('0');
    return std::string("separator ") + (separator == '\t' ? 'T' : separator) +
           (options.removeHeader ? " header" : "") + (options.removeQuotes ? " quotes" : "");
}

// Files of every line end, separator, quote, header and empty-line case.
const std::vector<std::pair<const char*, std::string>> kItemFiles = {
    {"empty", ""},
    {"line ends only", "\r\n\n\r\r\n\r"},
    {"CR LF", "Code\tName;x,y\r\nA1\tx;1,2\r\nA2\ty;3,4\r\n"},
    {"LF", "Code\tName\nA1\tx\nA2,y;z\n"},
    {"CR", "Code;Name\rA1;x\rA2;y\r"},
    {"mixed ends, no final end", "A1\tx\rA2;y\nA3,z\r\nA4\tw"},
    {"CR CR LF and LF CR", "A1;x\r\r\nA2;y\n\rA3;z\r\n"},
    {"empty first line", "\r\nCode;Name\r\nA1;x\r\n"},
    {"empty lines between", "A1,x\r\n\r\n\nA2,y\r\r\n"},
    {"quotes in code and rest", "\"A100\",\"x\"\r\n\"B\"2\"\t\"y\";\"z\"\r\nC3;\"q\"\r\n"},
    {"quote-only lines", "\"\r\n\"\"\n\"\r\"\tx\r\n"},
    {"quotes leave a blank code", "\" \";x\r\n\"\";y\r\n \" \",z\r\n"},
    {"blank and empty codes", " ;x\r\n;y\r\n  A1 ;z\r\n\t\r\n,\r\n"},
    {"separator at line end", "A1;\r\nA2\t\nA3,"},
    {"no separator anywhere", "one\r\ntwo\r\nthree"},
    {"one line without end", "A1;x"},
    {"Windows-1252 and binary bytes", "Caf\xe9\x80;x\r\n\x81\x8d\x90\t\xff\r\nA\0B,\0\r\n"},
    {"final CR alone", "A1;x\r\nA2;y\r"},
};

// Windows of one, two and three bytes put every line end, quote and separator of the table
// at a window's edge, and every line across windows.
TEST(CleanItemText, MatchesThePlainCleaningForEveryFileAndChoice)
{
    // Each file runs 64 times, 16 option sets in 4 windows. The default window takes each file
    // whole, so a failure in the small windows alone points at the handling of window edges.
    for (const std::size_t window : {std::size_t{1}, std::size_t{2}, std::size_t{3}, kItemWindowBytes})
        for (const auto& [what, bytes] : kItemFiles)
            for (const auto& options : everyChoice()) {
                SCOPED_TRACE(std::string(what) + ", " + describe(options) + ", window " +
                             std::to_string(window));
                // The plain version knows nothing of windows, so the expected result is the same
                // for all four sizes.
                const auto expected = referenceClean(bytes, options);
                StringSink scratch;
                const auto codes = CleanItemText(bytes, options, scratch, window);
                EXPECT_EQ(scratch.text, expected.scratch);
                EXPECT_EQ(bytesOf(codes), expected.codes);
            }
}

TEST(ItemSeparator, NamesAndUnknowns)
{
    EXPECT_EQ(ItemSeparator("Tab"), '\t');
    EXPECT_EQ(ItemSeparator("Semicolon"), ';');
    EXPECT_EQ(ItemSeparator("Comma"), ',');
    // Names match exactly: a change of case, a leading space or an empty name gives no separator.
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
    // Expected codes are UTF-8, as clean() decodes them: in the Windows-1252 case E9 becomes C3 A9
    // and 80 becomes E2 82 AC.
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
    // An only line counts as the first line even without a line end, so nothing is left.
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
    // In the first case four lines come in with CR, LF, CR LF and no end at all. Each leaves with
    // CR LF, and the closing CR LF follows. An empty file has no lines, so only the closing one
    // remains.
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

// Gives each test its own folder, made before it and removed afterwards with everything in it, so
// tests can reuse names such as items.txt without seeing each other's files.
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
        // Binary mode keeps CR and LF as given. The stream is a temporary, so it is flushed and
        // closed by the end of this statement, before a test opens the file for reading.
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
    // Longer than the 8 bytes the load writes, so a scratch file that was overwritten but not cut
    // short would still show the old tail.
    write("temp.txt", "an older, longer scratch text");
    const auto codes = LoadProductCodes(path("items.txt"), {';', true, true}, path("temp.txt"));
    EXPECT_EQ(textsOf(codes), Codes{"A1"});
    EXPECT_EQ(read("temp.txt"), "A1;x\r\n\r\n");
}

// Long runs of unchanged lines between changed ones, more than the writer gathers at once.
TEST_F(LoadProductCodesTest, LargeFileMatchesThePlainCleaning)
{
    std::string bytes;
    const char* ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
    for (int i = 0; i < 60000; ++i) {
        // Every seventh code starts with a quote and every eleventh ends with one, leaving
        // unquoted lines between them. The line end changes every 1000 lines: of each 5000, the
        // first 3000 end in CR LF, the next 1000 in LF and the last 1000 in CR.
        bytes += (i % 7 == 0 ? "\"P" : "P") + std::to_string(i) + (i % 11 == 0 ? "\";" : ";") +
                 std::string(static_cast<std::size_t>(i % 40), 'x') + ends[(i / 1000) % 5];
        // A long line without a separator gives no code, but it must still appear in full in the
        // scratch text.
        if (i % 5000 == 0)
            bytes += std::string(100000, 'y') + "\r\n";
    }
    write("items.txt", bytes);
    for (const bool quotes : {false, true}) {
        const ItemFileOptions options{';', true, quotes};
        const auto expected = referenceClean(bytes, options);
        const auto codes = LoadProductCodes(path("items.txt"), options, path("temp.txt"));
        const std::string scratch = read("temp.txt");
        // The form with four iterators stops at the end of the shorter text, so a scratch file
        // that was cut off is reported at its own length.
        const auto differ = std::mismatch(scratch.begin(), scratch.end(), expected.scratch.begin(),
                                          expected.scratch.end());
        // EXPECT_EQ would print both texts in full on failure; the byte offset and the two sizes
        // are enough to find the place.
        EXPECT_TRUE(scratch == expected.scratch)
            << "quotes " << quotes << ": first difference at byte " << (differ.first - scratch.begin())
            << " of " << scratch.size() << " and " << expected.scratch.size();
        EXPECT_TRUE(bytesOf(codes) == expected.codes) << "quotes " << quotes;
    }
}

// The first number in statm is the size of the process's address space in pages, hence the
// multiplication by the page size.
long virtualMemoryBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * ::sysconf(_SC_PAGESIZE);
}

// In a child process, so that the bound holds for this reading only.
void loadWithinMemory(const std::string& items, const std::string& scratch, std::size_t extraBytes)
{
    // RLIMIT_AS also counts what is already mapped, so the bound starts from the present size and
    // adds only what the load may take.
    const auto limit = static_cast<rlim_t>(virtualMemoryBytes()) + extraBytes;
    const rlimit bound{limit, limit};
    ::setrlimit(RLIMIT_AS, &bound);
    const auto codes = LoadProductCodes(items, {';', false, false}, scratch);
    // Leaves at once with the verdict as exit status, skipping the cleanup of the test program
    // copied into this child. Status 0 needs exactly one code, A1.
    std::_Exit(codes.size() == 1 && codes[0] == "A1" ? 0 : 1);
}

// Memory follows the codes found, not the lines read: a file of empty lines reads within
// little more than its own size.
TEST_F(LoadProductCodesTest, EmptyLinesTakeNoMemoryOfTheirOwn)
{
    // 60 MiB, half CR and half LF. Only the CR and LF meeting in the middle form a pair, which
    // leaves about 62.9 million empty lines. Keeping four bytes for each would take 240 MiB, twice
    // the 120 MiB allowed.
    constexpr std::size_t kFileBytes = 60u << 20;
    write("items.txt", std::string(kFileBytes / 2, '\r') + std::string(kFileBytes / 2, '\n') + "A1;x\r\n");
    const auto items = path("items.txt");
    const auto scratch = path("temp.txt");
    EXPECT_EXIT(loadWithinMemory(items, scratch, 2 * kFileBytes), testing::ExitedWithCode(0), "");
}

TEST_F(LoadProductCodesTest, FileBeyondTheLongestReadIsTooLarge)
{
    {
        std::ofstream(path("huge.txt"));
    }
    // Sets the length to 4,294,967,296 bytes, one more than the limit, without writing them.
    std::filesystem::resize_file(path("huge.txt"), kMaxItemFileBytes + 1);
    try {
        LoadProductCodes(path("huge.txt"), {';', false, false}, path("temp.txt"));
        // Reached only if nothing was thrown. An error of another type is not caught below and
        // fails the test as well.
        FAIL() << "no error";
    } catch (const ItemFileTooLarge& e) {
        EXPECT_EQ(e.path, path("huge.txt"));
    }
}

TEST_F(LoadProductCodesTest, UnreadableItemFileNamesIt)
{
    std::filesystem::create_directory(path("a-folder.txt"));
    // Opening a pipe that has no writer normally waits for one, so a loader that did so would hang
    // here instead of failing.
    ASSERT_EQ(::mkfifo(path("a-pipe.txt").c_str(), 0600), 0);
    for (const char* name : {"absent.txt", "a-folder.txt", "a-pipe.txt"}) {
        try {
            LoadProductCodes(path(name), {';', false, false}, path("temp.txt"));
            // ADD_FAILURE lets the loop go on to the remaining names, where FAIL would leave the
            // test.
            ADD_FAILURE() << name << ": no error";
        } catch (const ItemFileUnreadable& e) {
            EXPECT_EQ(e.path, path(name));
        }
    }
}

TEST_F(LoadProductCodesTest, UnwritableScratchFileNamesIt)
{
    write("items.txt", "A1;x\r\n");
    // The item file is readable, so the missing parent folder is the only thing that can fail, and
    // the error must name the scratch path, not the item file.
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
