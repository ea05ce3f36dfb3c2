#pragma once
// The automation mode's requests, by domain: each domain's unit gives its table of requests
// (the `cmd` and its handler), written next to the handlers.
#include <nlohmann/json.hpp>

#include "host/preview/page_preview.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fphost {

class AddinLoader;
class MainWindow;
class PageEditor;
enum class PageView;

inline constexpr const char* kPageKeptOpen = "The open page was kept open, so nothing was changed.";
inline constexpr const char* kPreviewSilent = "The preview did not finish loading the page or answering in time.";

// What a handler may reach of the running host and of the request's life.
struct RequestContext {
    MainWindow& window;
    // nullptr when the add-ins could not be read.
    AddinLoader* addins;
    // Ends the host once the reply is written.
    std::function<void()> quit;
    // A request that asks the preview sets its answer here; the reply is made from it once given.
    std::shared_ptr<const PagePreview::Answer> answer;

    // Raise fp::HostError when the thing is not there.
    AddinLoader& loader() const;
    PageEditor& openPage() const;
};

// The views by the names requests give them: "normal", "design", "split", "preview".
const char* viewName(PageView view);
PageView viewNamed(const std::string& name);

using Handler = nlohmann::json (*)(RequestContext&, const nlohmann::json& request);
using RequestTable = std::vector<std::pair<const char*, Handler>>;

const RequestTable& hostRequests();
const RequestTable& webRequests();
const RequestTable& pageRequests();
const RequestTable& previewRequests();
const RequestTable& designRequests();
const RequestTable& windowRequests();
const RequestTable& addinRequests();
const RequestTable& barRequests();
const RequestTable& formRequests();
const RequestTable& dialogRequests();
const RequestTable& settingRequests();
const RequestTable& checkRequests();
const RequestTable& publishRequests();

// Runs one request line; gives the reply (without the events).
nlohmann::json runRequest(RequestContext& context, const std::string& line);

} // namespace fphost
