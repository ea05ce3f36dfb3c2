#pragma once
// The dialog of File > Open Web... and New Web...: an address box, which takes a folder or the
// http(s) address of a web on a server, beside a button that chooses the folder.
#include <optional>
#include <string>

class QWidget;

namespace fphost {

// The folder or address given; nullopt when the user cancels or gives nothing.
std::optional<std::string> askWebLocation(QWidget* parent, const std::string& title, bool newWeb);

} // namespace fphost
