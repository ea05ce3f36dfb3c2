#pragma once
// The one way the host tells the user that something they asked for failed: the error's own
// text in a message box of the platform's service (automation records it as an event). What
// is no failure, only worth knowing, goes to the status bar instead.
#include <functional>
#include <string>

namespace fphost {

// The host's name: the last part of its window title and the title of its message boxes.
inline constexpr const char* kHostTitle = "fphost";

// Tells a failure that was not raised here (one that ended on a thread of its own).
void tellFailure(const std::string& message);

// Runs `action`; when it raises, tells the error's text, after `what` when given, and returns
// false. A save refused for a page changed on disk or on the server since it was read was told
// where it happened, with the choice to reload: it is not told again.
bool reportingFailures(const std::function<void()>& action, const std::string& what = {});

} // namespace fphost
