// The store's rows of a web's check, on a real web on disk as the host opens it, with the web's
// store settings in the real per-user settings.
#include "snippets/web_store_check.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/form_test_main.h"
#include "host/addins/application.h"
#include "host/webs/web_disk.h"
#include "platform/ansi.h"
#include "platform/settings.h"
#include "platform/test_home.h"
#include "snippets/snippet_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolvari {
namespace {

namespace fs = std::filesystem;

// The merchant ID setUpStore stores for the web; snippets built with it are expected to give no
// merchant ID row.
constexpr const char* kWebId = "shop42";

// One reported row in comparable form. A fix cannot be compared, so only its presence is kept.
struct Row {
    std::string page; // below the web's root
    std::size_t start = 0;
    std::size_t length = 0;
    fp::CheckSeverity severity = fp::CheckSeverity::Error;
    std::string text;
    bool fixable = false;

    bool operator==(const Row&) const = default;
};

// Lets a failed comparison print readable rows, such as "a.htm [0+120] ...".
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.page << " [" << row.start << "+" << row.length << "] " << static_cast<int>(row.severity)
               << " " << row.text << (row.fixable ? " (fix)" : "");
}

// Keeps what the check adds, in the order it was added, in place of showing it.
class RecordedReport : public fp::Report {
public:
    explicit RecordedReport(std::string webUrl) : webUrl_(std::move(webUrl)) {}

    void Add(const std::string& pageUrl, std::size_t start, std::size_t length, fp::CheckSeverity severity,
             const std::string& text, std::optional<fp::CheckFix> fix) override
    {
        // Cuts the web's URL and the slash after it, so that expectations can name pages as
        // "shop/pictures.htm".
        rows.push_back({pageUrl.substr(webUrl_.size() + 1), start, length, severity, text, fix.has_value()});
        fixes.push_back(std::move(fix));
    }

    // rows and fixes grow together: the fix at an index belongs to the row at the same index, and
    // is empty when that row offers none.
    std::vector<Row> rows;
    std::vector<std::optional<fp::CheckFix>> fixes;

private:
    std::string webUrl_;
};

SnippetValues textLink(const std::string& id)
{
    SnippetValues v;
    v.merchantId = id;
    v.text = "Cart";
    return v;
}

// Always carries the web's own ID, so a row from such a snippet can only be about its pictures.
SnippetValues imageLink(const std::string& image, const std::string& rollOver, const std::string& onClick,
                        const std::string& name)
{
    SnippetValues v;
    v.imageForm = true;
    v.merchantId = kWebId;
    v.images = {image, rollOver, onClick};
    v.imageName = name;
    v.query = {"Category", "shoes", "", ""};
    return v;
}

// Without an image this is a text snippet, whose pictures are not checked; with one it becomes the
// image form.
SnippetValues order(const std::string& code, const std::string& image = "")
{
    SnippetValues v;
    v.imageForm = !image.empty();
    v.merchantId = kWebId;
    v.productCode = code;
    v.text = "Add To Cart";
    v.images.image = image;
    return v;
}

std::string snippet(SnippetKind kind, const SnippetValues& values)
{
    return BuildSnippet(kind, form_tests::kTestStoreBase, values);
}

// A page put together from pieces; the snippets' places in it are kept.
class Page {
public:
    Page& text(const std::string& piece)
    {
        bytes += piece;
        return *this;
    }
    Page& snippet(SnippetKind kind, const SnippetValues& values)
    {
        // The place is noted before the piece is appended, while the size of bytes is still the
        // offset at which the snippet will start.
        places.push_back({bytes.size(), tolvari::snippet(kind, values).size()});
        return text(tolvari::snippet(kind, values));
    }
    // The index counts snippets, not pieces of text; at() throws for one that was never added.
    std::pair<std::size_t, std::size_t> place(std::size_t index) const { return places.at(index); }

    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> places;
};

class WebStoreCheckTest : public testing::Test {
protected:
    // Opens a fresh folder as a web on disk and makes it the active web of a host application,
    // which the code under test then finds through setHostApplication.
    void SetUp() override
    {
        web_ = home_.path("shop");
        fs::create_directories(web_);
        app_ = std::make_shared<fphost::HostApplication>("5.0", nullptr);
        web = fphost::openDiskWeb(web_.string());
        app_->setActiveWeb(web);
        setHostApplication(app_);
    }

    // Clears the global application so that it does not outlive the test that set it.
    void TearDown() override { setHostApplication(nullptr); }

    void remember(const char* key, const std::string& value) const
    {
        // Saved under the web's URL, the same section name AddStoreRows reads its settings from.
        fp::Settings().SaveSetting(kAppName, web->Url(), key, value);
    }

    void write(const std::string& path, const std::string& bytes) const
    {
        fs::create_directories((web_ / path).parent_path());
        // Binary mode keeps "\r\n" as two bytes on every platform; otherwise the expected offsets
        // could be wrong.
        std::ofstream(web_ / path, std::ios::binary) << bytes;
    }

    std::string read(const std::string& path) const
    {
        std::ifstream in(web_ / path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The web's merchant ID and an item file whose header line and quotes the web's cleaning removes.
    void setUpStore() const
    {
        const std::string items = home_.path("items.csv");
        // The last code is the bytes DC 31, which are Windows-1252 and not valid UTF-8. The
        // header's "Code" and the quotes round A1 are there for the web's cleaning to remove.
        std::ofstream(items, std::ios::binary) << "Code,Name\r\n\"A1\",Shoe\r\nB2,Boot\r\n\xDC\x31,Hat\r\n";
        remember("strUserName", kWebId);
        remember("ItemFile", items);
        remember("ItemFileType", "Comma");
        remember("RemoveHeaders", "1");
        remember("RemoveQuotes", "1");
    }

    std::unique_ptr<RecordedReport> check() const
    {
        // Each call gives a new report, so a test can check again after changing settings or
        // pages.
        auto report = std::make_unique<RecordedReport>(web->Url());
        AddStoreRows(web, *report);
        return report;
    }

    fp::testing::TempHome home_;
    fs::path web_;
    std::shared_ptr<fphost::HostApplication> app_;
    std::shared_ptr<fp::Web> web;
};

constexpr const char* kDamaged =
    "This text addresses the store service but is not a snippet its dialog can read: it was edited "
    "by hand or is damaged, so its dialog cannot fill it in again.";

TEST_F(WebStoreCheckTest, EachKindOfRowAndNoneForCleanSnippets)
{
    setUpStore();
    write("images/cart.gif", "GIF89a");
    write("images/over.gif", "GIF89a");
    const std::string base = form_tests::kTestStoreBase;

    Page clean;
    // The plain link uses the store's base address but not its script folder, so it must not be
    // taken for damaged store code.
    clean.text("<html><body>\r\n<p>See <a href=\"" + base + "/about.htm\">our store</a>.</p>\r\n")
        .snippet(SnippetKind::Search, imageLink("images/cart.gif", "images/over.gif", "", "SearchImage12"))
        .snippet(SnippetKind::AddToCart, order("A1"))
        .text("</body></html>\r\n");
    write("index.htm", clean.bytes);

    Page other;
    // Two different errors on one page: a foreign merchant ID, and the header word "Code" used as
    // a product, which is unknown only because the header line was removed.
    other.text("<p>x</p>\r\n").snippet(SnippetKind::ViewCart, textLink("demo9")).snippet(SnippetKind::AddToCart, order("Code"));
    write("other.html", other.bytes);

    Page pictures;
    // The page lies in shop/, so "../images/cart.gif" is found, while "images/over.gif" means
    // shop/images/over.gif and is missing although images/over.gif exists.
    pictures.snippet(SnippetKind::DrivenSearch,
                     imageLink("../images/cart.gif", "images/over.gif", "/images/gone%20now.gif", "DsearchImage7"))
        .snippet(SnippetKind::AddToCart, order("B2", "/images/cart.gif"))
        .snippet(SnippetKind::QuickForm, imageLink("http://pictures.example/cart.gif", "", "", ""));
    write("shop/pictures.htm", pictures.bytes);

    // A Windows-1252 page: its codes are held against the item file's bytes.
    Page latin;
    // Byte FC cannot occur in valid UTF-8, which makes the whole page read as Windows-1252.
    latin.text("<p>Gr\xFC\xDF\x65</p>\r\n").snippet(SnippetKind::AddToCart, order("\xC3\x9C\x31"));
    const std::string missingCode = snippet(SnippetKind::AddToCart, order("\xC3\x96\x32"));
    latin.text(fp::utf8ToAnsi(missingCode));
    // The first snippet was built in UTF-8 and is now swapped for its Windows-1252 bytes. Its code
    // shrinks from C3 9C 31 to DC 31, so the length kept in place(0) no longer holds afterwards.
    latin.bytes.replace(latin.place(0).first, latin.place(0).second,
                        fp::utf8ToAnsi(latin.bytes.substr(latin.place(0).first, latin.place(0).second)));
    write("latin.htm", latin.bytes);

    const std::string handEdited = snippet(SnippetKind::QuickForm, textLink(kWebId));
    // Replaces the first five characters, the opening "<FORM", with one that has an extra
    // attribute, so that the text no longer reads as a snippet.
    const std::string edited = "<FORM class=\"buy\"" + handEdited.substr(5);
    // A View Cart link without the end of its address.
    const std::string damagedPage = "<p>\r\n" + edited + "<p>after</p>\r\n<a href=\"" + base +
                                    "/dwos-bin/gen-m2o.pl?-m" + kWebId + "\">Cart</a>\r\n";
    write("damaged.htm", damagedPage);

    // Counted back from the end of the page, because the conversion above shortened what stands
    // before this last snippet.
    const auto missingCodeAt = latin.bytes.size() - fp::utf8ToAnsi(missingCode).size();
    const auto searchAt = damagedPage.find("<a href");
    // Ordered by page, then by start. The first damaged row starts at 5, after "<p>" and "\r\n";
    // both damaged rows end at their closing tag, two bytes before the line end. Only the merchant
    // ID row is fixable.
    const std::vector<Row> expected{
        {"damaged.htm", 5, edited.size() - 2, fp::CheckSeverity::Warning, kDamaged},
        {"damaged.htm", searchAt, damagedPage.size() - 2 - searchAt, fp::CheckSeverity::Warning, kDamaged},
        {"latin.htm", missingCodeAt, fp::utf8ToAnsi(missingCode).size(), fp::CheckSeverity::Error,
         "The product code \"\xC3\x96\x32\" is not in the web's item file."},
        {"other.html", other.place(0).first, other.place(0).second, fp::CheckSeverity::Error,
         "The snippet carries the merchant ID \"demo9\", not the web's merchant ID \"shop42\".", true},
        {"other.html", other.place(1).first, other.place(1).second, fp::CheckSeverity::Error,
         "The product code \"Code\" is not in the web's item file."},
        {"shop/pictures.htm", 0, pictures.place(0).second, fp::CheckSeverity::Error,
         "The roll-over picture \"images/over.gif\" of the snippet is not in the web."},
        {"shop/pictures.htm", 0, pictures.place(0).second, fp::CheckSeverity::Error,
         "The on-click picture \"/images/gone%20now.gif\" of the snippet is not in the web."},
    };
    auto rows = check()->rows;
    // Sorting by page and start makes the comparison independent of the order in which the host
    // lists the pages. Being stable, it still checks that the roll-over row comes before the
    // on-click row of the same snippet.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.page, a.start) < std::tie(b.page, b.start);
    });
    EXPECT_EQ(rows, expected);
}

TEST_F(WebStoreCheckTest, AWebWithoutMerchantIdOrReadableItemFileSaysSoOnce)
{
    Page first;
    // No merchant ID is stored in this test, so "demo9" gives no row of its own, only the general
    // warning at this first snippet.
    first.snippet(SnippetKind::ViewCart, textLink("demo9")).snippet(SnippetKind::AddToCart, order("A1"));
    write("a.htm", first.bytes);
    // A second page with an Add To Cart snippet, which must not bring a second row about the item
    // file.
    write("b.htm", snippet(SnippetKind::AddToCart, order("B2")));
    const std::string missing = home_.path("gone.txt");
    // An empty setting and "NONE" both mean no item file and give a warning; a path to a file that
    // does not exist gives an error.
    const struct {
        std::string itemFile;
        fp::CheckSeverity severity;
        std::string text;
    } cases[] = {
        {"", fp::CheckSeverity::Warning,
         "The web has no item file: the product codes of its Add To Cart snippets are not checked."},
        {"NONE", fp::CheckSeverity::Warning,
         "The web has no item file: the product codes of its Add To Cart snippets are not checked."},
        {missing, fp::CheckSeverity::Error,
         "The item file \"" + missing +
             "\" could not be read. The product codes of the web's Add To Cart snippets are not checked."},
    };
    for (const auto& c : cases) {
        // Overwrites the setting of the case before; the pages stay the same.
        remember("ItemFile", c.itemFile);
        const std::vector<Row> expected{
            {"a.htm", 0, first.place(0).second, fp::CheckSeverity::Warning,
             "The web has no merchant ID in its store properties: the merchant IDs of its snippets are not "
             "checked."},
            {"a.htm", first.place(1).first, first.place(1).second, c.severity, c.text},
        };
        // Compared unsorted: the merchant ID row is added before the item file row. The places
        // count on the host listing a.htm before b.htm.
        EXPECT_EQ(check()->rows, expected) << c.itemFile;
    }
}

TEST_F(WebStoreCheckTest, TheFixChangesOnlyTheMerchantIdsOfItsPage)
{
    setUpStore();
    // Three snippets, two with the given ID and one with "other7". The accented letter and the
    // mixed line ends would show any change outside the IDs when the whole bytes are compared.
    const auto page = [](const std::string& id) {
        return "<p>caf\xC3\xA9</p>\n" + snippet(SnippetKind::ViewCart, textLink(id)) + "<p>\r\n" +
               snippet(SnippetKind::Search, textLink(id)) + snippet(SnippetKind::ViewCart, textLink("other7"));
    };
    write("a.htm", page("demo9"));
    write("b.htm", page("demo9"));

    auto report = check();
    // Takes the first row that offers a fix, whichever page it is on, so the test does not depend
    // on the listing order.
    const auto fix = std::find_if(report->fixes.begin(), report->fixes.end(), [](const auto& f) { return f.has_value(); });
    ASSERT_NE(fix, report->fixes.end());
    EXPECT_EQ((*fix)->caption, "Use the web's merchant ID");
    // The fix's position gives its row, as the two lists run in step.
    const std::string fixedPage = report->rows[static_cast<std::size_t>(fix - report->fixes.begin())].page;
    (*fix)->apply();

    const std::string otherPage = fixedPage == "a.htm" ? "b.htm" : "a.htm";
    // One fix changes both "demo9" snippets of its page and leaves "other7" alone; the other page
    // must be byte for byte as written.
    EXPECT_EQ(read(fixedPage), page(kWebId));
    EXPECT_EQ(read(otherPage), page("demo9"));
    const auto rows = check()->rows;
    // The fixed page keeps one row, for "other7". The untouched page still has three, one for each
    // of its snippets.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const Row& row) { return row.page == fixedPage; }), 1);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const Row& row) { return row.page == otherPage; }), 3);
}

} // namespace
} // namespace tolvari
