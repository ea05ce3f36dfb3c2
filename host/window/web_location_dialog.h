#pragma once
// The dialog of File > Open Web... and New Web...: an address box, which takes a folder or the
// http(s) address of a web on a server and lists the ones offered, beside a button that chooses
// the folder.
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace fphost {

// The folder or address given; nullopt when the user cancels or gives nothing. The box starts with
// the first one offered, selected, so that typing replaces it.
std::optional<std::string> askWebLocation(QWidget* parent, const std::string& title, bool newWeb,
                                          const std::vector<std::string>& offered);

} // namespace fphost
