#pragma once
// The store's rows of a web's check: every snippet of every page held against the web's merchant
// ID, item file and files, and the store code that reads as no snippet.
#include "platform/objectmodel.h"

#include <memory>

namespace tolvari {

// Adds the rows to the report; a row of another merchant ID offers to use the web's instead.
void AddStoreRows(const std::shared_ptr<fp::Web>& web, fp::Report& report);

} // namespace tolvari
