#pragma once
// Where file dialogs start: the folder last used for that dialog, else the open web's folder,
// else the home folder; never the process's working folder.
#include <string>

namespace fp {

// The folder of the web now open ("" when none is open, or it is not on disk).
void setOpenWebFolder(const std::string& folder);
// The folder a dialog (named by its title or filter) starts in.
std::string dialogStartFolder(const std::string& dialog);
// Notes the folder of what the user chose in that dialog (a file, or a folder itself).
void rememberDialogChoice(const std::string& dialog, const std::string& chosen);

} // namespace fp
