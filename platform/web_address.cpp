/*
 * Works out where an address written in a page leads, using text alone and no file access. The
 * address is trimmed, cut at its query or fragment and sorted out if it names another site; what
 * is left is joined to the page's folder or the root and walked part by part on a stack. That
 * order matters, since each step relies on what the one before has removed.
 */
#include "platform/web_address.h"

#include <cctype>
#include <vector>

namespace fp {

namespace {

// "x:" before any "/", "?" or "#" is a scheme (RFC 3986: a letter, then letters, digits, + - .).
bool hasScheme(std::string_view address)
{
    // In "pics/a:b.gif" the colon comes after a "/", which the loop below refuses, so the address
    // stays relative.
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Gives -1 for a character that is not a hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// A "%" not followed by two hex digits stays as it is, as browsers leave it.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Decoded characters are not looked at again: "%2541" becomes "%41", not "A".
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A page in the root folder has no slash and gives an empty folder.
std::string_view folderOf(std::string_view pagePath)
{
    const auto slash = pagePath.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : pagePath.substr(0, slash);
}

} // namespace

WebTarget resolveWebAddress(std::string_view pagePath, std::string_view given)
{
    std::string_view address = trimmed(given);
    // Cut before the scheme test, so a colon inside a query is not taken for a scheme, and before
    // decoding, so an escaped "%23" stays part of the name.
    address = address.substr(0, address.find_first_of("?#"));
    if (hasScheme(address) || address.rfind("//", 0) == 0)
        return {};
    if (address.empty())
        return {WebTarget::Kind::Here, {}, false};
    const bool rootRelative = address.front() == '/';
    // For a page in the root this starts with "/"; the empty part before it is dropped in the
    // loop.
    const std::string joined = rootRelative ? std::string(address) : std::string(folderOf(pagePath)) + "/" + std::string(address);
    std::vector<std::string> parts;
    std::size_t at = 0;
    // `<=` lets the loop end cleanly after the last part; with no further slash, min turns npos
    // into the end of the text.
    while (at <= joined.size()) {
        const auto slash = std::min(joined.find('/', at), joined.size());
        // Decoded before the comparison, so "%2e%2e" climbs just as ".." does.
        const std::string part = percentDecoded(std::string_view(joined).substr(at, slash - at));
        if (part == "..") {
            // Climbing past the root ends the walk at once, even if later parts would lead back
            // down.
            if (parts.empty())
                return {WebTarget::Kind::AboveRoot, {}, false};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    // Judged on the address as written, because the walk drops the trailing slash and the dots
    // that show a folder is meant.
    WebTarget target{WebTarget::Kind::InWeb, {}, address.back() == '/' || address.ends_with("/.") ||
                                                     address.ends_with("/..") || address == "." || address == ".."};
    for (const auto& part : parts)
        target.path += (target.path.empty() ? "" : "/") + part;
    return target;
}

} // namespace fp
