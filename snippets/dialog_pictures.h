#pragma once
// The pictures of the snippet dialogs, drawn rather than loaded so that no file can be missing.
#include <QIcon>
#include <QPixmap>

namespace tolvari {

// A yellow folder, for the browse buttons.
QIcon FolderIcon();
// The logo at the top of every snippet dialog.
QPixmap LogoPicture();

} // namespace tolvari
