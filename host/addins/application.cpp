/*
 * Links add-ins with the host: requests for the page or the status bar go to functions the host
 * has set, and event handlers are stored in signals that the host raises later. Without a status
 * sink the text is dropped, while a missing page is an error.
 */
#include "host/addins/application.h"

#include "host/webs/page_store.h"
#include "platform/errors.h"

namespace fphost {

HostApplication::HostApplication(std::string version, std::shared_ptr<HostCommandBars> bars)
    : version_(std::move(version)), bars_(std::move(bars))
{
}

std::shared_ptr<fp::HtmlDocument> HostApplication::ActiveDocument() const
{
    auto document = documentSource_ ? documentSource_() : nullptr;
    if (!document)
        throw fp::HostError(kNoPageOpen);
    return document;
}

void HostApplication::setStatusBar(const std::string& text)
{
    if (statusSink_)
        statusSink_(text);
}

fp::Connection HostApplication::connectOnWebNew(std::function<void(std::shared_ptr<fp::Web>)> handler)
{
    return webNew_.connect(std::move(handler));
}

fp::Connection HostApplication::connectOnWebCheck(
    std::function<void(std::shared_ptr<fp::Web>, std::shared_ptr<fp::Report>)> handler)
{
    // The name is copied now, while the add-in is being called, because the host clears it
    // afterwards. When the event is raised, the copy picks the report for this sink's rows; a sink
    // connected outside such a call has an empty name.
    return webCheck_.connect([handler = std::move(handler), source = callingAddin_](
                                 std::shared_ptr<fp::Web> web, const ReportFor& reportFor) {
        const auto report = reportFor(source);
        try {
            handler(web, report);
        } catch (const std::exception& e) {
            // One add-in's failure leaves the others' rows and the host's; the report tells it.
            report->Add(web->Url(), 0, 0, fp::CheckSeverity::Error, kAddinCheckFailed + std::string(e.what()));
        }
    });
}

fp::Connection HostApplication::connectOnBeforeWebPublish(std::function<void(std::shared_ptr<fp::Web>, bool&)> handler)
{
    return beforePublish_.connect(std::move(handler));
}

fp::Connection HostApplication::connectOnAfterWebPublish(std::function<void(std::shared_ptr<fp::Web>, bool)> handler)
{
    return afterPublish_.connect(std::move(handler));
}

} // namespace fphost
