#pragma once
// The application object handed to add-ins: the active web, the active page, the command
// bars, the version text, and the new-web, web-check and publish events. Each web-check sink is
// known by the add-in that connected it.
#include "host/addins/command_bars.h"
#include "platform/objectmodel.h"

#include <functional>
#include <memory>
#include <string>

namespace fphost {

inline constexpr const char* kAddinCheckFailed = "The add-in failed while checking the web: ";

inline constexpr const char* kDefaultVersion = "6.0";

class HostApplication final : public fp::Application {
public:
    using DocumentSource = std::function<std::shared_ptr<fp::HtmlDocument>()>;
    using StatusSink = std::function<void(const std::string&)>;

    HostApplication(std::string version, std::shared_ptr<HostCommandBars> bars);

    std::shared_ptr<fp::Web> ActiveWeb() const override { return activeWeb_; }
    std::shared_ptr<fp::HtmlDocument> ActiveDocument() const override;
    std::shared_ptr<fp::CommandBars> CommandBars() const override { return bars_; }
    std::string Version() const override { return version_; }
    void setStatusBar(const std::string& text) override;
    fp::Connection connectOnWebNew(std::function<void(std::shared_ptr<fp::Web>)> handler) override;
    fp::Connection connectOnWebCheck(
        std::function<void(std::shared_ptr<fp::Web>, std::shared_ptr<fp::Report>)> handler) override;

    void setActiveWeb(std::shared_ptr<fp::Web> web) { activeWeb_ = std::move(web); }
    // Where ActiveDocument comes from (the page editor).
    void setDocumentSource(DocumentSource source) { documentSource_ = std::move(source); }
    // Where setStatusBar's texts go (the main window's status bar).
    void setStatusSink(StatusSink sink) { statusSink_ = std::move(sink); }
    fp::Connection connectOnBeforeWebPublish(std::function<void(std::shared_ptr<fp::Web>, bool&)> handler) override;
    fp::Connection connectOnAfterWebPublish(std::function<void(std::shared_ptr<fp::Web>, bool)> handler) override;

    void raiseWebNew(const std::shared_ptr<fp::Web>& web) { webNew_.raise(web); }
    // Whether a sink cancelled the publish.
    bool raiseBeforeWebPublish(const std::shared_ptr<fp::Web>& web)
    {
        bool cancel = false;
        beforePublish_.raise(web, cancel);
        return cancel;
    }
    void raiseAfterWebPublish(const std::shared_ptr<fp::Web>& web, bool succeeded) { afterPublish_.raise(web, succeeded); }
    // The report a sink's rows go to, marked with the name of the sink's add-in.
    using ReportFor = std::function<std::shared_ptr<fp::Report>(const std::string& source)>;
    // Each sink adds its rows to the report for its add-in; a sink that fails adds one row saying so.
    void raiseWebCheck(const std::shared_ptr<fp::Web>& web, const ReportFor& reportFor)
    {
        webCheck_.raise(web, reportFor);
    }
    // Drops what holds the add-ins' code (the report's fixes) before they are unloaded.
    void setUnloadSink(std::function<void()> sink) { unloadSink_ = std::move(sink); }
    void addinsUnloading() const
    {
        if (unloadSink_)
            unloadSink_();
    }
    // The add-in the host is calling, whose sinks connect under its name; "" when none.
    void setCallingAddin(std::string name) { callingAddin_ = std::move(name); }
    const std::shared_ptr<HostCommandBars>& bars() const { return bars_; }

private:
    std::string version_;
    std::shared_ptr<HostCommandBars> bars_;
    std::shared_ptr<fp::Web> activeWeb_;
    DocumentSource documentSource_;
    StatusSink statusSink_;
    fp::Signal<std::shared_ptr<fp::Web>> webNew_;
    fp::Signal<std::shared_ptr<fp::Web>, ReportFor> webCheck_;
    std::string callingAddin_;
    std::function<void()> unloadSink_;
    fp::Signal<std::shared_ptr<fp::Web>, bool&> beforePublish_;
    fp::Signal<std::shared_ptr<fp::Web>, bool> afterPublish_;
};

} // namespace fphost
