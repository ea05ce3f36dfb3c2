#pragma once
// Message texts and error reporting shared by the shell and the dialogs.
#include "addin_runtime/addin_state.h"

#include <functional>
#include <string>

namespace tolvari {

// The application title of the add-in's message boxes.
inline constexpr const char* kAppTitle = kAppName;
inline constexpr const char* kErrorTitle = "Error";
inline constexpr const char* kNotConnected = "The add-in is not connected to the host.";
inline constexpr const char* kNoWebMessage =
    "It appears that you do not have a web site open.\r\n"
    "Please open a web before using any of the Tolvari features.";

// A message box with the stop icon and a single OK button.
void ShowStop(const std::string& text, const std::string& title);

// Runs work; an error it raises ends it and is shown with the application title, so that
// nothing escapes into the host's event loop unreported.
void RunReportingErrors(const std::function<void()>& work);

} // namespace tolvari
