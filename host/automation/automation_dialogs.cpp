// The answers queued for the dialogs the host and the add-ins will show: file dialogs, message
// boxes, credential prompts.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "platform/automation.h"
#include "platform/credentials.h"
#include "platform/errors.h"
#include "platform/service_forms.h"

namespace fphost {

namespace {

using nlohmann::json;

json fileDialogQueue(RequestContext&, const json& r)
{
    // A cancelled dialog is queued as an empty optional, and the path is then not read, so a
    // request to cancel needs none.
    if (flagArgument(r, "cancel"))
        fp::automation::queueFileDialogAnswer(std::nullopt);
    else
        fp::automation::queueFileDialogAnswer(textArgument(r, "path"));
    return json::object();
}

json msgboxQueue(RequestContext&, const json& r)
{
    const std::string button = textArgument(r, "button");
    // The name is resolved before anything is queued, so a misspelt button leaves the queue as it
    // was instead of upsetting the answers of later boxes.
    const auto answer = fp::answerNamed(button);
    if (!answer)
        throw fp::HostError("There is no message box button \"" + button + "\".");
    fp::automation::queueMessageBoxAnswer(*answer);
    return json::object();
}

json credentialsQueue(RequestContext&, const json& r)
{
    // Cancelling returns early, so user and password are not asked for.
    if (flagArgument(r, "cancel")) {
        fp::queueCredentialsAnswer(std::nullopt);
        return json::object();
    }
    // All the arguments are read before the call is made, so one that raises an error leaves
    // nothing half queued.
    fp::queueCredentialsAnswer(
        fp::CredentialsAnswer{{textArgument(r, "user"), textArgument(r, "password")}, flagArgument(r, "remember")});
    return json::object();
}

} // namespace

const RequestTable& dialogRequests()
{
    static const RequestTable table = {
        {"filedialog.queue", fileDialogQueue},
        {"msgbox.queue", msgboxQueue},
        {"credentials.queue", credentialsQueue},
    };
    return table;
}

} // namespace fphost
