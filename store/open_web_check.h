#pragma once
// The gate every store command passes: is a web open, and does it carry a store properties
// file? Loads the file's values into the web's settings section, or blanks that section.
#include "platform/objectmodel.h"

namespace tolvari::store {

// True: the web has its properties file and its values were loaded. False with NoWebOpen
// false: a web is open without one (its section is blanked). False with NoWebOpen true: the
// check failed (above all, no web is open) and the user was told.
bool CheckParamExist(fp::Application& app, bool& NoWebOpen);

} // namespace tolvari::store
