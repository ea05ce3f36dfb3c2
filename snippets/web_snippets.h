#pragma once
// The snippets of a whole web that carry a merchant ID, found and changed through the host's
// object model: every .htm and .html page of every folder, the page open in the editor as the
// editor holds it (unsaved edits included), every other page as its file holds it.
#include "platform/objectmodel.h"
#include "snippets/merchant_id_rewrite.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tolvari {

struct WebPage {
    std::string path; // below the web's root folder, with '/'
    std::shared_ptr<fp::WebFile> file;
};

// Every page of the web in the host's listing order, depth first. Raises fp::HostError
// (fp::kWebTooLarge) when the web is too large to list whole.
std::vector<WebPage> WebPages(const fp::Web& web);

// The pages as WebPages gives them, and every file of the web by its path below the root.
struct WebListing {
    std::vector<WebPage> pages;
    std::unordered_set<std::string> files;
};
WebListing ListWeb(const fp::Web& web);

struct PageUse {
    WebPage page;
    std::size_t snippets = 0;
};

// How many snippets of the page carry the rewrite's old ID: of the open page as the editor
// holds it. `openPage` is the page open in the editor, or nullptr.
std::size_t CountMerchantIdUse(const WebPage& page, fp::HtmlDocument* openPage, const MerchantIdRewrite& rewrite);

// The pages with snippets that carry the rewrite's old ID. `openPage` is the page open in the
// editor, or nullptr.
std::vector<PageUse> FindMerchantIdUse(const fp::Web& web, fp::HtmlDocument* openPage,
                                       const MerchantIdRewrite& rewrite);

struct PageFailure {
    std::string path;
    std::string reason;
};

struct RewriteOutcome {
    std::vector<PageUse> written;  // pages whose files were replaced
    std::optional<PageUse> edited; // the open page, changed in the editor and not saved
    std::vector<PageFailure> failures;
};

// Rewrites each page: the open one in the editor, only its changed parts and as one edit,
// the others by replacing their file. A page that fails is given back; the others are still done.
RewriteOutcome RewritePages(const std::vector<PageUse>& pages, fp::HtmlDocument* openPage,
                            const MerchantIdRewrite& rewrite);

} // namespace tolvari
