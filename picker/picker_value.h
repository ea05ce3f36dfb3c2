#pragma once
// What the picker's OK writes, and where: the calling dialogs' image fields and the value
// taken from the tree's selection or from a file just imported.
#include <optional>
#include <string>

namespace tolvari {

// The web's folder that imported files are copied into, and the prefix of their value.
inline constexpr const char* kImagesFolder = "images";

// True for the six dialogs that ask the picker for an image.
bool isPickerCaller(const std::string& callerForm);

// The text box of the calling dialog that receives the value; nullopt when the pair names
// no field. Both names compare exactly.
std::optional<std::string> callerTextBox(const std::string& callerForm,
                                         const std::string& callerField);

// The part of a local path after its last '/' (the whole path when it has none).
std::string GetFileName(const std::string& path);

// A tree node's full path with every occurrence of the web's address followed by "/" taken
// out, which leaves the path below the web's root.
std::string treeSelectionValue(const std::string& fullPath, const std::string& webUrl);

// "images/" followed by the file name of the local path just imported.
std::string importedFileValue(const std::string& localPath);

} // namespace tolvari
