// Store service addresses: pieces joined as they stand, nothing escaped, so that an '&' in a
// merchant ID or password starts a new query field exactly as the service expects.
#include "addin_runtime/store_service.h"

namespace tolvari {

namespace {
constexpr const char* kSignUpPath = "/dwos-bin/signup?REFID=";
constexpr const char* kAdminPath = "/dwos-bin/tvadmin.pl?nccust=";
constexpr const char* kPasswordField = "&password=";
constexpr const char* kDownloadSuffix = "&page=splitdisplay&option=prompt_dlitems";
constexpr const char* kUploadSuffix = "&page=splitdisplay&option=itemfile";
} // namespace

std::string SignUpAddress(const std::string& base, const std::string& referral)
{
    return base + kSignUpPath + referral;
}

std::string AdminAddress(const std::string& base, const std::string& merchantId,
                         const std::string& password)
{
    return base + kAdminPath + merchantId + kPasswordField + password;
}

std::string ItemDownloadAddress(const std::string& base, const std::string& merchantId,
                                const std::string& password)
{
    return AdminAddress(base, merchantId, password) + kDownloadSuffix;
}

std::string ItemUploadAddress(const std::string& base, const std::string& merchantId,
                              const std::string& password)
{
    return AdminAddress(base, merchantId, password) + kUploadSuffix;
}

} // namespace tolvari
