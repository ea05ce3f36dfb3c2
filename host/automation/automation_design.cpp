// The views of the open page, and the Design view as the author's mouse and keys use it.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/preview/design_view.h"
#include "host/window/main_window.h"
#include "host/window/page_editor.h"
#include "platform/errors.h"

#include <array>
#include <utility>

namespace fphost {

namespace {

using nlohmann::json;

constexpr const char* kNotInDesign = "The page is not in the Design or Split view.";
constexpr const char* kNotAKey = "The design view takes the key \"Backspace\", \"Delete\", \"Enter\", \"ArrowLeft\", "
                                 "\"ArrowRight\", \"ArrowUp\", \"ArrowDown\", \"Home\", \"End\", \"PageUp\" or "
                                 "\"PageDown\", not \"";
constexpr const char* kNotAView = "The view is \"normal\", \"design\", \"split\" or \"preview\", not \"";

// Read in both directions, by viewName and viewNamed, so a view added here is known to both. The
// size in the type has to grow with it, and the first entry doubles as viewName's fallback.
constexpr std::array<std::pair<const char*, PageView>, 4> kViews = {{
    {"normal", PageView::Normal},
    {"design", PageView::Design},
    {"split", PageView::Split},
    {"preview", PageView::Preview},
}};

// The design view of the open page, rendered and loaded.
DesignView& shownDesign(const RequestContext& context)
{
    // openPage raises its own error when no page is open, so a null here means an open page that
    // shows no design view.
    auto* design = context.openPage().shownDesign();
    if (!design)
        throw fp::HostError(kNotInDesign);
    // A view still at work is refused rather than waited for, so that no click or key reaches a
    // page that is not ready.
    if (design->busy())
        throw fp::HostError(kPreviewSilent);
    return *design;
}

json viewSet(RequestContext& context, const json& r)
{
    // The open page is fetched before the name is looked up, so with no page open that is the
    // error, even for an unknown view.
    context.openPage().setView(viewNamed(textArgument(r, "view")));
    return json::object();
}

json designClick(RequestContext& context, const json& r)
{
    // Checked before the arguments are looked at, and the same view serves both ways of naming the
    // target.
    auto& design = shownDesign(context);
    // A selector wins: text, occurrence and offset are then not read at all.
    if (r.contains("selector")) {
        // This only starts the click. The answer left in the context is filled in later and the
        // reply is made from it, so the empty object returned here is not the final word.
        context.answer = design.startClickOn(textArgument(r, "selector"));
        return json::object();
    }
    const std::string text = textArgument(r, "text");
    // Left out, these mean the first occurrence and offset 0: a request with only the text "word"
    // calls startClickAtText("word", 1, 0).
    const std::size_t occurrence = r.contains("occurrence") ? offsetArgument(r, "occurrence") : 1;
    const std::size_t offset = r.contains("offset") ? offsetArgument(r, "offset") : 0;
    context.answer = design.startClickAtText(text, occurrence, offset);
    return json::object();
}

json designType(RequestContext& context, const json& r)
{
    shownDesign(context).type(textArgument(r, "text"));
    return json::object();
}

json designKey(RequestContext& context, const json& r)
{
    const std::string key = textArgument(r, "key");
    // pressKey gives false for a key it does not take; the error then lists the accepted names and
    // ends with the one given.
    if (!shownDesign(context).pressKey(key))
        throw fp::HostError(kNotAKey + key + "\".");
    return json::object();
}

json designHold(RequestContext& context, const json& r)
{
    // Answered later through the context, like a click.
    context.answer = shownDesign(context).startHolding(truthArgument(r, "on"));
    return json::object();
}

json designTags(RequestContext& context, const json&)
{
    return {{"tags", shownDesign(context).tags()}};
}

json designTag(RequestContext& context, const json& r)
{
    shownDesign(context).clickTag(offsetArgument(r, "index"));
    return json::object();
}

} // namespace

const char* viewName(PageView view)
{
    for (const auto& [name, named] : kViews)
        if (named == view)
            return name;
    // Reached only for a value missing from the table; the caller gets "normal" rather than a null
    // pointer.
    return kViews.front().first;
}

PageView viewNamed(const std::string& name)
{
    // The match is exact and case-sensitive: "design" is found, "Design" ends in the error below.
    for (const auto& [named, view] : kViews)
        if (name == named)
            return view;
    throw fp::HostError(kNotAView + name + "\".");
}

const RequestTable& designRequests()
{
    static const RequestTable table = {
        {"view.set", viewSet},
        {"design.click", designClick},
        {"design.type", designType},
        {"design.key", designKey},
        {"design.hold", designHold},
        {"design.tags", designTags},
        {"design.tag", designTag},
    };
    return table;
}

} // namespace fphost
