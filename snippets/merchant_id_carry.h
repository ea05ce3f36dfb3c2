#pragma once
// Carrying a new merchant ID into the snippets already on the open web's pages.
#include "snippets/web_snippets.h"

#include <string>

namespace tolvari {

// Finds every snippet of the open web that carries `oldId` and, when there are any, asks once
// whether they should carry `newId` instead; Yes changes them, and a page that cannot be
// changed is named in a closing message while the others are still changed.
void CarryMerchantId(const std::string& oldId, const std::string& newId);

// The same change to one page of the open web, without asking.
void CarryMerchantIdInPage(const WebPage& page, const std::string& oldId, const std::string& newId);

} // namespace tolvari
