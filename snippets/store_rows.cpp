/*
 * Scans a page's raw bytes for store snippets and for other addresses of the store's scripts, then
 * turns what is wrong with them into rows. StoreCodeReader::read picks the reader that matches the
 * page's encoding, brings the snippet values to UTF-8 and gathers the damaged ranges; StoreRowsOf
 * then holds that result against the web's facts and sorts the rows. Offsets stay those of the raw
 * bytes throughout, because only the values are converted.
 */
#include "snippets/store_rows.h"

#include "platform/ansi.h"
#include "platform/web_address.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tolvari {

namespace {

constexpr const char* kPictureRole = "picture";
constexpr const char* kRollOverRole = "roll-over picture";
constexpr const char* kOnClickRole = "on-click picture";
constexpr const char* kDamagedSnippet =
    "This text addresses the store service but is not a snippet its dialog can read: it was edited "
    "by hand or is damaged, so its dialog cannot fill it in again.";
// How far back from the store's address the tag that holds it is looked for.
constexpr std::size_t kTagReach = 4 * 1024;
constexpr std::size_t kMaxDamagedBytes = 64 * 1024;

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string otherMerchantId(const std::string& snippetId, const std::string& webId)
{
    return "The snippet carries the merchant ID " + quoted(snippetId) + ", not the web's merchant ID " +
           quoted(webId) + ".";
}

std::string unknownProduct(const std::string& code)
{
    return "The product code " + quoted(code) + " is not in the web's item file.";
}

std::string missingPicture(const char* role, const std::string& address)
{
    return std::string("The ") + role + " " + quoted(address) + " of the snippet is not in the web.";
}

// Converts in place through pointers to the string members. A string left off this list would keep
// its Windows-1252 bytes and reach comparisons and row texts that expect UTF-8.
void valuesToUtf8(SnippetValues& values)
{
    std::string* fields[] = {&values.merchantId,      &values.productCode,     &values.text,
                             &values.images.image,    &values.images.rollOver, &values.images.onClick,
                             &values.imageName,       &values.box.fieldName,   &values.box.defaultValue,
                             &values.box.size,        &values.query.field,     &values.query.value,
                             &values.query.sortBy,    &values.query.limit};
    for (std::string* field : fields)
        *field = fp::ansiToUtf8(*field);
}

bool isAscii(std::string_view text)
{
    // The cast matters where char is signed: there byte 0xDC would be negative and pass as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool startsWithoutCase(std::string_view text, std::string_view prefix)
{
    // The size test has to come first, since std::equal reads as many characters from text as
    // prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The element name of the tag that opens at `start`, lower case; empty when none opens there.
std::string tagNameAt(std::string_view page, std::size_t start)
{
    std::string name;
    // Only letters are taken, so a closing tag or a comment gives an empty name, and "<h1" gives
    // "h".
    for (std::size_t at = start + 1; at < page.size() && std::isalpha(static_cast<unsigned char>(page[at])); ++at)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(page[at])));
    return name;
}

// Where the tag that holds the address at `at` opens, when the address stands inside one.
std::optional<std::size_t> openingTagOf(std::string_view page, std::size_t at)
{
    // Compared before subtracting because offsets are unsigned: for an address at 100 the
    // difference would wrap round instead of stopping at 0.
    const std::size_t from = at > kTagReach ? at - kTagReach : 0;
    const auto lastOpen = page.substr(from, at - from).rfind('<');
    if (lastOpen == std::string_view::npos)
        return std::nullopt;
    const std::size_t open = from + lastOpen;
    // A '>' between the last '<' and the address means that tag closed before it: in "<p>address"
    // the address is plain text, in "<a href=address" it is inside the tag.
    if (page.substr(open, at - open).find('>') != std::string_view::npos || tagNameAt(page, open).empty())
        return std::nullopt;
    return open;
}

// The end of the element named `name` whose content follows `from`: after its closing tag.
std::optional<std::size_t> elementEnd(std::string_view page, const std::string& name, std::size_t from,
                                      std::size_t limit)
{
    const std::string closing = "</" + name;
    // limit is at most the page's size, so this bound also keeps the character after the name,
    // read below, within the page.
    for (auto at = page.find("</", from); at != std::string_view::npos && at + closing.size() < limit;
         at = page.find("</", at + 2)) {
        // The letter test keeps the name "a" from matching "</address>".
        if (!startsWithoutCase(page.substr(at), closing) ||
            std::isalpha(static_cast<unsigned char>(page[at + closing.size()])))
            continue;
        const auto close = page.find('>', at);
        if (close != std::string_view::npos && close < limit)
            return close + 1;
    }
    return std::nullopt;
}

// The text around one address of the store's scripts: the element whose tag holds it, up to
// its closing tag, never reaching into the snippet that follows at `limit`; the address alone
// when it stands in no tag.
PageStoreCode::Range damagedAround(std::string_view page, std::size_t at, std::size_t addressEnd, std::size_t limit)
{
    // The cap bounds the search for a closing tag, so an element that is never closed cannot claim
    // the rest of a large page.
    limit = std::min(limit, at + kMaxDamagedBytes);
    const auto open = openingTagOf(page, at);
    if (!open)
        return {at, addressEnd};
    // The whole element is preferred. Without a closing tag before limit, as with an img, the
    // range ends after the tag's own '>', and failing that after the address.
    if (const auto end = elementEnd(page, tagNameAt(page, *open), addressEnd, limit))
        return {*open, *end};
    const auto tagEnd = page.find('>', addressEnd);
    return {*open, tagEnd != std::string_view::npos && tagEnd < limit ? tagEnd + 1 : addressEnd};
}

std::vector<PageStoreCode::Range> damagedTexts(std::string_view page, const std::string& scripts,
                                               const std::vector<FoundSnippet>& snippets)
{
    std::vector<PageStoreCode::Range> damaged;
    // This cursor only moves forward beside the scan, so the snippets must come in page order.
    auto next = snippets.begin();
    std::size_t from = 0;
    while (from < page.size()) {
        const void* hit = memmem(page.data() + from, page.size() - from, scripts.data(), scripts.size());
        if (!hit)
            break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - page.data());
        while (next != snippets.end() && next->end <= at)
            ++next;
        // The address belongs to a readable snippet, so the scan goes on after that snippet. Its
        // other script addresses are passed over as well.
        if (next != snippets.end() && next->begin <= at) {
            from = next->end;
            continue;
        }
        const std::size_t limit = next != snippets.end() ? next->begin : page.size();
        damaged.push_back(damagedAround(page, at, at + scripts.size(), limit));
        // Going on from the range's end gives one range for an element that holds several script
        // addresses. It also guarantees progress, as the end is never before the end of the
        // address.
        from = damaged.back().end;
    }
    return damaged;
}

// The snippet's pictures with what each is to the snippet.
std::vector<std::pair<const char*, const std::string*>> picturesOf(const SnippetValues& values)
{
    // The returned pointers refer into values, which must outlive the list. A text snippet has no
    // pictures to check.
    if (!values.imageForm)
        return {};
    // The main picture is listed even when its address is empty; the other two are optional and
    // count only when set.
    std::vector<std::pair<const char*, const std::string*>> pictures{{kPictureRole, &values.images.image}};
    if (!values.images.rollOver.empty())
        pictures.emplace_back(kRollOverRole, &values.images.rollOver);
    if (!values.images.onClick.empty())
        pictures.emplace_back(kOnClickRole, &values.images.onClick);
    return pictures;
}

bool inItemFile(const std::unordered_set<std::string_view>& codes, const std::string& code)
{
    // ASCII codes have the same bytes in both encodings and need no conversion.
    if (isAscii(code))
        return codes.contains(code);
    // The page's code is UTF-8 and the set holds Windows-1252, so C3 9C 31 is looked up as DC 31.
    // A code that does not fit Windows-1252 cannot be in the set.
    return fp::fitsAnsi(code) && codes.contains(fp::utf8ToAnsi(code));
}

// Whether the picture the page names is there: an address of another place is not the web's to
// judge; one that climbs above the root or names no file (a folder, the page itself) is missing.
bool inWeb(const std::unordered_set<std::string>& files, const std::string& pagePath, const std::string& address)
{
    // The address is resolved from the page's own folder: on shop/pictures.htm, "images/over.gif"
    // means shop/images/over.gif, and "../images/cart.gif" means images/cart.gif.
    const auto target = fp::resolveWebAddress(pagePath, address);
    using Kind = fp::WebTarget::Kind;
    return target.kind == Kind::Outside || (target.kind == Kind::InWeb && files.contains(target.path));
}

} // namespace

StoreCodeReader::StoreCodeReader(const std::string& base)
    : utf8_{SnippetReader(base), base + std::string(kStoreScriptFolder)}
{
    // A second reader is worth having only when the base has other bytes in Windows-1252. For an
    // ASCII base both forms are equal, and a base that does not fit has no such form.
    if (!isAscii(base) && fp::fitsAnsi(base)) {
        const auto ansiBase = fp::utf8ToAnsi(base);
        ansi_.emplace(Encoded{SnippetReader(ansiBase), ansiBase + std::string(kStoreScriptFolder)});
    }
}

PageStoreCode StoreCodeReader::read(std::string_view bytes) const
{
    const bool utf8 = fp::isValidUtf8(bytes);
    // Without a second reader, the UTF-8 one serves Windows-1252 pages too.
    const Encoded& encoded = utf8 || !ansi_ ? utf8_ : *ansi_;
    PageStoreCode code;
    code.snippets = encoded.reader.find(bytes);
    if (!utf8)
        for (auto& snippet : code.snippets)
            valuesToUtf8(snippet.values);
    code.damaged = damagedTexts(bytes, encoded.scripts, code.snippets);
    return code;
}

std::vector<StoreRow> StoreRowsOf(const PageStoreCode& code, const std::string& pagePath, const StoreWeb& web)
{
    std::vector<StoreRow> rows;
    for (const auto& snippet : code.snippets) {
        // Every row of a snippet covers the whole snippet and carries its merchant ID, which the
        // fix later needs as the old ID to replace. One snippet can give several rows.
        const auto add = [&](StoreProblem problem, std::string text) {
            rows.push_back({snippet.begin, snippet.end - snippet.begin, problem, fp::CheckSeverity::Error,
                            std::move(text), snippet.values.merchantId});
        };
        const auto& values = snippet.values;
        // An empty ID in web, like a null set in the checks below, turns the check off rather than
        // failing each snippet.
        if (!web.merchantId.empty() && values.merchantId != web.merchantId)
            add(StoreProblem::OtherMerchantId, otherMerchantId(values.merchantId, web.merchantId));
        if (snippet.kind == SnippetKind::AddToCart && web.productCodes &&
            !inItemFile(*web.productCodes, values.productCode))
            add(StoreProblem::UnknownProduct, unknownProduct(values.productCode));
        if (web.files)
            for (const auto& [role, picture] : picturesOf(values))
                if (!inWeb(*web.files, pagePath, *picture))
                    add(StoreProblem::MissingPicture, missingPicture(role, *picture));
    }
    for (const auto& range : code.damaged)
        rows.push_back({range.begin, range.end - range.begin, StoreProblem::Damaged, fp::CheckSeverity::Warning,
                        kDamagedSnippet, {}});
    // Damaged ranges were added after all the snippets, so the sort puts them in their place on
    // the page. Being stable, it keeps the rows of one snippet in the order merchant ID, product,
    // pictures.
    std::stable_sort(rows.begin(), rows.end(), [](const StoreRow& a, const StoreRow& b) { return a.start < b.start; });
    return rows;
}

} // namespace tolvari
