#include "host/check/web_check.h"

#include "host/check/page_check.h"
#include "host/webs/web_disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fphost {
namespace {

using Severity = fp::CheckSeverity;

class WebCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time in separate folders.
        root_ = fs::temp_directory_path() / ("fphost-check-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run with the same name may have left behind.
        fs::remove_all(root_);
        // These are the files the pages of the tests may link to. The capital in About.htm and the
        // space in "My Page.htm" matter to the link cases.
        for (const char* file : {"index.htm", "About.htm", "My Page.htm", "shop/list.htm", "pics/logo.gif",
                                 "style.css", "app.js"})
            write(file, "<p>ok</p>");
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& relative, const std::string& bytes)
    {
        // Creates the parent folders first, since an ofstream does not create them and would write
        // nothing.
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }
    std::shared_ptr<fp::Web> web() { return openDiskWeb(root_.string()); }

    fs::path root_;
};

// A row expected in a page: its text, and the bytes it marks (the first occurrence of `marks`).
struct Expected {
    std::string text;
    std::string marks;
    Severity severity = Severity::Error;
};

TEST_F(WebCheckTest, TheHostsRowsMarkWhatIsMissingOrBrokenInEachPage)
{
    struct Case {
        std::string page;
        std::string bytes;
        std::vector<Expected> rows;
    };
    // Pages in case/ are one folder deep, so "../shop/list.htm" stays in the web while
    // "../../up.htm" leaves it. "/about.htm" is missing because only About.htm exists: case
    // counts. Query, fragment and %20 must not hinder finding a file, and addresses of other hosts
    // or schemes give no row.
    const std::vector<Case> cases = {
        {"case/links.htm",
         "<a href=\"/about.htm\">x</a><a href='/About.htm#top'>y</a><a href=\"../shop/list.htm?x=1\">z</a>"
         "<a href=\"#here\">h</a><a href=\"../My%20Page.htm\">m</a><a href=/nope/>n</a><a href=\"/shop/\">s</a>",
         {{kLinkMissing + std::string("/about.htm"), "/about.htm"},
          {kLinkMissing + std::string("/nope/"), "/nope/"}}},
        {"case/outside.htm",
         "<a href=\"http://example.com/x.htm\">a</a><a href=\"mailto:ann@example.com\">b</a>"
         "<a href=\"javascript:go()\">c</a><script src=\"//cdn.example.com/x.js\"></script>"
         "<a href=\"../../up.htm\">u</a>",
         {{kAboveRoot + std::string("../../up.htm"), "../../up.htm", Severity::Warning}}},
        {"form.htm", "<form action=\"order.asp\" method=post></form><form action=\"index.htm\"></form>",
         {{kFormMissing + std::string("order.asp"), "order.asp"}}},
        {"files.htm",
         "<img src=\"pics/nologo.gif\"><img src=pics/logo.gif><input type=image src=\"pics/go.gif\">"
         "<link rel=\"stylesheet\" href=\"gone.css\"><link rel=\"icon\" href=\"gone.ico\">"
         "<link rel=\"StyleSheet\" href=\"style.css\"><script src=\"gone.js\"></script><script src=app.js></script>",
         {{kPictureMissing + std::string("pics/nologo.gif"), "pics/nologo.gif"},
          {kPictureMissing + std::string("pics/go.gif"), "pics/go.gif"},
          {kStyleSheetMissing + std::string("gone.css"), "gone.css"},
          {kScriptMissing + std::string("gone.js"), "gone.js"}}},
        {"comment.htm", "<p>a</p><!-- note <p>b</p>", {{kOpenComment, "<!--"}}},
        {"bogus.htm", "<p>a</p><!\xEF\xBF\xBD-- note", {{kOpenComment, "<!"}}},
        {"script.htm", "<p>a</p><script type=\"text/javascript\">var a = 1;<p>rest</p>",
         {{std::string(kOpenElementStart) + "script" + kOpenElementEnd, "<script type=\"text/javascript\">"}}},
        {"title.htm", "<html><head><title>Shop</head><body><p>rest</p>",
         {{std::string(kOpenElementStart) + "title" + kOpenElementEnd, "<title>"}}},
        {"closed.htm", "<title>t</title><style>p{}</style><script>x()</script><!----><!-- a -- b -->", {}},
        // Windows-1252: the marked bytes are those of the file, not of its text read as UTF-8.
        {"ansi.htm", "caf\xE9 \x80 <a href=\"gone.htm\">x</a>", {{kLinkMissing + std::string("gone.htm"), "gone.htm"}}},
        {"binary.htm", "<p>\x81</p><a href=\"gone.htm\">", {{kNotText + std::string("0x81."), "\x81"}}},
        {"utf16.htm", std::string("\xFF\xFE<\0p\0>\0", 8), {{kNotText + std::string("0x00."), std::string(1, '\0')}}},
    };
    // The pages are all written before the single check, so they lie in one web together.
    for (const auto& c : cases)
        write(c.page, c.bytes);
    const auto all = checkWeb(web());
    std::map<std::string, std::vector<CheckRow>> byPage;
    for (auto& row : all)
        byPage[row.page].push_back(row);
    std::size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // operator[] gives an empty list for a page without rows, which is what closed.htm
        // expects.
        const auto& rows = byPage[c.page];
        expected += c.rows.size();
        // Stops the test on a wrong count, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].text, c.rows[i].text);
            // Looks for the first occurrence, so the marked text must not appear earlier in the
            // page of a case.
            EXPECT_EQ(rows[i].start, c.bytes.find(c.rows[i].marks));
            EXPECT_EQ(rows[i].length, c.rows[i].marks.size());
            EXPECT_EQ(rows[i].severity, c.rows[i].severity);
            EXPECT_EQ(rows[i].source, kHostSource);
            // None of the pages holds a line break.
            EXPECT_EQ(rows[i].line, 1u);
        }
    }
    // Catches rows for pages that are not among the cases, which the loop above would not see.
    EXPECT_EQ(all.size(), expected); // the fixture's own pages give none
}

TEST_F(WebCheckTest, AddinRowsCarryTheirSourceAndLineAndSortWithTheHostsByPageAndPlace)
{
    const std::string page = "<p>a</p>\r\n<p>b</p>\r<img src=\"x.gif\">\n<p>store</p>";
    write("shop/list.htm", page);
    write("items.csv", "a\nb\nc\n");
    bool fixed = false;
    const auto rows = checkWeb(web(), [&](const std::shared_ptr<fp::Web>& checked, const ReportFor& reportFor) {
        const auto report = reportFor("Store");
        // Added before the row at byte 0 of the same page, so the sort has to swap the two.
        report->Add(checked->Url() + "/shop/list.htm", page.find("store"), 5, Severity::Warning, "store row",
                    fp::CheckFix{"Fix it", [&] { fixed = true; }});
        report->Add(checked->Url() + "/shop/list.htm", 0, 0, Severity::Note, "first row", std::nullopt);
        report->Add(checked->Url() + "/items.csv", 4, 1, Severity::Error, "item row", std::nullopt);
        report->Add(checked->Url(), 0, 0, Severity::Error, "web row", std::nullopt);
        reportFor("Other")->Add("elsewhere", 3, 0, Severity::Error, "other row", std::nullopt);
    });
    struct Want {
        const char* page;
        std::size_t line;
        const char* text;
        const char* source;
    };
    // The file in the root comes before the one in shop/. The last two rows name no file and so
    // follow the files; the web's own row starts at 0 and goes before the one that starts at 3.
    const Want wanted[] = {
        {"items.csv", 3, "item row", "Store"},
        {"shop/list.htm", 1, "first row", "Store"},
        {"shop/list.htm", 3, "The picture is not in the web: x.gif", kHostSource},
        {"shop/list.htm", 4, "store row", "Store"},
        {"", 0, "web row", "Store"},
        {"elsewhere", 0, "other row", "Other"},
    };
    ASSERT_EQ(rows.size(), std::size(wanted));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(wanted[i].text);
        EXPECT_EQ(rows[i].page, wanted[i].page);
        EXPECT_EQ(rows[i].line, wanted[i].line);
        EXPECT_EQ(rows[i].text, wanted[i].text);
        EXPECT_EQ(rows[i].source, wanted[i].source);
    }
    ASSERT_TRUE(rows[3].fix);
    EXPECT_EQ(rows[3].fix->caption, "Fix it");
    // The fix has to arrive with its action intact, so it is run and its effect checked.
    rows[3].fix->apply();
    EXPECT_TRUE(fixed);
    EXPECT_FALSE(rows[2].fix);
}

TEST_F(WebCheckTest, ARecheckWithTheLastScansFollowsTheWebAndItsPagesAndKeepsOnlyThePagesOfTheWeb)
{
    write("shop/list.htm", "<a href=\"new.htm\">n</a>");
    write("gone.htm", "<p>soon gone</p>");
    PageScans scans;
    // Opens the web anew for each check but shares `scans`, so a later call may reuse what an
    // earlier one parsed.
    const auto texts = [&] {
        std::vector<std::string> all;
        for (const auto& row : checkWeb(web(), {}, &scans))
            all.push_back(row.page + ": " + row.text);
        return all;
    };
    EXPECT_EQ(texts(), std::vector<std::string>{"shop/list.htm: " + std::string(kLinkMissing) + "new.htm"});
    // The page is unchanged and the file it links to is there now.
    write("shop/new.htm", "<p>new</p>");
    // The scan of shop/list.htm is reused here; the row goes away because the scan is judged
    // against the new listing.
    EXPECT_EQ(texts(), std::vector<std::string>{});
    // The page changed, to the same size.
    write("shop/list.htm", "<a href=\"old.htm\">n</a>");
    // "new.htm" and "old.htm" are equally long, so the size matches and only the hash shows the
    // change.
    EXPECT_EQ(texts(), std::vector<std::string>{"shop/list.htm: " + std::string(kLinkMissing) + "old.htm"});
    fs::remove(root_ / "gone.htm");
    // The texts do not matter here; the call is made to renew `scans`.
    texts();
    EXPECT_FALSE(scans.pages.contains("gone.htm"));
    EXPECT_TRUE(scans.pages.contains("shop/new.htm"));
}

TEST(LineOfByte, LinesEndAtCrLfOrCrLf)
{
    const std::string text = "a\r\nb\rc\nd\r\n";
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 3}, {7, 4}, {9, 4}, {10, 5}};
    for (const auto& [offset, line] : cases)
        EXPECT_EQ(lineOfByte(text, offset), line) << offset;
}

} // namespace
} // namespace fphost
