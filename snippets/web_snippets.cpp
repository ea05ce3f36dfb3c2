/*
 * Walks a web's folders to list its pages, and counts or replaces a merchant ID in them through a
 * MerchantIdRewrite. Each operation first decides whether a page is the one open in the editor:
 * that one is handled through its document text, the others through their file's bytes.
 * FindMerchantIdUse yields the list that RewritePages takes.
 */
#include "snippets/web_snippets.h"

#include "platform/errors.h"

#include <algorithm>
#include <cctype>

namespace tolvari {

namespace {

constexpr const char* kPageEndings[] = {".htm", ".html"};

bool isPageName(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(kPageEndings), std::end(kPageEndings), [&](const char* ending) {
        const std::string_view end(ending);
        // The strict size test leaves out a file named just ".htm". "INDEX.HTM" counts, as the
        // name was lowered above.
        return lower.size() > end.size() && lower.ends_with(end);
    });
}

// Raises fp::HostError when the walk's bound cut a listing: a change carried into part of the
// web would leave the rest on the old value unseen.
// The files are gathered only when `files` is given.
void collectPages(const fp::WebFolder& folder, const std::string& relative, std::vector<WebPage>& pages,
                  std::unordered_set<std::string>* files)
{
    const auto below = [&](const std::string& name) { return relative.empty() ? name : relative + "/" + name; };
    auto contents = folder.Contents();
    // Checked before going deeper or adding anything from this folder, so a cut listing ends the
    // whole walk.
    if (contents.cut)
        throw fp::HostError(fp::kWebTooLarge);
    for (const auto& sub : contents.folders)
        collectPages(*sub, below(sub->Name()), pages, files);
    for (auto& file : contents.files) {
        // The name is copied out first because the file itself is moved into pages below.
        const std::string name = file->Name();
        if (files)
            files->insert(below(name));
        if (isPageName(name))
            pages.push_back({below(name), std::move(file)});
    }
}

bool isOpenPage(const WebPage& page, const fp::HtmlDocument* openPage)
{
    // Pages are matched by URL, so both sides must spell it identically.
    return openPage && openPage->url() == page.file->Url();
}

void rewriteOpenPage(fp::HtmlDocument& openPage, const MerchantIdRewrite& rewrite)
{
    const auto whole = openPage.createTextRange();
    const auto edits = rewrite.editsInText(whole->htmlText());
    // With nothing to change, the document is not touched at all.
    if (!edits.empty())
        whole->replaceParts(edits);
}

void rewriteFile(const WebPage& page, const MerchantIdRewrite& rewrite)
{
    const std::string bytes = page.file->ReadBytes();
    const std::string changed = rewrite.rewriteFile(bytes);
    // An unchanged page is not written back to its file.
    if (changed != bytes)
        page.file->WriteBytes(changed);
}

} // namespace

std::vector<WebPage> WebPages(const fp::Web& web)
{
    std::vector<WebPage> pages;
    collectPages(*web.RootFolder(), "", pages, nullptr);
    return pages;
}

WebListing ListWeb(const fp::Web& web)
{
    WebListing listing;
    collectPages(*web.RootFolder(), "", listing.pages, &listing.files);
    return listing;
}

std::size_t CountMerchantIdUse(const WebPage& page, fp::HtmlDocument* openPage, const MerchantIdRewrite& rewrite)
{
    return isOpenPage(page, openPage) ? rewrite.countInText(openPage->createTextRange()->htmlText())
                                      : rewrite.countInFile(page.file->ReadBytes());
}

std::vector<PageUse> FindMerchantIdUse(const fp::Web& web, fp::HtmlDocument* openPage,
                                       const MerchantIdRewrite& rewrite)
{
    std::vector<PageUse> uses;
    for (auto& page : WebPages(web)) {
        // Counted before the page is moved into the result.
        const std::size_t snippets = CountMerchantIdUse(page, openPage, rewrite);
        if (snippets > 0)
            uses.push_back({std::move(page), snippets});
    }
    return uses;
}

RewriteOutcome RewritePages(const std::vector<PageUse>& pages, fp::HtmlDocument* openPage,
                            const MerchantIdRewrite& rewrite)
{
    RewriteOutcome outcome;
    for (const auto& use : pages) {
        // The try block sits inside the loop so that one failing page is recorded with its reason
        // and the next still gets its turn. A page enters edited or written only after its rewrite
        // returned without an exception.
        try {
            if (isOpenPage(use.page, openPage)) {
                rewriteOpenPage(*openPage, rewrite);
                outcome.edited = use;
            } else {
                rewriteFile(use.page, rewrite);
                outcome.written.push_back(use);
            }
        } catch (const std::exception& e) {
            outcome.failures.push_back({use.page.path, e.what()});
        }
    }
    return outcome;
}

} // namespace tolvari
