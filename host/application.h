#pragma once
// The application object handed to add-ins: the active web, the active page, the command
// bars, the version text and the new-web event.
#include "host/command_bars.h"
#include "platform/objectmodel.h"

#include <functional>
#include <memory>
#include <string>

namespace fphost {

inline constexpr const char* kDefaultVersion = "6.0";

class HostApplication final : public fp::Application {
public:
    using DocumentSource = std::function<std::shared_ptr<fp::HtmlDocument>()>;

    HostApplication(std::string version, std::shared_ptr<HostCommandBars> bars);

    std::shared_ptr<fp::Web> ActiveWeb() const override { return activeWeb_; }
    std::shared_ptr<fp::HtmlDocument> ActiveDocument() const override;
    std::shared_ptr<fp::CommandBars> CommandBars() const override { return bars_; }
    std::string Version() const override { return version_; }
    fp::Connection connectOnWebNew(std::function<void(std::shared_ptr<fp::Web>)> handler) override;

    void setActiveWeb(std::shared_ptr<fp::Web> web) { activeWeb_ = std::move(web); }
    // Where ActiveDocument comes from (the page editor).
    void setDocumentSource(DocumentSource source) { documentSource_ = std::move(source); }
    void raiseWebNew(const std::shared_ptr<fp::Web>& web) { webNew_.raise(web); }
    const std::shared_ptr<HostCommandBars>& bars() const { return bars_; }

private:
    std::string version_;
    std::shared_ptr<HostCommandBars> bars_;
    std::shared_ptr<fp::Web> activeWeb_;
    DocumentSource documentSource_;
    fp::Signal<std::shared_ptr<fp::Web>> webNew_;
};

} // namespace fphost
