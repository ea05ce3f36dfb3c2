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

} // namespace

MerchantIdRewrite::MerchantIdRewrite(const std::string& base, const std::string& oldId, const std::string& newId)
    : utf8_{SnippetReader(base), oldId, newId}
{
    if (auto ansiBase = inAnsi(base))
        ansi_.emplace(Encoded{SnippetReader(std::move(*ansiBase)), inAnsi(oldId), inAnsi(newId)});
}

const MerchantIdRewrite::Encoded& MerchantIdRewrite::encodedFor(std::string_view bytes) const
{
    if (fp::isValidUtf8(bytes) || !ansi_)
        return utf8_;
    return *ansi_;
}

std::size_t MerchantIdRewrite::count(const Encoded& encoded, std::string_view page)
{
    if (!encoded.oldId)
        return 0;
    std::size_t found = 0;
    for (const auto& snippet : encoded.reader.find(page))
        found += snippet.values.merchantId == *encoded.oldId;
    return found;
}

std::string MerchantIdRewrite::rewrite(const Encoded& encoded, std::string_view page)
{
    if (!encoded.oldId)
        return std::string(page);
    std::string result;
    result.reserve(page.size());
    std::size_t copied = 0;
    for (auto& snippet : encoded.reader.find(page)) {
        if (snippet.values.merchantId != *encoded.oldId)
            continue;
        if (!encoded.newId)
            throw fp::EncodingError("The page is kept in Windows-1252, which cannot hold the merchant ID.");
        snippet.values.merchantId = *encoded.newId;
        result.append(page.substr(copied, snippet.begin - copied));
        result += BuildSnippet(snippet.kind, encoded.reader.base(), snippet.values);
        copied = snippet.end;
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

std::string MerchantIdRewrite::rewriteText(std::string_view utf8) const
{
    return rewrite(utf8_, utf8);
}

std::string MerchantIdRewrite::rewriteFile(std::string_view bytes) const
{
    return rewrite(encodedFor(bytes), bytes);
}

} // namespace tolvari
