#pragma once
// The automation event log and the queued file-dialog and message-box answers, shared by the platform's
// automation services and the host's automation mode.
#include "platform/services.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace fp::automation {

// Appends one event ({"type": ..., fields...}) to the log of the running request.
void recordEvent(nlohmann::json event);
// Gives and clears the events recorded since the last call.
std::vector<nlohmann::json> takeEvents();

// The next file-open dialog takes the oldest queued answer (a path, or nullopt for cancel);
// with none queued it is cancelled.
void queueFileDialogAnswer(std::optional<std::string> path);
std::optional<std::optional<std::string>> takeFileDialogAnswer();

// The next message box takes the oldest queued answer instead of its default button.
void queueMessageBoxAnswer(MsgAnswer answer);
std::optional<MsgAnswer> takeMessageBoxAnswer();

} // namespace fp::automation
