/*
 * Runs find and Replace All on a small web in a temporary folder and reads the files back from
 * disk. Each test opens the web, stands in for the editor with editorHolding, and checks the found
 * or planned pages; the replacing tests then call rewriteClosedPages. Two of them change a page
 * between the plan and its write, once before rewriteClosedPages starts and once inside the write
 * itself, and expect that page to keep the foreign bytes while the other one is rewritten.
 */
#include "host/search/web_search.h"

#include "host/webs/host_web.h"
#include "host/webs/web_disk.h"
#include "platform/errors.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fphost {
namespace {

namespace fs = std::filesystem;

class WebSearchTest : public ::testing::Test {
protected:
    fp::testing::TempHome home;
    // Initialised from home, so it must stay declared after it.
    fs::path root = home.path("web");
    // Every file of the web with its bytes; a picture and a file of no text kind hold the word too.
    std::map<std::string, std::string> files = {
        {"index.htm", "<p>Cart</p>\r\n"},
        {"sub/b.html", "caf\xE9 cart\r\n"},
        {"style.css", "/* cart */\n"},
        {"logo.gif", "GIF89a cart"},
        {"data.bin", "cart"},
    };

    void SetUp() override
    {
        for (const auto& [path, bytes] : files) {
            fs::create_directories((root / path).parent_path());
            // The stream is a temporary that closes at the end of the statement, so the bytes are
            // in the file before a test opens the web. Binary mode keeps the CRLF and the byte E9
            // as they are.
            std::ofstream(root / path, std::ios::binary) << bytes;
        }
    }
    std::string bytesOf(const std::string& path) const
    {
        std::ifstream in(root / path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::vector<std::string> pathsOf(const std::vector<PageMatches>& found)
    {
        std::vector<std::string> paths;
        for (const auto& page : found)
            paths.push_back(page.path);
        return paths;
    }
};

// The open page is "index.htm", whose editor holds this text.
OpenPageText editorHolding(const std::string& text)
{
    // Holds its own copy of the text, so the function may outlive the argument. Any other path
    // counts as closed and is read from its file.
    return [text](const std::string& path) { return path == "index.htm" ? std::optional(text) : std::nullopt; };
}

TEST_F(WebSearchTest, FindsInTextPagesOnlyAndInTheEditorsTextOfAnOpenPage)
{
    const auto web = openDiskWeb(root.string());
    const TextSearch search({"cart", false, false, false});
    // The file index.htm does hold Cart, but its editor's text does not, and the editor's text
    // decides.
    EXPECT_EQ(pathsOf(findInWeb(*web, search, editorHolding("<p>no match</p>"))),
              (std::vector<std::string>{"sub/b.html", "style.css"}));
    const auto found = findInWeb(*web, search, editorHolding("a\ncart"));
    // Folders are visited before the files beside them, so sub/b.html comes ahead of index.htm.
    ASSERT_EQ(pathsOf(found), (std::vector<std::string>{"sub/b.html", "index.htm", "style.css"}));
    // The page's byte E9 comes back as UTF-8, since closed pages are decoded before they are
    // searched.
    EXPECT_EQ(found[0].matches[0].lineText, "caf\xC3\xA9 cart");
    EXPECT_EQ(found[1].matches[0].line, 2u);
}

TEST_F(WebSearchTest, ReplaceAllRewritesTheClosedPagesAndLeavesTheOpenOneToItsEditor)
{
    const auto web = openDiskWeb(root.string());
    const auto plan = planReplaceInWeb(*web, TextSearch({"cart", false, false, true}), "basket",
                                       editorHolding("<p>Cart cart</p>"));
    // Two matches in the open page's text and one in each of the two closed pages.
    EXPECT_EQ(plan.count, 4u);
    EXPECT_EQ(plan.pages, (std::vector<std::string>{"sub/b.html", "index.htm", "style.css"}));
    ASSERT_EQ(plan.openPages.size(), 1u);
    EXPECT_EQ(plan.openPages[0].matches.size(), 2u);
    rewriteClosedPages(plan);
    EXPECT_EQ(bytesOf("sub/b.html"), "caf\xE9 basket\r\n");
    EXPECT_EQ(bytesOf("style.css"), "/* basket */\n");
    // The open page's file keeps its old bytes too: rewriteClosedPages goes through closedPages
    // alone.
    for (const char* untouched : {"index.htm", "logo.gif", "data.bin"})
        EXPECT_EQ(bytesOf(untouched), files[untouched]) << untouched;
}

TEST_F(WebSearchTest, APageChangedSinceTheSearchIsLeftAndNamedWhileTheOthersAreRewritten)
{
    const auto web = openDiskWeb(root.string());
    const auto plan = planReplaceInWeb(*web, TextSearch({"cart", false, false, false}), "basket", editorHolding(""));
    // The new text still holds the word, so searching again would find it. The page is refused
    // because its bytes differ from those kept in the plan.
    std::ofstream(root / "style.css", std::ios::binary) << "/* cart, changed */";
    try {
        rewriteClosedPages(plan);
        FAIL() << "a changed page was rewritten";
    } catch (const fp::HostError& e) {
        EXPECT_NE(std::string(e.what()).find("style.css"), std::string::npos) << e.what();
    }
    EXPECT_EQ(bytesOf("style.css"), "/* cart, changed */");
    EXPECT_EQ(bytesOf("sub/b.html"), "caf\xE9 basket\r\n");
}

// A page of the web that another program writes just as the host's write of it begins, after
// the host's last look at it.
class WrittenMeanwhile final : public fp::WebFile, public ConditionalWrite {
public:
    // Wraps the real file; theirs is what the other program writes to the same path.
    WrittenMeanwhile(std::shared_ptr<fp::WebFile> file, fs::path path, std::string theirs)
        : file_(std::move(file)), path_(std::move(path)), theirs_(std::move(theirs))
    {
    }
    std::string Name() const override { return file_->Name(); }
    std::string Url() const override { return file_->Url(); }
    std::string ReadBytes() const override { return file_->ReadBytes(); }
    void WriteBytes(const std::string& bytes) override
    {
        theirWrite();
        file_->WriteBytes(bytes);
    }
    // rewriteIfUnchanged chooses its way by a cast to ConditionalWrite, so the wrapper must offer
    // that interface to be written as a page on disk is. The foreign write lands first, and the
    // wrapped file then has to notice that it no longer holds the expected bytes.
    bool WriteBytesIfHolding(const std::string& expected, const std::string& bytes) override
    {
        theirWrite();
        return dynamic_cast<ConditionalWrite&>(*file_).WriteBytesIfHolding(expected, bytes);
    }

private:
    // The temporary stream closes here, so the foreign bytes are in the file before the wrapped
    // write looks at it.
    void theirWrite() const { std::ofstream(path_, std::ios::binary) << theirs_; }

    std::shared_ptr<fp::WebFile> file_;
    fs::path path_;
    std::string theirs_;
};

TEST_F(WebSearchTest, APageWrittenByAnotherProgramAsItIsRewrittenIsLeftAndNamed)
{
    const auto web = openDiskWeb(root.string());
    auto plan = planReplaceInWeb(*web, TextSearch({"cart", false, false, false}), "basket", editorHolding(""));
    // Files of the root come after its folders and the open page is not among the closed ones,
    // which leaves style.css last.
    ASSERT_EQ(plan.closedPages.back().path, "style.css");
    auto& page = plan.closedPages.back();
    // Swapped in after planning, so the plan still holds the bytes from before the foreign write.
    page.file = std::make_shared<WrittenMeanwhile>(page.file, root / "style.css", "/* theirs */");
    try {
        rewriteClosedPages(plan);
        FAIL() << "a page written meanwhile was written over";
    } catch (const fp::HostError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Replace All left these pages as they were: style.css (it changed since it was searched).");
    }
    EXPECT_EQ(bytesOf("style.css"), "/* theirs */");
    EXPECT_EQ(bytesOf("sub/b.html"), "caf\xE9 basket\r\n");
    // A refused write must not leave its temporary file behind. rfind from position 0 finds the
    // prefix at the start of the name or not at all.
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().rfind(".fphost-tmp", 0), std::string::npos) << entry.path();
}

} // namespace
} // namespace fphost
