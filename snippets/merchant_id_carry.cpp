/*
 * Replaces one merchant ID with another in the snippets of the open web, or of a single page, and
 * tells the user how it went. Both entry points build a MerchantIdRewrite, count the uses and pass
 * the pages with their counts to rewriteAndTell, which has RewritePages make the change. The page
 * open in the editor goes along at each step, because its change is left unsaved there and
 * reported apart from the saved pages.
 */
#include "snippets/merchant_id_carry.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/messages.h"
#include "addin_runtime/store_service.h"
#include "platform/services.h"
#include "snippets/web_snippets.h"

namespace tolvari {

namespace {

constexpr const char* kNotChanged = "The merchant ID could not be changed in these pages:";
constexpr const char* kNotLooked = "The merchant ID was not changed in the web's pages:";
constexpr const char* kChangedIn = "The merchant ID was changed in ";
constexpr const char* kEditedNotSaved = " is changed in the editor and not saved yet.";

// "1 snippet", "2 snippets".
std::string counted(std::size_t count, const std::string& noun)
{
    // The plural just adds an s, so the noun must allow that; 0 gives "0 snippets".
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::size_t snippetCount(const std::vector<PageUse>& uses)
{
    std::size_t snippets = 0;
    for (const auto& use : uses)
        snippets += use.snippets;
    return snippets;
}

std::string carryQuestion(std::size_t snippets, std::size_t pages, const std::string& oldId,
                          const std::string& newId)
{
    // Verb and pronoun follow the number of snippets, not of pages: 3 snippets in 1 page read "3
    // snippets in 1 page still use" and "Change them".
    const bool one = snippets == 1;
    return counted(snippets, "snippet") + " in " + counted(pages, "page") + (one ? " still uses" : " still use") +
           " the merchant ID " + oldId + ". Change " + (one ? "it" : "them") + " to " + newId + "?";
}

// What the carry did, for the status bar: how much was changed, which pages are saved and
// which one waits in the editor. Empty when nothing was changed.
std::string carriedStatus(const RewriteOutcome& outcome)
{
    // This is a copy, so the edited page can join the totals while outcome.written still counts
    // the saved pages alone.
    auto changed = outcome.written;
    if (outcome.edited)
        changed.push_back(*outcome.edited);
    if (changed.empty())
        return {};
    // With 2 saved pages holding 3 snippets and 1 more snippet in the edited page, the text begins
    // "4 snippets in 3 pages" and goes on with "2 pages are saved, and" before the path of the
    // edited page.
    std::string text =
        kChangedIn + counted(snippetCount(changed), "snippet") + " in " + counted(changed.size(), "page");
    const std::size_t written = outcome.written.size();
    if (!outcome.edited)
        return text + (written == 1 ? "; the page is saved." : "; the pages are saved.");
    if (written > 0)
        text += "; " + counted(written, "page") + (written == 1 ? " is saved, and " : " are saved, and ");
    else
        text += "; ";
    return text + outcome.edited->page.path + kEditedNotSaved;
}

std::shared_ptr<fp::HtmlDocument> openPageOrNone(const fp::Application& app)
{
    try {
        return app.ActiveDocument();
    } catch (const fp::HostError&) {
        return nullptr; // the host's answer when no page is open
    }
}

std::string failureList(const std::vector<PageFailure>& failures)
{
    std::string text = kNotChanged;
    for (const auto& failure : failures)
        text += "\r\n" + failure.path + ": " + failure.reason;
    return text;
}

// Rewrites the pages, then tells in the status bar what was changed and in a message which
// pages could not be.
void rewriteAndTell(const std::vector<PageUse>& uses, fp::HtmlDocument* openPage, const MerchantIdRewrite& rewrite)
{
    const auto outcome = RewritePages(uses, openPage, rewrite);
    // A partly failed run gives both a status text and a message; when nothing was changed, the
    // status bar keeps its text.
    if (const auto status = carriedStatus(outcome); !status.empty())
        hostApplication()->setStatusBar(status);
    if (!outcome.failures.empty())
        ShowStop(failureList(outcome.failures), kAppTitle);
}

} // namespace

void CarryMerchantId(const std::string& oldId, const std::string& newId)
{
    const auto web = OpenWeb();
    // This pointer keeps the document alive for the whole function, as the calls below get a raw
    // pointer, which is null when no page is open.
    const auto openPage = openPageOrNone(*hostApplication());
    const MerchantIdRewrite rewrite(StoreBase(), oldId, newId);
    std::vector<PageUse> uses;
    try {
        uses = FindMerchantIdUse(*web, openPage.get(), rewrite);
    } catch (const fp::HostError& e) {
        // Nothing has been changed yet, so a failed search can simply end here.
        ShowStop(std::string(kNotLooked) + "\r\n" + e.what(), kAppTitle);
        return;
    }
    if (uses.empty())
        return;
    const auto answer = fp::MsgBox(carryQuestion(snippetCount(uses), uses.size(), oldId, newId),
                                   fp::MsgButtons::YesNo, fp::MsgIcon::Question, kAppTitle);
    if (answer != fp::MsgAnswer::Yes)
        return;
    rewriteAndTell(uses, openPage.get(), rewrite);
}

void CarryMerchantIdInPage(const WebPage& page, const std::string& oldId, const std::string& newId)
{
    const auto openPage = openPageOrNone(*hostApplication());
    const MerchantIdRewrite rewrite(StoreBase(), oldId, newId);
    // A count of zero is false, so a page without the old ID is not rewritten and nothing is
    // reported.
    if (const auto snippets = CountMerchantIdUse(page, openPage.get(), rewrite))
        rewriteAndTell({{page, snippets}}, openPage.get(), rewrite);
}

} // namespace tolvari
