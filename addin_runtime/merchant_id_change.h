#pragma once
// Store Properties tells, through this, that it has written a merchant ID other than the one
// the open web had; the module's top connects the snippets' part of the add-in to it, so that
// the store's dialog need not know the snippets.
#include <functional>
#include <string>

namespace tolvari {

using MerchantIdChangeHandler = std::function<void(const std::string& oldId, const std::string& newId)>;

// Sets the handler; an empty one clears it.
void SetMerchantIdChangeHandler(MerchantIdChangeHandler handler);
// Runs the handler when one is set.
void MerchantIdChanged(const std::string& oldId, const std::string& newId);

} // namespace tolvari
