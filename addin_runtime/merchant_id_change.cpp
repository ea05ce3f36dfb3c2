/*
 * Holds one replaceable callback in a function-local static and passes each reported change on to
 * it.
 */
#include "addin_runtime/merchant_id_change.h"

namespace tolvari {

namespace {

MerchantIdChangeHandler& handler()
{
    static MerchantIdChangeHandler installed;
    return installed;
}

} // namespace

void SetMerchantIdChangeHandler(MerchantIdChangeHandler newHandler)
{
    handler() = std::move(newHandler);
}

void MerchantIdChanged(const std::string& oldId, const std::string& newId)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (handler())
        handler()(oldId, newId);
}

} // namespace tolvari
