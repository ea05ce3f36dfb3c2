/*
 * Checks all pages of a web and adds the findings to a report. AddStoreRows gathers the web's
 * facts once (merchant ID, item codes, file listing), then reads each page and reports its rows,
 * with a fix where the merchant ID differs. What could not be checked at all is reported after the
 * loop, in one row at the first snippet it concerns.
 */
#include "snippets/web_store_check.h"

#include "addin_runtime/messages.h"
#include "addin_runtime/store_service.h"
#include "snippets/merchant_id_carry.h"
#include "snippets/store_rows.h"
#include "snippets/web_item_file.h"
#include "snippets/web_snippets.h"
#include "store/store_settings.h"

namespace tolvari {

namespace {

constexpr const char* kNoMerchantId =
    "The web has no merchant ID in its store properties: the merchant IDs of its snippets are not checked.";
constexpr const char* kNoItemFile =
    "The web has no item file: the product codes of its Add To Cart snippets are not checked.";
constexpr const char* kCodesNotChecked = " The product codes of the web's Add To Cart snippets are not checked.";

// The web's item file read as the product list reads it, or why it was not.
struct ItemCodes {
    ProductCodes codes;
    // These are views of the codes above, so codes must stay alive and unchanged for as long as
    // the set is used.
    std::unordered_set<std::string_view> set;
    std::string notRead; // the row that tells why; empty when read
    fp::CheckSeverity severity = fp::CheckSeverity::Error;
};

std::string unreadable(const std::string& path)
{
    return "The item file \"" + path + "\" could not be read." + kCodesNotChecked;
}

std::string tooLarge(const std::string& path)
{
    return "The item file \"" + path + "\" is too large to be read." + kCodesNotChecked;
}

void readItemCodes(const std::string& section, ItemCodes& item)
{
    const auto itemFile = WebItemFileOf(section);
    if (!itemFile) {
        item.notRead = kNoItemFile;
        // Having no item file is only a warning; one that is named but cannot be read stays an
        // error, the default.
        item.severity = fp::CheckSeverity::Warning;
        return;
    }
    try {
        item.codes = ReadProductCodes(itemFile->path, itemFile->options);
    } catch (const ItemFileUnreadable& failure) {
        item.notRead = unreadable(failure.path);
        return;
    } catch (const ItemFileTooLarge& failure) {
        item.notRead = tooLarge(failure.path);
        return;
    }
    // Filled only after a successful read; on the early returns notRead is set and the caller does
    // not use the set.
    item.set.reserve(item.codes.size());
    for (std::size_t i = 0; i < item.codes.size(); ++i)
        item.set.insert(item.codes[i]);
}

// Where a row about the web as a whole stands: at the first snippet it concerns.
struct Place {
    std::string pageUrl;
    std::size_t start = 0;
    std::size_t length = 0;
};

std::optional<fp::CheckFix> fixOf(const StoreRow& row, const WebPage& page, const std::string& section)
{
    if (row.problem != StoreProblem::OtherMerchantId)
        return std::nullopt;
    // The fix runs later than this loop, so it holds its own copies of the page, the old ID and
    // the section. The web's ID is read when the fix is applied, so a change made since the check
    // is honoured.
    return fp::CheckFix{kUseWebMerchantId, [page, oldId = row.carriedId, section] {
                            RunReportingErrors([&] {
                                const auto webId =
                                    store::ReadMerchantId(section, store::MerchantIdReading::Trimmed);
                                CarryMerchantIdInPage(page, oldId, webId);
                            });
                        }};
}

void addAt(fp::Report& report, const std::optional<Place>& place, fp::CheckSeverity severity,
           const std::string& text)
{
    // A web without a snippet of the kind concerned gets no row.
    if (place)
        report.Add(place->pageUrl, place->start, place->length, severity, text);
}

} // namespace

void AddStoreRows(const std::shared_ptr<fp::Web>& web, fp::Report& report)
{
    const std::string section = web->Url();
    const StoreCodeReader reader(StoreBase());
    const WebListing listing = ListWeb(*web);
    ItemCodes item;
    readItemCodes(section, item);
    // facts points into item and listing, which therefore have to outlive it. A failed read passes
    // null instead of the empty set, which would report every product code as unknown.
    const StoreWeb facts{store::ReadMerchantId(section, store::MerchantIdReading::Trimmed),
                         item.notRead.empty() ? &item.set : nullptr, &listing.files};

    std::optional<Place> firstSnippet;
    std::optional<Place> firstAddToCart;
    for (const auto& page : listing.pages) {
        const auto code = reader.read(page.file->ReadBytes());
        const std::string url = page.file->Url();
        for (const auto& snippet : code.snippets) {
            const Place place{url, snippet.begin, snippet.end - snippet.begin};
            // Set once, so these keep the first place in listing order, across all pages.
            if (!firstSnippet)
                firstSnippet = place;
            if (!firstAddToCart && snippet.kind == SnippetKind::AddToCart)
                firstAddToCart = place;
        }
        for (const auto& row : StoreRowsOf(code, page.path, facts))
            report.Add(url, row.start, row.length, row.severity, row.text, fixOf(row, page, section));
    }
    // Only after the loop is it known where the first snippet stands.
    if (facts.merchantId.empty())
        addAt(report, firstSnippet, fp::CheckSeverity::Warning, kNoMerchantId);
    if (!item.notRead.empty())
        addAt(report, firstAddToCart, item.severity, item.notRead);
}

} // namespace tolvari
