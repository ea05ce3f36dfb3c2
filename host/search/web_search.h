#pragma once
// Find and Replace All over every text page of a web. A page open in an editor is searched in
// the editor's text; the others in their bytes, read through the web's files (a server web's
// over WebDAV, keeping their entity tags for the write).
#include "host/search/text_search.h"
#include "platform/objectmodel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fphost {

// The text an editor holds of the page at this path below the web's root; nullopt when the
// page is not open.
using OpenPageText = std::function<std::optional<std::string>(const std::string& path)>;

struct PageMatches {
    std::string path; // below the web's root
    std::vector<TextMatch> matches;
};

// Every text page with a match, in the web's listing order (depth first). Raises
// fp::HostError when the web is too large to list whole or a page cannot be read.
std::vector<PageMatches> findInWeb(const fp::Web& web, const TextSearch& search, const OpenPageText& openText);

// A closed page whose bytes Replace All rewrites.
struct PageRewrite {
    std::string path;
    std::shared_ptr<fp::WebFile> file;
    std::string before;
    std::string after;
    std::size_t count = 0;
};

// What Replace All changes, found before anything is: the open pages in their editors, the
// closed ones in their bytes.
struct ReplacePlan {
    std::vector<PageMatches> openPages;
    std::vector<PageRewrite> closedPages;
    std::size_t count = 0;
    // The changed pages' paths, in listing order.
    std::vector<std::string> pages;
};

ReplacePlan planReplaceInWeb(const fp::Web& web, const TextSearch& search, const std::string& with,
                             const OpenPageText& openText);

// Writes each closed page of the plan whole, unless it changed since the plan read it: a page on
// disk is compared right before it is replaced, a server refuses one changed since it was read.
// Every page is tried; raises fp::HostError naming those left as they were.
void rewriteClosedPages(const ReplacePlan& plan);

} // namespace fphost
