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
    return webCheck_.connect(std::move(handler));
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
