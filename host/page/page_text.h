#pragma once
// The text of a page at the file boundary, and character offsets in UTF-8 text.
#include "platform/ansi.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fphost {

enum class PageEncoding { Utf8, Windows1252 };

struct DecodedPage {
    std::string text; // UTF-8
    PageEncoding encoding = PageEncoding::Utf8;
};

using fp::isValidUtf8;
// A page that is valid UTF-8 is taken as it is; any other is read as Windows-1252.
DecodedPage decodePage(std::string_view bytes);
// The same, taking the bytes over as the text when they are UTF-8.
DecodedPage decodeOwnedPage(std::string bytes);
// The text of bytes written for a page in `encoding`; nullopt when they are not text in it
// (not UTF-8, or not what the text would be written back as in Windows-1252).
std::optional<std::string> decodePageAs(const std::string& bytes, PageEncoding encoding);
// The bytes to write for the text in the page's encoding; raises fp::EncodingError when a
// Windows-1252 page is given a character that code page cannot hold.
std::string encodePage(const std::string& text, PageEncoding encoding);

// Characters are Unicode code points. The byte offset of character `index` (clamped to the
// end of the text), and the character index of a byte offset.
std::size_t byteOffsetOfChar(std::string_view utf8, std::size_t index);
std::size_t charIndexOfByte(std::string_view utf8, std::size_t offset);
std::size_t charCount(std::string_view utf8);

// Whether a page of this name holds HTML that snippets may be pasted into (.htm, .html,
// server-side pages such as .asp or .php); an item file, a .txt or a picture does not.
bool isHtmlPageName(std::string_view name);
// Whether a file of this name is a text page that Find in Web reads and Replace All may
// rewrite: an HTML page, a style sheet, a script, a text or XML file. Never a picture.
bool isTextPageName(std::string_view name);
// Whether a file of this name is a picture the browser engine shows (.gif, .jpg, .png...).
bool isPictureName(std::string_view name);

} // namespace fphost
