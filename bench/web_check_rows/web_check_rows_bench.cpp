// How long the store's rows of a web's check take on 1,000 pages of 50 KB with three snippets
// each and an item file of 100,000 products, read through the host's object model, beside
// reading the same pages' bytes through it and reading the item file alone.
#include "bench/bench_pages.h"
#include "bench/bench_timing.h"
#include "addin_runtime/addin_state.h"
#include "catalogue/item_file.h"
#include "host/webs/web_disk.h"
#include "platform/settings.h"
#include "platform/test_home.h"
#include "snippets/snippet_reader.h"
#include "snippets/web_snippets.h"
#include "snippets/web_store_check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr int kPages = 1000;
constexpr int kFolders = 20;
constexpr std::size_t kPageBytes = 50 * 1024;
// Also sets the range of codes that snippetsOf draws from, so both must change together.
constexpr std::size_t kProducts = 100'000;
constexpr const char* kBase = "https://store.example.test";
constexpr const char* kWebId = "shop42";

// Shared by the item file and the snippets, so a code on a page matches a product exactly when its
// index is below kProducts.
std::string productCode(std::size_t index)
{
    return "P" + std::to_string(index);
}

// An Add To Cart form, a View Cart image link and a Driven Search link a page: now and then a
// code the item file lacks, another merchant ID, a missing picture.
std::string snippetsOf(int page)
{
    using namespace tolvari;
    SnippetValues order;
    order.merchantId = kWebId;
    // Indexes run to 109,999 while the file ends at P99999, so some codes have no product. Page
    // 100 gives 99,700, which exists; pages 101 to 110 give 100,697 to 109,670, which do not; page
    // 111 wraps round to 667.
    order.productCode = productCode(static_cast<std::size_t>(page) * 997 % (kProducts + kProducts / 10));
    order.text = "Add To Cart";
    SnippetValues cart;
    cart.imageForm = true;
    // Zero remainders pick the odd case: pages 0, 50, 100 and so on carry the other ID, 20 of the
    // 1,000.
    cart.merchantId = page % 50 ? kWebId : "demo9";
    // Every fortieth page, 25 in all, names gone.gif, which makeWeb does not write. The paths
    // climb one level, so they fit pages that lie in a folder directly below the root.
    cart.images = {"../images/cart.gif", page % 40 ? "../images/over.gif" : "../images/gone.gif", ""};
    cart.imageName = "ViewCartImage" + std::to_string(page);
    SnippetValues search;
    search.merchantId = kWebId;
    search.query = {"Category", "shoes", "Price", "10"};
    search.text = "Shoes";
    return "<p>" + BuildSnippet(SnippetKind::AddToCart, kBase, order) + "<p>" +
           BuildSnippet(SnippetKind::ViewCart, kBase, cart) + "<p>" +
           BuildSnippet(SnippetKind::DrivenSearch, kBase, search);
}

void makeWeb(const fs::path& root)
{
    fs::create_directories(root / "images");
    // Just these two pictures exist, each holding only the six-byte GIF signature. Adding gone.gif
    // here would take away the missing-picture case.
    for (const char* picture : {"cart.gif", "over.gif"})
        std::ofstream(root / "images" / picture, std::ios::binary) << "GIF89a";
    bench::writeSnippetPages(root, kPages, kFolders, kPageBytes, kBase, snippetsOf);
}

// A Tab-separated item file with a header line, about 60 bytes a product.
void makeItemFile(const fs::path& path)
{
    // Binary mode writes the CR LF line ends exactly as given.
    std::ofstream out(path, std::ios::binary);
    out << "Code\tName\tPrice\r\n";
    // Product 100 becomes P100, size 46, price 80.00. Sizes run from 36 to 50 and prices from 40
    // to 99; no field holds a Tab, which would split it.
    for (std::size_t i = 0; i < kProducts; ++i)
        out << productCode(i) << "\tHand-made leather shoe, size " << i % 15 + 36 << "\t" << 40 + i % 60
            << ".00\r\n";
}

// Keeps three totals and drops the rows' texts, so storing or showing rows adds nothing to the
// measured time.
class CountedReport : public fp::Report {
public:
    void Add(const std::string&, std::size_t, std::size_t, fp::CheckSeverity severity, const std::string&,
             std::optional<fp::CheckFix> fix) override
    {
        ++rows;
        // The comparison adds 0 or 1. Errors and fixes are counted independently, so one row can
        // be in both.
        errors += severity == fp::CheckSeverity::Error;
        fixes += fix.has_value();
    }
    std::size_t rows = 0;
    std::size_t errors = 0;
    std::size_t fixes = 0;
};

void print(const char* name, const bench::Times& t)
{
    std::printf("%-28s %10.1f %10.1f %10.1f\n", name, t.min, t.median, t.max);
}

} // namespace

int main()
{
    fp::testing::TempHome home;
    ::setenv("TOLVARI_STORE_BASE", kBase, 1);
    ::setenv("TOLVARI_SCRAMBLER_KEY", "k3Y-8chr", 1);
    const fs::path web = home.path("web");
    const fs::path items = home.path("items.txt");
    makeWeb(web);
    makeItemFile(items);
    const auto diskWeb = fphost::openDiskWeb(web.string());
    // The web's address is the section its settings are saved under. AddStoreRows is given only
    // the web and the report, so the merchant ID and item file details have to be saved before the
    // first run.
    const std::string section = diskWeb->Url();
    fp::Settings settings;
    // The same ID that most snippets carry; with another value here, the mix of matching and
    // foreign IDs would no longer hold.
    settings.SaveSetting(tolvari::kAppName, section, "strUserName", kWebId);
    settings.SaveSetting(tolvari::kAppName, section, "ItemFile", items.string());
    settings.SaveSetting(tolvari::kAppName, section, "ItemFileType", "Tab");
    settings.SaveSetting(tolvari::kAppName, section, "RemoveHeaders", "1");

    CountedReport counted;
    const bench::Times check = bench::timesOfRuns(kRuns, [&] {
        // Starts each run from zero, so the printed rows are those of the last run rather than the
        // sum of five.
        counted = {};
        tolvari::AddStoreRows(diskWeb, counted);
    });
    std::size_t bytes = 0;
    const bench::Times read = bench::timesOfRuns(kRuns, [&] {
        bytes = 0;
        // Adding up the sizes puts every read to use, and the total of one run appears in the
        // report.
        for (const auto& page : tolvari::WebPages(*diskWeb))
            bytes += page.file->ReadBytes().size();
    });
    const bench::Times itemFile =
        bench::timesOfRuns(kRuns, [&] { tolvari::ReadProductCodes(items.string(), {'\t', true, false}); });

    std::printf("web: %d pages of %zu KB in %d folders (%zu bytes), 3 snippets a page; item file of %zu products\n",
                kPages, kPageBytes / 1024, kFolders, bytes, kProducts);
    std::printf("rows: %zu (%zu errors, %zu with a fix)\n", counted.rows, counted.errors, counted.fixes);
    std::printf("%-28s %10s %10s %10s\n", "", "min ms", "median ms", "max ms");
    print("store rows (object model)", check);
    print("read the pages' bytes", read);
    print("read the item file alone", itemFile);
    // A single run of 1,000 ms or more turns the answer to "no", even when the median is below.
    std::printf("store rows / reading the pages (median): %.2f; under 1 s: %s\n", check.median / read.median,
                check.max < 1000.0 ? "yes" : "no");
    return 0;
}
