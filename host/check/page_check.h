#pragma once
// What the host finds wrong in one page: addresses of files the web lacks, text that is
// neither UTF-8 nor Windows-1252, markup that swallows the rest of the page.
#include "platform/web_address.h"
#include "platform/objectmodel.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fphost {

inline constexpr const char* kLinkMissing = "The link leads to a page that is not in the web: ";
inline constexpr const char* kFormMissing = "The form sends to a page that is not in the web: ";
inline constexpr const char* kPictureMissing = "The picture is not in the web: ";
inline constexpr const char* kStyleSheetMissing = "The style sheet is not in the web: ";
inline constexpr const char* kScriptMissing = "The script is not in the web: ";
inline constexpr const char* kAboveRoot = "The address leads out of the web's root folder: ";
inline constexpr const char* kNotText = "The page is neither UTF-8 nor Windows-1252 text: it holds the byte ";
inline constexpr const char* kOpenComment = "The comment is not closed: it hides the rest of the page.";
inline constexpr const char* kOpenElementStart = "The <";
inline constexpr const char* kOpenElementEnd = "> element is not closed: it swallows the rest of the page.";

// One thing wrong: the bytes [start, start + length) of the page.
struct PageFinding {
    std::size_t start = 0;
    std::size_t length = 0;
    fp::CheckSeverity severity = fp::CheckSeverity::Error;
    std::string text;
};

// An address the page names for the web to hold: the bytes of its value, what is said when the
// web lacks it, the address as written and where it leads (in the web, or above its root).
struct PageAddress {
    std::size_t start = 0;
    std::size_t length = 0;
    const char* missing = nullptr;
    std::string written;
    fp::WebTarget target;
};

// What the parser finds in a page, before the web is asked for the files it names: it depends
// on the page's path and bytes alone.
struct PageScan {
    std::vector<PageFinding> findings;
    std::vector<PageAddress> addresses;
};

// Whether the web holds a file or a folder at `path` below its root (a folder only, when
// `folder`).
using WebHolds = std::function<bool(const std::string& path, bool folder)>;

PageScan scanPage(std::string_view pagePath, std::string_view bytes);
// The scan's findings and its addresses the web does not hold, in the order of the page.
std::vector<PageFinding> judgePage(const PageScan& scan, const WebHolds& holds);
// The findings of the page at `pagePath` below the web's root, in the order of the page.
std::vector<PageFinding> checkPage(std::string_view pagePath, std::string_view bytes, const WebHolds& holds);

} // namespace fphost
