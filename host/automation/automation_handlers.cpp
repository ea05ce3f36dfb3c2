/*
 * Turns one request line into one reply. The tables of all domains are merged into a single map,
 * the line is parsed, and its cmd picks the handler, which gets the context and the parsed
 * request. Handlers report trouble by throwing, and runRequest turns it into a reply with ok
 * false.
 */
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/window/main_window.h"
#include "platform/errors.h"

#include <map>

namespace fphost {

namespace {

using nlohmann::json;

constexpr const char* kNoAddins = "The add-ins could not be read from the registry.";

const std::map<std::string, Handler>& requests()
{
    // Built once, on first use. The insert keeps an existing key, so for a cmd found in two tables
    // the earlier table wins.
    static const std::map<std::string, Handler> all = [] {
        std::map<std::string, Handler> merged;
        for (auto* table : {&hostRequests(), &webRequests(), &pageRequests(), &previewRequests(), &designRequests(),
                            &windowRequests(), &addinRequests(), &barRequests(), &formRequests(), &dialogRequests(),
                            &settingRequests(), &checkRequests(), &publishRequests()})
            merged.insert(table->begin(), table->end());
        return merged;
    }();
    return all;
}

} // namespace

AddinLoader& RequestContext::loader() const
{
    if (!addins)
        throw fp::HostError(kNoAddins);
    return *addins;
}

PageEditor& RequestContext::openPage() const
{
    auto& page = window.page();
    if (!page.page().isOpen())
        throw fp::HostError(kNoPageOpen);
    return page;
}

json runRequest(RequestContext& context, const std::string& line)
{
    auto parsed = parseRequest(line);
    // A line that cannot be parsed is answered before any handler runs.
    if (auto* refused = std::get_if<RequestError>(&parsed))
        return {{"ok", false}, {"error", refused->message}};
    const auto& [cmd, request] = std::get<Request>(parsed);
    auto found = requests().find(cmd);
    if (found == requests().end())
        return {{"ok", false}, {"error", "Unknown cmd \"" + cmd + "\"."}};
    try {
        json reply = found->second(context, request);
        // Set after the handler, so it needs to return an object; an "ok" of its own would be
        // overwritten.
        reply["ok"] = true;
        return reply;
    } catch (const json::exception& e) {
        // This catch has to come first, because json exceptions derive from std::exception and the
        // general one would take them.
        return {{"ok", false}, {"error", std::string("A bad argument: ") + e.what()}};
    } catch (const std::exception& e) {
        return {{"ok", false}, {"error", e.what()}};
    }
}

} // namespace fphost
