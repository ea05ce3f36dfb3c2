#pragma once
// The module's per-user registration: the class under the current user's classes and the
// add-in entry under the host application key.
#include "platform/registry.h"

#include <string>

namespace tolvari {

inline constexpr const char* kProgId = "TolvariFP.AddInDesigner1";
inline constexpr const char* kClassId = "{491C0D0C-F258-4B5D-9125-A4E5281E18D6}";

inline constexpr const char* kClassesKey = "HKEY_CURRENT_USER\\Software\\Classes";
inline constexpr const char* kHostAddinsKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\\Addins";

// Writes every entry; raises fp::RegistryError. The add-in entry comes last, so that a
// registration that fails half way never makes the host load the module.
void RegisterServer(fp::Registry& registry, const std::string& modulePath);
// Removes the entries RegisterServer writes, and nothing else.
void UnregisterServer(fp::Registry& registry);

} // namespace tolvari
