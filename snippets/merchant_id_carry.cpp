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

std::string carryQuestion(std::size_t snippets, std::size_t pages, const std::string& oldId,
                          const std::string& newId)
{
    return std::to_string(snippets) + " snippets in " + std::to_string(pages) +
           " pages still use the merchant ID " + oldId + ". Change them to " + newId + "?";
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

} // namespace

void CarryMerchantId(const std::string& oldId, const std::string& newId)
{
    const auto web = OpenWeb();
    const auto openPage = openPageOrNone(*hostApplication());
    const MerchantIdRewrite rewrite(StoreBase(), oldId, newId);
    std::vector<PageUse> uses;
    try {
        uses = FindMerchantIdUse(*web, openPage.get(), rewrite);
    } catch (const fp::HostError& e) {
        ShowStop(std::string(kNotLooked) + "\r\n" + e.what(), kAppTitle);
        return;
    }
    if (uses.empty())
        return;
    std::size_t snippets = 0;
    for (const auto& use : uses)
        snippets += use.snippets;
    const auto answer = fp::MsgBox(carryQuestion(snippets, uses.size(), oldId, newId), fp::MsgButtons::YesNo,
                                   fp::MsgIcon::Question, kAppTitle);
    if (answer != fp::MsgAnswer::Yes)
        return;
    const auto failures = RewritePages(uses, openPage.get(), rewrite);
    if (!failures.empty())
        ShowStop(failureList(failures), kAppTitle);
}

} // namespace tolvari
