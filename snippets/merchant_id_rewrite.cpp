/*
 * Finds the snippets that carry the old merchant ID and rebuilds them with the new one, giving
 * either a list of edits or the whole new page. The base and both IDs are kept in UTF-8 and, where
 * possible, in Windows-1252, because they are compared with the page's own bytes. The file methods
 * choose between the two by looking at the bytes, while the text methods take UTF-8.
 */
#include "snippets/merchant_id_rewrite.h"

#include "platform/ansi.h"
#include "platform/errors.h"

namespace tolvari {

namespace {

std::optional<std::string> inAnsi(const std::string& text)
{
    if (!fp::fitsAnsi(text))
        return std::nullopt;
    return fp::utf8ToAnsi(text);
}

bool isContinuationAt(std::string_view text, std::size_t offset)
{
    return offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80;
}

// The change cut down to the characters that differ between the part and its new text: what
// both begin and end with stays out of it, on whole characters.
fp::TextEdit narrowed(std::string_view page, fp::TextEdit change)
{
    // For example, "id=AB12&x" becoming "id=AB34&x" has a head of 5 and a tail of 2, so only "12"
    // is replaced by "34".
    const auto old = page.substr(change.start, change.end - change.start);
    const std::string_view text = change.text;
    std::size_t head = 0;
    while (head < old.size() && head < text.size() && old[head] == text[head])
        ++head;
    // Two characters can share their first byte, as é (C3 A9) and è (C3 A8) do, so the head steps
    // back to where the character starts. In Windows-1252 text this can only widen the edit.
    while (head > 0 && (isContinuationAt(old, head) || isContinuationAt(text, head)))
        --head;
    std::size_t tail = 0;
    // Taking off the head keeps the two from overlapping: from "AA" to "AAA" the head is 2 and the
    // tail 0, which inserts one "A".
    while (tail < old.size() - head && tail < text.size() - head &&
           old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    // Testing the old text is enough, since the tail bytes are the same in both.
    while (tail > 0 && isContinuationAt(old, old.size() - tail))
        --tail;
    return {change.start + head, change.end - tail, std::string(text.substr(head, text.size() - head - tail))};
}

} // namespace

MerchantIdRewrite::MerchantIdRewrite(const std::string& base, const std::string& oldId, const std::string& newId)
    : utf8_{SnippetReader(base), oldId, newId}
{
    // Without a Windows-1252 base, ansi_ stays empty and encodedFor falls back to UTF-8. An ID
    // that does not fit is left empty on its own.
    if (auto ansiBase = inAnsi(base))
        ansi_.emplace(Encoded{SnippetReader(std::move(*ansiBase)), inAnsi(oldId), inAnsi(newId)});
}

const MerchantIdRewrite::Encoded& MerchantIdRewrite::encodedFor(std::string_view bytes) const
{
    // Pure ASCII is valid UTF-8 too, so it takes this branch.
    if (fp::isValidUtf8(bytes) || !ansi_)
        return utf8_;
    return *ansi_;
}

std::size_t MerchantIdRewrite::count(const Encoded& encoded, std::string_view page)
{
    // An old ID that the encoding cannot hold cannot occur in the page.
    if (!encoded.oldId)
        return 0;
    std::size_t found = 0;
    for (const auto& snippet : encoded.reader.find(page))
        found += snippet.values.merchantId == *encoded.oldId;
    return found;
}

std::vector<fp::TextEdit> MerchantIdRewrite::edits(const Encoded& encoded, std::string_view page)
{
    std::vector<fp::TextEdit> changes;
    if (!encoded.oldId)
        return changes;
    for (auto& snippet : encoded.reader.find(page)) {
        if (snippet.values.merchantId != *encoded.oldId)
            continue;
        // Thrown only once a match is found, so pages without the old ID do not fail.
        if (!encoded.newId)
            throw fp::EncodingError("The page is kept in Windows-1252, which cannot hold the merchant ID.");
        snippet.values.merchantId = *encoded.newId;
        auto change = narrowed(page, {snippet.begin, snippet.end,
                                      BuildSnippet(snippet.kind, encoded.reader.base(), snippet.values)});
        // A snippet rebuilt to the same bytes narrows to nothing and is dropped.
        if (change.start != change.end || !change.text.empty())
            changes.push_back(std::move(change));
    }
    return changes;
}

std::string MerchantIdRewrite::rewrite(const Encoded& encoded, std::string_view page)
{
    std::string result;
    result.reserve(page.size());
    std::size_t copied = 0;
    // Offsets refer to the original page and must ascend without overlapping, as copied only moves
    // forward.
    for (const auto& change : edits(encoded, page)) {
        result.append(page.substr(copied, change.start - copied));
        result += change.text;
        copied = change.end;
    }
    result.append(page.substr(copied));
    return result;
}

std::size_t MerchantIdRewrite::countInText(std::string_view utf8) const
{
    return count(utf8_, utf8);
}

std::size_t MerchantIdRewrite::countInFile(std::string_view bytes) const
{
    return count(encodedFor(bytes), bytes);
}

std::string MerchantIdRewrite::rewriteFile(std::string_view bytes) const
{
    return rewrite(encodedFor(bytes), bytes);
}

std::vector<fp::TextEdit> MerchantIdRewrite::editsInText(std::string_view utf8) const
{
    return edits(utf8_, utf8);
}

} // namespace tolvari
