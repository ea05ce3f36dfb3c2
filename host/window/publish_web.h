#pragma once
// File > Publish Web...: the open web on disk published to a server web or another folder (the
// destination remembered for each web). The plan is shown for confirmation, with the choice to
// delete the files the web lacks; files changed at the destination since the last publish are
// named and kept there unless the author chooses to overwrite them; the add-ins hear of the
// publish before (and may cancel it) and after; the closing report names every failure.
#include "host/addins/application.h"
#include "host/publish/publish_run.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace fphost {

inline constexpr const char* kPublishWebTitle = "Publish Web";

// Shows the plan's text and asks to go on: nullopt for Cancel, else whether the files the web
// lacks are deleted (`deleteExtra` the choice offered first).
using PlanConfirmation = std::function<std::optional<bool>(const std::string& planText, bool deleteExtra)>;
// Told before each file (the progress of the run); false cancels.
using PublishProgress = publish::ProgressSink;

struct PublishChoices {
    std::string to;
    bool deleteExtra = false;
};

// The plan of publishing the web to `to`, nothing sent. Raises fp::HostError.
publish::Prepared planPublish(const fp::Web& web, const std::string& to);

// The plan's words for its confirmation.
std::string planText(const publish::Plan& plan, const std::string& to);

// Publishes the web; nullopt when the author or an add-in cancelled before anything was sent.
// Raises fp::HostError when it cannot be planned.
std::optional<publish::Outcome> publishWeb(HostApplication& app, const std::shared_ptr<fp::Web>& web,
                                           const PublishChoices& choices, const PlanConfirmation& confirm,
                                           const PublishProgress& progress);

// The destination the web was last published to ("" before the first publish).
std::string rememberedDestination(const std::string& webUrl);

// The plan's confirmation as a dialog of the window: the plan and the tick to delete.
std::optional<bool> confirmPlanInDialog(QWidget* parent, const std::string& planText, bool deleteExtra);
// A progress dialog of the window for a publish to `to`: files and bytes, and Cancel.
PublishProgress publishProgressDialog(QWidget* parent, const std::string& to);
// The words of the progress: "3 of 10 files, 1.2 of 4.0 MB: news/today.htm".
std::string progressText(const publish::Progress& progress);

} // namespace fphost
