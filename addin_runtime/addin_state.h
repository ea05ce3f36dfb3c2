#pragma once
// Module-level state shared by the add-in shell and its dialogs while the module is loaded.
#include "platform/errors.h"
#include "platform/objectmodel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tolvari {

// How a snippet dialog and the picker talk.
struct PickerRequest {
    std::string CallerForm;      // form name of the asking dialog, e.g. "frmViewCart"
    std::string CallerField;     // its text box to fill, e.g. "Text3"
    std::int16_t FromLocalFile = 0; // 0 = False, -1 = True: the answer is a file just imported
};

struct AddinState {
    std::string Password;
    std::string UnsavedPassword; // typed in Store Properties without saving; memory only
    std::string ItemFile;
    std::string ItemFileType;
    PickerRequest Picker;
};

AddinState& addinState();

// The host application of the current connection (set by AddInDesigner1 on connection,
// cleared on disconnection). Raises fp::HostError when the add-in is not connected.
std::shared_ptr<fp::Application> hostApplication();
void setHostApplication(std::shared_ptr<fp::Application> app);

// Raised when a command needs the host's open web and none is open.
class NoWebOpenError : public fp::HostError {
public:
    NoWebOpenError();
};

// The host's open web; raises NoWebOpenError when none is open.
std::shared_ptr<fp::Web> OpenWeb();

// The application name under which the add-in keeps its per-user settings.
inline constexpr const char* kAppName = "TolvariFP";

} // namespace tolvari
