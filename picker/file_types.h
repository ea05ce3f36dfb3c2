#pragma once
// Which icon a file of the web gets in the picker, told from its name alone.
#include <array>
#include <string>
#include <string_view>

namespace tolvari {

// The keys of the picker's image list, in list order.
inline constexpr std::array<std::string_view, 21> kTreeIconKeys = {
    "root",  "ofolder", "folder",    "asp",  "html",       "access", "java",
    "excel", "acrobat", "word",      "publisher", "flash", "fla",    "zip",
    "sound", "app",     "text",      "powerpoint", "code", "unknown", "graphic"};

inline constexpr const char* kRootIcon = "root";
inline constexpr const char* kFolderIcon = "folder";
inline constexpr const char* kOpenFolderIcon = "ofolder";

// The icon key for a file name: its last three characters (the whole name when shorter),
// upper-cased, looked up in a fixed table; "unknown" when not there.
std::string myFileType(const std::string& myFile);

} // namespace tolvari
